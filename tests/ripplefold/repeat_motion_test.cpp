// Repeat's rig as the host evaluates it: after pressing "Repeat" on a moving
// source layer, the copies repeat the source's motion late by k times the
// Transform Delay, and the copy nulls turn them by k steps.
#include <gtest/gtest.h>

#include <string>

#include "scenario_run.h"

using nlohmann::json;

namespace {

// A 3D source "Card" moving 100 px a second along x, with the effect set to
// `params`; Repeat is pressed, then the layers are sampled at `times`.
svtest::ScenarioRun RepeatAndSample(const json& params, const json& times) {
  const json plate = {{"id", "plate"}, {"solid", {{"width", 200}, {"height", 100}, {"color", {255, 200, 40, 40}}}}};
  const json motion = {{"keyframes", {{0, {100, 200, 0}}, {4, {500, 200, 0}}}}};
  const json effect = {{"plugin", svtest::RipplefoldPlugin()}, {"params", params}};
  const json card = {{"name", "Card"},
                     {"source", "plate"},
                     {"flags", {{"threeD", true}}},
                     {"transform", {{"position", motion}}},
                     {"effects", json::array({effect})}};
  const json comp = {{"id", "main"}, {"width", 1920},  {"height", 1080},
                     {"fps", 30},    {"duration", 10}, {"layers", json::array({card})}};
  const json click = {{"do", "click"}, {"layer", "Card"}, {"x", 150}, {"y", 7}};
  const json sample = {{"do", "sample"}, {"times", times}};
  const json doc = {
      {"items", json::array({plate})}, {"comps", json::array({comp})}, {"actions", json::array({click, sample})}};
  return svtest::RunScenario(doc);
}

svhost::LayerSample Sample(const svtest::ScenarioRun& run, const std::string& layer, double t) {
  for (const auto& s : run.host->project().samples.All())
    if (s.layer == layer && s.time == t) return s;
  throw std::runtime_error("no sample of " + layer);
}

std::vector<double> Stream(const svhost::LayerSample& s, const std::string& name) {
  for (const auto& [stream, v] : s.values)
    if (stream == name) return v;
  return {};
}

TEST(RepeatMotion, CopyTwoShowsWhereTheSourceWasOneSecondEarlier) {
  // Two copies, no position step, Transform Delay 0.5 s: copy k is the
  // source k x 0.5 s late, at the same place in the rig.
  const auto run = RepeatAndSample({{"2", 2}, {"10", 0}, {"22", 0.5}}, {1, 1.5, 2, 2.5});
  ASSERT_EQ(run.error, "");
  // The source's layer ID is 1: its copies are "[001]1" and "[002]1".
  for (double t : {2.0, 2.5}) {
    SCOPED_TRACE(t);
    const auto& copy = Sample(run, "[002]1", t);
    const auto& source = Sample(run, "Card", t - 1.0);
    EXPECT_EQ(Stream(copy, "position"), Stream(source, "position"));
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(copy.worldPosition[i], source.worldPosition[i], 1e-9);
  }
  // Where the source was at 1 s in the composition: 200 px along x from the
  // first keyframe, whatever the rig's parenting did to its local values.
  EXPECT_NEAR(Sample(run, "Card", 1).worldPosition[0], 200.0, 1e-9);
  EXPECT_NEAR(Sample(run, "[002]1", 2).worldPosition[0], 200.0, 1e-9);
}

TEST(RepeatMotion, CopyNullsStepTheCopiesByTheirNumber) {
  // No delays; Z Offset 100 and Z Rotate 30 a copy: copy k sits k x 100 px
  // deeper than the source, and its null is turned k x 30 degrees.
  const auto run = RepeatAndSample({{"2", 3}, {"10", 100}, {"13", 30}}, {1});
  ASSERT_EQ(run.error, "");
  for (int k = 1; k <= 3; ++k) {
    SCOPED_TRACE(k);
    const std::string null_name = "[00" + std::to_string(k) + "]1Null";
    EXPECT_EQ(Stream(Sample(run, null_name, 1), "rotationZ"), std::vector<double>{30.0 * k});
    EXPECT_EQ(Stream(Sample(run, null_name, 1), "position"), (std::vector<double>{0, 0, 100.0 * k}));
  }
}

} // namespace
