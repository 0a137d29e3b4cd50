// Ripplefold's rig evaluated by the host: a source layer with the effect,
// copy nulls and copies built by hand in a scenario with the expression texts
// the effect writes (filled in for each copy number k), sampled at times
// where the values are easy to work out by hand.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "rig_templates.h"
#include "scenario_run.h"

using nlohmann::json;

namespace {

const svtest::RigTexts kTexts{svtest::kRepeatDelayUtf8, svtest::kTransformDelayUtf8};

// Wraps a text as the scenario's value for a stream driven by an expression, with no static value
// beside it.
json Expr(const std::string& text) { return json{{"expression", text}}; }

// Nulls "Null k" and copies "Copy k" (k = 1 to 3) over the source "Src",
// each copy hanging from its null, all 3D.
json Rig(const json& params, const json& source_transform) {
  // Nulls go in first, then copies, then the source, so each copy's parent "Null k" is already in
  // the array when the copy names it.
  json layers = json::array();
  for (int k = 1; k <= 3; ++k) {
    // Each null's anchor sits at its origin, so a null's rotation turns its child copy about the
    // null's own position; the world positions in the second test rely on this.
    json transform = {{"anchorPoint", {0, 0, 0}}};
    for (const auto& s : svtest::NullStreams(kTexts, k)) transform[s.stream] = Expr(s.text);
    layers.push_back({{"name", "Null " + std::to_string(k)},
                      {"source", "nullsolid"},
                      {"flags", {{"threeD", true}, {"null", true}}},
                      {"transform", transform}});
  }
  for (int k = 1; k <= 3; ++k) {
    // A copy starts with an empty transform, so every stream it has is one that CopyStreams fills
    // for k.
    json transform = json::object();
    for (const auto& s : svtest::CopyStreams(kTexts, k)) transform[s.stream] = Expr(s.text);
    layers.push_back({{"name", "Copy " + std::to_string(k)},
                      {"source", "plate"},
                      {"parent", "Null " + std::to_string(k)},
                      {"flags", {{"threeD", true}}},
                      {"transform", transform}});
  }
  // The effect's params are keyed by parameter index strings. Going by the case names below, "21"
  // is the repeat delay (rd) and "22" the transform delay (td).
  layers.push_back({{"name", svtest::kRigSource},
                    {"source", "plate"},
                    {"flags", {{"threeD", true}}},
                    {"transform", source_transform},
                    {"effects", {{{"plugin", svtest::RipplefoldPlugin()}, {"params", params}}}}});
  // Actions start empty; each test replaces them with its own sample action before running.
  return {{"items",
           {{{"id", "plate"}, {"solid", {{"width", 200}, {"height", 100}, {"color", {255, 200, 40, 40}}}}},
            {{"id", "nullsolid"}, {"solid", {{"width", 100}, {"height", 100}, {"color", {255, 0, 0, 0}}}}}}},
          {"comps",
           {{{"id", "main"}, {"width", 1920}, {"height", 1080}, {"fps", 30}, {"duration", 10}, {"layers", layers}}}},
          {"actions", json::array()}};
}

// Keeps the given order and builds [[t, v], ...]. With two keys the host interpolates linearly,
// which is what the hand-worked values below assume.
json Keys(std::initializer_list<std::pair<double, json>> keys) {
  json out = json::array();
  for (const auto& [t, v] : keys) out.push_back({t, v});
  return {{"keyframes", out}};
}

// Compares times with ==, so a caller must ask for exactly the double the host stored. Returns
// nullopt if that layer was not sampled at that time.
std::optional<svhost::LayerSample> Find(const svtest::ScenarioRun& run, const std::string& layer, double t) {
  for (const auto& s : run.host->project().samples.All())
    if (s.layer == layer && s.time == t) return s;
  return std::nullopt;
}

// An absent stream yields an empty vector, so comparing it with a non-empty expectation fails
// rather than throwing.
std::vector<double> ValueOf(const svhost::LayerSample& s, const std::string& stream) {
  for (const auto& [name, v] : s.values)
    if (name == stream) return v;
  return {};
}

// Worked case 5: copy 2 at 2 s with td 0.5 reads the source's scale at 2 - 2*0.5 = 1 s, which is
// [150, 200, 100]. With rd 0.25, "14" is read at 1.5 s, giving 7.5, and two steps add 15, for
// [165, 215, 115].
TEST(RigExpressions, TheTwelveTemplatesComputeWhatTheEffectPromises) {
  struct Case {
    const char* name;
    json params;
    json sourceTransform;
    // Only this layer is sampled, and only at `time`.
    const char* layer;
    double time;
    // Worked case 4: Null 3 at 2 s with rd 0.5 reads "8" at 2 - 3*0.5 = 0.5 s, giving 25. Three
    // steps give 75, and "9" and "10" give 3*-5 and 3*30.
    std::map<std::string, std::vector<double>> expected;
  } cases[] = {
      {"rd 0 and td 0.5: copy 2 shows where the source was one second earlier",
       {{"21", 0}, {"22", 0.5}},
       {{"position", Keys({{0, {0, 0, 0}}, {2, {200, 100, 50}}})}},
       "Copy 2",
       1.5,
       {{"position", {50, 25, 12.5}}}},
      {"both delays 0: copies follow the source at the same time",
       {{"21", 0}, {"22", 0}},
       {{"position", Keys({{0, {0, 0, 0}}, {2, {200, 100, 50}}})}},
       "Copy 3",
       1.5,
       {{"position", {150, 75, 37.5}}}},
      {"null k's rotations are k times the effect's at time - k rd",
       {{"21", 0.25}, {"13", Keys({{0, 0}, {2, 20}})}, {"11", 7}, {"12", Keys({{0, 0}, {2, -40}})}},
       json::object(),
       "Null 2",
       1.5,
       {{"rotationZ", {20}}, {"rotationX", {14}}, {"rotationY", {-40}}}},
      {"null k's position is k offset steps at time - k rd",
       {{"21", 0.5}, {"8", Keys({{0, 0}, {2, 100}})}, {"9", -5}, {"10", 30}},
       json::object(),
       "Null 3",
       2.0,
       {{"position", {75, -15, 90}}}},
      {"copy scale: the source's at time - k td plus k Scale steps at time - k rd",
       {{"21", 0.25}, {"22", 0.5}, {"14", Keys({{0, 0}, {2, 10}})}},
       {{"scale", Keys({{0, {100, 100, 100}}, {2, {200, 300, 100}}})}},
       "Copy 2",
       2.0,
       {{"scale", {165, 215, 115}}}},
      {"copy opacity: the source's at time - k td plus k Opacity steps",
       {{"22", 0.25}, {"15", -10}},
       {{"opacity", Keys({{0, 100}, {2, 0}})}},
       "Copy 3",
       1.5,
       {{"opacity", {32.5}}}},
      {"copy anchor point, orientation and rotations follow the source late by k td",
       {{"22", 0.5}},
       {{"anchorPoint", Keys({{0, {0, 0, 0}}, {2, {20, 40, 60}}})},
        {"orientation", Keys({{0, {0, 0, 0}}, {2, {10, 20, 30}}})},
        {"rotationX", Keys({{0, 0}, {2, 8}})},
        {"rotationY", Keys({{0, 0}, {2, -8}})},
        {"rotationZ", Keys({{0, 0}, {2, 90}})}},
       "Copy 2",
       2.0,
       {{"anchorPoint", {10, 20, 30}},
        {"orientation", {5, 10, 15}},
        {"rotationX", {4}},
        {"rotationY", {-4}},
        {"rotationZ", {45}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    json doc = Rig(c.params, c.sourceTransform);
    // Replaces the empty actions with a single sample of `c.layer` at `c.time`.
    doc["actions"] = {{{"do", "sample"}, {"times", {c.time}}, {"layers", {c.layer}}}};
    const svtest::ScenarioRun run = svtest::RunScenario(doc);
    // An empty error string means the scenario loaded and every action ran.
    ASSERT_EQ(run.error, "");
    const std::optional<svhost::LayerSample> s = Find(run, c.layer, c.time);
    ASSERT_TRUE(s);
    for (const auto& [stream, want] : c.expected) {
      SCOPED_TRACE(stream);
      EXPECT_EQ(ValueOf(*s, stream), want);
    }
    // Checks every transform stream of every layer, not just the sampled one, so a broken template
    // on another null or copy also fails the case.
    for (const auto& comp : run.host->project().comps)
      for (const auto& l : comp->layers)
        for (const auto& [name, st] : l->transform)
          EXPECT_FALSE(st.expressionError) << l->name << " " << name << ": " << *st.expressionError;
  }
}

TEST(RigExpressions, ACopyLandsAtItsNullPlusTheSourcesDelayedPosition) {
  json doc = Rig({{"21", 0}, {"22", 0.5}, {"10", 20}, {"13", 90}},
                 {{"position", Keys({{0, {0, 0, 0}}, {2, {200, 100, 50}}})}});
  // Only copies 1 and 2 are sampled; their nulls differ in depth step and turn.
  doc["actions"] = {{{"do", "sample"}, {"times", {1.5}}, {"layers", {"Copy 1", "Copy 2"}}}};
  const svtest::ScenarioRun run = svtest::RunScenario(doc);
  ASSERT_EQ(run.error, "");
  struct Case {
    const char* layer;
    std::array<double, 3> world;
  } cases[] = {
      // Null 1 at [0, 0, 20] turned 90 degrees about Z; the copy's anchor lands at
      // its position [100, 50, 25] (source at 1 s) turned: [-50, 100, 25] + [0, 0, 20].
      {"Copy 1", {-50, 100, 45}},
      // Null 2 at [0, 0, 40] turned 180 degrees; source at 0.5 s: [50, 25, 12.5].
      {"Copy 2", {-50, -25, 52.5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.layer);
    const std::optional<svhost::LayerSample> s = Find(run, c.layer, 1.5);
    ASSERT_TRUE(s);
    // Uses a tolerance because turning by 90 or 180 degrees goes through sine and cosine, which
    // need not give exact zeros.
    for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(s->worldPosition[i], c.world[i], 1e-9) << i;
  }
}

TEST(RigExpressions, TheTimelessRandomSpreadStaysPutAndWithinItsBounds) {
  // Going by the bounds checked below, "16" to "18" act as half-widths of the spread on each axis.
  // "10" = 10 sets the centre of Null k's depth at 10k.
  json doc = Rig({{"16", 50}, {"17", 60}, {"18", 70}, {"10", 10}}, json::object());
  // "100f" is a frame count; at 30 fps it is sampled at 100/30 s, the value looked up below.
  doc["actions"] = {{{"do", "sample"}, {"times", {0, 1, 4.5, "100f"}}, {"layers", {"Null 1", "Null 2", "Null 3"}}}};
  const svtest::ScenarioRun run = svtest::RunScenario(doc);
  ASSERT_EQ(run.error, "");
  std::vector<std::vector<double>> firsts;
  for (int k = 1; k <= 3; ++k) {
    SCOPED_TRACE(k);
    const std::string name = "Null " + std::to_string(k);
    const std::vector<double> first = ValueOf(*Find(run, name, 0), "position");
    ASSERT_EQ(first.size(), 3u);
    // For example, Null 3's depth must lie in [30 - 70, 30 + 70] = [-40, 100].
    const double centre[3] = {0, 0, 10.0 * k}, half[3] = {50, 60, 70};
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_GE(first[i], centre[i] - half[i]);
      EXPECT_LE(first[i], centre[i] + half[i]);
    }
    // The value sampled at 0 s must recur exactly at every later time; the spread is random but
    // does not change with time.
    for (double t : {1.0, 4.5, 100.0 / 30.0}) EXPECT_EQ(ValueOf(*Find(run, name, t), "position"), first) << t;
    firsts.push_back(first);
  }
  // Only neighbouring nulls are compared, so nulls 1 and 3 may still coincide.
  EXPECT_NE(firsts[0], firsts[1]);
  EXPECT_NE(firsts[1], firsts[2]);
}

} // namespace
