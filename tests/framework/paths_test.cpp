// The mask-path interface of PluginHost_AE_Impl over the masks a scenario
// draws on the effect's layer, through svhost's path suites.
#include <gtest/gtest.h>

#include "hosted_effect.h"
#include "pf_suites.h"

namespace {

using nlohmann::json;

// Mask 0 is closed with three vertices, which makes three segments because it closes back on its
// start. Mask 1 is open with two vertices, which makes one segment. Vertex 1 of mask 0 has in
// tangent (0, -1.5) and out tangent (0, 1.5).
const json kMasks = json::parse(R"([
  {"closed": true, "vertices": [[0, 0], [10, 0], [10, 10]],
   "inTangents": [[-1, 0], [0, -1.5], [1, 1]], "outTangents": [[1, 0], [0, 1.5], [-1, -1]]},
  {"closed": false, "vertices": [[5, 5], [6, 7]]}
])");

struct Suites {
  const PF_PathQuerySuite1* query = nullptr;
  const PF_PathDataSuite1* data = nullptr;
};

// Both pointers start null, so a suite the host does not hand out comes back as null.
Suites Acquire(PluginHost_AE_Impl& h) {
  void *query = nullptr, *data = nullptr;
  h.AcquireSuite(kPFPathQuerySuite, kPFPathQuerySuiteVersion1, nullptr, &query);
  h.AcquireSuite(kPFPathDataSuite, kPFPathDataSuiteVersion1, nullptr, &data);
  return {static_cast<const PF_PathQuerySuite1*>(query), static_cast<const PF_PathDataSuite1*>(data)};
}

void Release(PluginHost_AE_Impl& h) {
  h.ReleaseSuite(kPFPathQuerySuite, kPFPathQuerySuiteVersion1, nullptr);
  h.ReleaseSuite(kPFPathDataSuite, kPFPathDataSuiteVersion1, nullptr);
}

TEST(Paths, MasksOfTheLayerThroughThePathInterface) {
  // The masks in the setup are drawn on the effect's layer.
  svtest::HostedEffect fx(svtest::HostedSetup{{}, kMasks});
  fx.Run([&](PluginHost_AE_Impl& h) {
    const Suites s = Acquire(h);
    ASSERT_TRUE(s.query && s.data);
    PluginPath_API& paths = *h.GetPathInterface();
    int32_t count = 0;
    EXPECT_EQ(paths.GetPathCount(s.query, &count), PF_Err_NONE);
    ASSERT_EQ(count, 2);

    const struct {
      bool open;
      int32_t segments;
    } expected[] = {{false, 3}, {true, 1}};
    for (int32_t i = 0; i < count; ++i) {
      PF_PathID id = 0;
      EXPECT_EQ(paths.GetPathId(s.query, i, &id), PF_Err_NONE);
      // Path ids count from 1, so index i has id i + 1.
      EXPECT_EQ(id, PF_PathID(i + 1));
      PF_PathOutlinePtr path = nullptr;
      EXPECT_EQ(paths.CheckoutPath(s.query, id, 15, 1, 30, &path), PF_Err_NONE);
      // The outputs start at values the host cannot return, so the checks only pass if the calls
      // overwrite them.
      bool open = !expected[i].open;
      int32_t segments = -1;
      EXPECT_EQ(paths.IsPathOpen(s.data, path, &open), PF_Err_NONE);
      EXPECT_EQ(paths.GetSegmentCount(s.data, path, &segments), PF_Err_NONE);
      EXPECT_EQ(open, expected[i].open) << i;
      EXPECT_EQ(segments, expected[i].segments) << i;
      if (i == 0) {
        PluginPathVertex v{};
        EXPECT_EQ(paths.GetVertex(s.data, path, 1, &v), PF_Err_NONE);
        EXPECT_EQ(v.tanInX, 0.0);
        EXPECT_EQ(v.tanInY, -1.5);
        EXPECT_EQ(v.x, 10.0);
        EXPECT_EQ(v.y, 0.0);
        EXPECT_EQ(v.tanOutX, 0.0);
        EXPECT_EQ(v.tanOutY, 1.5);
        // Mask 0 has vertices 0 to 2, so vertex 3 is out of range.
        EXPECT_EQ(paths.GetVertex(s.data, path, 3, &v), PF_Err_INVALID_INDEX); // host errors pass unchanged
      }
      // Only path 0 is checked in as changed, and the check below reads that flag from the first
      // check-in.
      EXPECT_EQ(paths.CheckinPath(s.query, id, i == 0, path), PF_Err_NONE);
    }
    const auto checkouts = fx.Calls("PF_CheckoutPath");
    ASSERT_EQ(checkouts.size(), 2u);
    // The time 15, step 1 and scale 30 passed to CheckoutPath reach the host unchanged.
    EXPECT_EQ(checkouts[1]["args"], json({{"id", 2}, {"time", 15}, {"step", 1}, {"scale", 30}}));
    EXPECT_EQ(fx.Calls("PF_CheckinPath")[0]["args"]["changed"], true);

    PF_PathID id = 0;
    PF_PathOutlinePtr path = nullptr;
    EXPECT_EQ(paths.GetPathId(s.query, 2, &id), PF_Err_INVALID_INDEX);
    // An unknown id gives the host's error and leaves path null.
    EXPECT_EQ(paths.CheckoutPath(s.query, 99, 0, 1, 30, &path), PF_Err_BAD_CALLBACK_PARAM);
    EXPECT_EQ(path, nullptr);
    Release(h);
  });
  EXPECT_EQ(fx.host().messages().List(), std::vector<std::string>());
}

TEST(Paths, LayerWithoutMasksHasNoPaths) {
  svtest::HostedEffect fx;
  fx.Run([&](PluginHost_AE_Impl& h) {
    const Suites s = Acquire(h);
    // The count starts at 7 so that the expected 0 must be written by the call.
    int32_t count = 7;
    EXPECT_EQ(h.GetPathInterface()->GetPathCount(s.query, &count), PF_Err_NONE);
    EXPECT_EQ(count, 0);
    Release(h);
  });
}

// Hosts answer "open" with any non-zero boolean.
TEST(Paths, AnyNonZeroHostBooleanIsOpen) {
  svtest::HostedEffect fx;
  const PF_PathDataSuite1 twos = {[](PF_ProgPtr, PF_PathOutlinePtr, PF_Boolean* open) -> PF_Err {
                                    *open = 2;
                                    return PF_Err_NONE;
                                  },
                                  nullptr, nullptr};
  fx.Run([&](PluginHost_AE_Impl& h) {
    bool open = false;
    // The host's own IsPathOpen is called with that suite and a null path.
    EXPECT_EQ(h.IsPathOpen(&twos, nullptr, &open), PF_Err_NONE);
    EXPECT_TRUE(open);
  });
}

} // namespace
