// The host's layer operations as effects reach them (Layer Suite 8 and 10,
// Comp Suite 9, Item Suite 3, Stream Suite 4, Keyframe Suite 1): what each
// does to the project and what it refuses.
#include <gtest/gtest.h>

#include "aegp_suites.h"
#include "host/deleted_parent.h"
#include "project/layer_ops.h"
#include "project_fixture.h"

namespace {

// Function tables looked up from the host's suite registry, one per suite name and version the
// tests call.
struct Suites {
  const AEGP_LayerSuite10* layer;
  const AEGP_CompSuite9* comp;
  const AEGP_ItemSuite3* item;
  const AEGP_StreamSuite4* stream;
  const AEGP_KeyframeSuite1* keyframe;
};

class LayerEditsTest : public ::testing::Test {
 protected:
  // An ASSERT failing in SetUp stops the test before its body can call through a null suite.
  void SetUp() override {
    auto& registry = project.host.suites();
    s.layer = static_cast<const AEGP_LayerSuite10*>(registry.Find(kAEGPLayerSuite, 10));
    s.comp = static_cast<const AEGP_CompSuite9*>(registry.Find(kAEGPCompSuite, 9));
    s.item = static_cast<const AEGP_ItemSuite3*>(registry.Find(kAEGPItemSuite, 3));
    s.stream = static_cast<const AEGP_StreamSuite4*>(registry.Find(kAEGPStreamSuite, 4));
    s.keyframe = static_cast<const AEGP_KeyframeSuite1*>(registry.Find(kAEGPKeyframeSuite, 1));
    ASSERT_TRUE(s.layer && s.comp && s.item && s.stream && s.keyframe);
    // The comp handle is the fixture's Comp pointer cast; the tests below likewise treat a layer
    // handle as the address of its svhost::Layer.
    comp = reinterpret_cast<AEGP_CompH>(project.comp);
  }

  // EXPECT rather than ASSERT, since ASSERT cannot be used in a function returning a value; on
  // failure the handle comes back null.
  AEGP_LayerH NewNull(const char* name) {
    AEGP_LayerH h = nullptr;
    EXPECT_EQ(s.comp->AEGP_CreateNullInComp(name, comp, nullptr, &h), 0);
    return h;
  }

  // Matches on a substring of any message, so a case names only the distinctive part of its
  // warning.
  bool Warned(const std::string& text) {
    for (const auto& m : project.host.messages().List())
      if (m.find(text) != std::string::npos) return true;
    return false;
  }

  svtest::ProjectFixture project;
  Suites s{};
  AEGP_CompH comp = nullptr;
};

TEST_F(LayerEditsTest, ANewNullIsOnTopAtTheCentreWithItsCornerAsAnchor) {
  AEGP_LayerH h = NewNull("N");
  const svhost::Layer& l = *project.comp->layers.front();
  // The new layer is first in `layers`, the top of the stack, and its handle is its address.
  EXPECT_EQ(reinterpret_cast<const svhost::Layer*>(h), &l);
  EXPECT_EQ(l.name, "N");
  EXPECT_EQ(l.id, 2);
  EXPECT_TRUE(l.flags.null && l.flags.video);
  EXPECT_FALSE(l.flags.audio || l.flags.threeD || l.flags.shy);
  EXPECT_EQ(l.transform.at("anchorPoint").value, (std::vector<double>{0, 0, 0}));
  EXPECT_EQ(l.transform.at("position").value, (std::vector<double>{960, 540, 0}));
  EXPECT_EQ(l.source->kind, svhost::Item::Kind::Null);
  EXPECT_EQ(l.source->width, 100);
}

// A is parented to B first so that making B A's child would close a loop.
TEST_F(LayerEditsTest, RefusalsChangeNothing) {
  AEGP_LayerH viz = reinterpret_cast<AEGP_LayerH>(project.layer);
  AEGP_LayerH a = NewNull("A");
  AEGP_LayerH b = NewNull("B");
  ASSERT_EQ(s.layer->AEGP_SetLayerParent(a, b), 0);
  struct Case {
    const char* name;
    std::function<A_Err()> call;
    const char* warning;
  } cases[] = {
      {"own parent", [&] { return s.layer->AEGP_SetLayerParent(a, a); }, "its own parent"},
      {"loop", [&] { return s.layer->AEGP_SetLayerParent(b, a); }, "loop"},
      {"index past the end", [&] { return s.layer->AEGP_ReorderLayer(viz, 3); }, ""},
      {"negative index", [&] { return s.layer->AEGP_ReorderLayer(viz, -1); }, ""},
      {"a flag that is the layer's nature",
       [&] { return s.layer->AEGP_SetLayerFlag(viz, AEGP_LayerFlag_NULL_LAYER, 1); }, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NE(c.call(), 0);
    // An empty warning means only the error return is checked, not any message.
    if (*c.warning) {
      EXPECT_TRUE(Warned(c.warning));
    }
  }
  // Viz is still last, with no parent and not a null: none of the refused calls changed it.
  EXPECT_EQ(project.comp->layers.back().get(), project.layer);
  EXPECT_EQ(project.layer->parent, nullptr);
  EXPECT_FALSE(project.layer->flags.null);
  EXPECT_EQ(project.comp->layers[1]->parent, project.comp->layers[0].get()); // A still under B
}

// The item and a stream on A are fetched while A exists so that their handles go stale when it is
// deleted.
TEST_F(LayerEditsTest, AHandleToADeletedLayerOrItemIsRefused) {
  AEGP_LayerH a = NewNull("A");
  AEGP_LayerH child = NewNull("child");
  ASSERT_EQ(s.layer->AEGP_SetLayerParent(child, a), 0);
  AEGP_ItemH item = nullptr;
  ASSERT_EQ(s.layer->AEGP_GetLayerSourceItem(a, &item), 0);
  AEGP_StreamRefH stream = nullptr;
  ASSERT_EQ(s.stream->AEGP_GetNewLayerStream(0, a, AEGP_LayerStream_POSITION, &stream), 0);
  ASSERT_EQ(s.item->AEGP_DeleteItem(item), 0); // takes the layer with it
  // Layers were child, A, Viz; deleting A's source item took A, leaving child and Viz.
  EXPECT_EQ(project.comp->layers.size(), 2u);
  EXPECT_EQ(project.comp->layers[0]->parent, nullptr); // the child lost its parent
  A_long index = -1;
  EXPECT_NE(s.layer->AEGP_GetLayerIndex(a, &index), 0);
  EXPECT_TRUE(Warned("AEGP_GetLayerIndex: the layer was deleted"));
  EXPECT_NE(s.item->AEGP_DeleteItem(item), 0);
  EXPECT_TRUE(Warned("AEGP_DeleteItem: the item was deleted"));
  A_long keys = 0;
  EXPECT_NE(s.keyframe->AEGP_GetStreamNumKFs(stream, &keys), 0);
  EXPECT_TRUE(Warned("the stream's layer was deleted"));
  // Disposing of the stream still succeeds after its layer was deleted, so a stale stream
  // reference can be released.
  EXPECT_EQ(s.stream->AEGP_DisposeStream(stream), 0);
}

TEST_F(LayerEditsTest, ReorderAndDuplicatePlaceLayersAsTheHostDoes) {
  AEGP_LayerH viz = reinterpret_cast<AEGP_LayerH>(project.layer);
  NewNull("A");
  NewNull("B"); // B, A, Viz
  // B, A, Viz becomes Viz, B, A.
  ASSERT_EQ(s.layer->AEGP_ReorderLayer(viz, 0), 0);
  AEGP_LayerH copy = nullptr;
  project.layer->transform["position"].expression = "wiggle(1,2)";
  // The copy is inserted directly above its original, giving Viz, Viz, B, A, and it carries the
  // expression set just before.
  ASSERT_EQ(s.layer->AEGP_DuplicateLayer(viz, &copy), 0);
  std::vector<std::string> names;
  for (const auto& l : project.comp->layers) names.push_back(l->DisplayName());
  EXPECT_EQ(names, (std::vector<std::string>{"Viz", "Viz", "B", "A"}));
  const svhost::Layer& dup = *project.comp->layers[0];
  EXPECT_EQ(reinterpret_cast<AEGP_LayerH>(const_cast<svhost::Layer*>(&dup)), copy);
  // A and B took ids 2 and 3, so the copy gets 4.
  EXPECT_EQ(dup.id, 4);
  EXPECT_EQ(dup.transform.at("position").expression, std::optional<std::string>("wiggle(1,2)"));
}

// A new layer becomes the only selected layer, as in the host's panel; a
// deleted one leaves the selection and the others stay.
TEST_F(LayerEditsTest, NewLayersBecomeTheSelectionAndDeletedOnesLeaveIt) {
  svhost::Layer* viz = project.layer;
  project.comp->selection = {viz};
  AEGP_LayerH a = NewNull("A");
  EXPECT_EQ(project.comp->selection, std::vector<svhost::Layer*>{reinterpret_cast<svhost::Layer*>(a)});
  AEGP_LayerH copy = nullptr;
  ASSERT_EQ(s.layer->AEGP_DuplicateLayer(reinterpret_cast<AEGP_LayerH>(viz), &copy), 0);
  EXPECT_EQ(project.comp->selection, std::vector<svhost::Layer*>{reinterpret_cast<svhost::Layer*>(copy)});
  // Two layers selected, so deleting A must leave Viz selected rather than clear the selection.
  project.comp->selection = {viz, reinterpret_cast<svhost::Layer*>(a)};
  ASSERT_EQ(s.layer->AEGP_DeleteLayer(a), 0);
  EXPECT_EQ(project.comp->selection, std::vector<svhost::Layer*>{viz});
}

// Deleting a parent: by default the child keeps its own values; a host that
// keeps children in place moves the child's position (value and keyframes)
// through the parent's world matrix at the current time. Parent at
// [100, 50, 0] turned 90 degrees (x toward y) and scaled 200 %: the child's
// [10, 0, 0] lands at [100, 70, 0], its keyframe [0, 5, 0] at [90, 50, 0].
TEST_F(LayerEditsTest, ChildrenOfADeletedLayerKeepTheirValuesOrTheirPlace) {
  // Keep-place trace: a new null's anchor is [0, 0, 0], so [10, 0] is scaled to [20, 0], turned 90
  // degrees to [0, 20] and moved by [100, 50] to [100, 70]; the keyframe [0, 5] becomes [0, 10],
  // then [-10, 0], then [90, 50].
  struct Case {
    const char* name;
    svhost::DeletedParent rule;
    std::vector<double> value, key;
  } cases[] = {{"keep values", svhost::DeletedParent::ChildrenKeepValues, {10, 0, 0}, {0, 5, 0}},
               {"keep place", svhost::DeletedParent::ChildrenKeepPlace, {100, 70, 0}, {90, 50, 0}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    svhost::SetDeletedParentRule(project.host, c.rule);
    AEGP_LayerH parent = NewNull("P");
    svhost::Layer& p = *reinterpret_cast<svhost::Layer*>(parent);
    p.transform["position"].value = {100, 50, 0};
    p.transform["rotationZ"].value = {90};
    p.transform["scale"].value = {200, 200, 200};
    svhost::Layer& child = *project.layer;
    child.parent = &p;
    child.transform["anchorPoint"].value = {0, 0, 0};
    child.transform["position"].value = {10, 0, 0};
    child.transform["position"].keyframes = {{svhost::SecondsToTime(2.0, 30), {0, 5, 0}}};
    ASSERT_EQ(s.layer->AEGP_DeleteLayer(parent), 0);
    EXPECT_EQ(child.parent, nullptr);
    const auto& got = child.transform.at("position");
    ASSERT_EQ(got.value.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_NEAR(got.value[i], c.value[i], 1e-9) << i;
      EXPECT_NEAR(got.keyframes.at(0).value[i], c.key[i], 1e-9) << i;
    }
  }
  // Puts back the default rule, the one where children keep their own values.
  svhost::SetDeletedParentRule(project.host, svhost::DeletedParent::ChildrenKeepValues);
}

TEST_F(LayerEditsTest, KeyframesAreSetAndDeletedByIndex) {
  AEGP_LayerH viz = reinterpret_cast<AEGP_LayerH>(project.layer);
  auto& pos = project.layer->transform["position"];
  // Two position keyframes, at 0 s and 1 s, so the valid indices are 0 and 1.
  pos.keyframes = {{A_Time{0, 30}, {1, 2, 3}}, {A_Time{30, 30}, {4, 5, 6}}};
  AEGP_StreamRefH stream = nullptr;
  ASSERT_EQ(s.stream->AEGP_GetNewLayerStream(0, viz, AEGP_LayerStream_POSITION, &stream), 0);
  AEGP_StreamValue2 v{};
  ASSERT_EQ(s.keyframe->AEGP_GetNewKeyframeValue(0, stream, 1, &v), 0);
  v.val.three_d.z = 60;
  ASSERT_EQ(s.keyframe->AEGP_SetKeyframeValue(stream, 1, &v), 0);
  EXPECT_EQ(pos.keyframes[1].value, (std::vector<double>{4, 5, 60}));
  // Refused because the stream has keyframes, not because the value is bad.
  EXPECT_NE(s.stream->AEGP_SetStreamValue(0, stream, &v), 0); // keyframed: no static value to set
  // Index 2 is past the last keyframe.
  EXPECT_EQ(s.keyframe->AEGP_DeleteKeyframe(stream, 2), PF_Err_INVALID_INDEX);
  ASSERT_EQ(s.keyframe->AEGP_DeleteKeyframe(stream, 1), 0);
  ASSERT_EQ(s.keyframe->AEGP_DeleteKeyframe(stream, 0), 0);
  EXPECT_TRUE(pos.keyframes.empty());
  // When the last keyframe is deleted, its value becomes the stream's static value.
  EXPECT_EQ(pos.value, (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(s.stream->AEGP_DisposeStream(stream), 0);
}

} // namespace
