// One effect driving another layer: an expression reads the Output slider of
// Wavecrest's first range after a real Apply wrote its keyframes, by index
// and by label, at the evaluation's time and through valueAtTime.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/synth.h"
#include "audio/wav_writer.h"
#include "expr/engine.h"
#include "project/model.h"
#include "scenario_run.h"

using nlohmann::json;

namespace {

constexpr int kRange1Output = 21; // Wavecrest's Output slider of the first range

// Runs the whole scenario, then evaluates expressions on Reader against the keyframes that the run
// left on Viz's effect.
TEST(EffectDrivenExpression, ReadsTheKeyframesApplyWrote) {
  const std::string dir = svtest::ScratchDir();
  // Two seconds of stereo 16-bit PCM at 44100 Hz, written into the scratch directory where the
  // scenario's "song.wav" is looked up.
  svhost::synth::WriteWav(dir + "/song.wav", *svhost::synth::MusicLoop(120, 0.8), {44100, 2}, 2 * 44100,
                          svhost::synth::SampleType::kPcm16);
  // The work area covers 1 s of the 30 fps composition, which is why 30 keyframes are expected.
  // The effect's parameter 1 names the Music layer by its layer name.
  json doc = json::parse(R"({
    "items": [{"id": "song", "audio": "song.wav"},
              {"id": "plate", "solid": {"width": 320, "height": 180, "color": [255, 30, 30, 30]}}],
    "comps": [{"id": "main", "width": 320, "height": 180, "fps": 30, "duration": 2,
               "workArea": {"start": 0, "duration": 1},
               "layers": [{"name": "Music", "source": "song"},
                          {"name": "Viz", "source": "plate", "effects": [{"plugin": "PLUGIN", "params": {"1": "Music"}}]},
                          {"name": "Reader", "source": "plate"}]}],
    "actions": [{"do": "click", "layer": "Viz", "effect": 0, "x": 160, "y": 7}]
  })");
  // The plugin field is filled in from svtest before the run, so the scenario loads Wavecrest.
  doc["comps"][0]["layers"][1]["effects"][0]["plugin"] = svtest::WavecrestPlugin();
  const svtest::ScenarioRun run = svtest::RunScenario(doc, dir);
  ASSERT_EQ(run.error, "");
  svhost::Comp& comp = *run.host->project().comps.at(0);
  svhost::Layer& viz = *comp.layers.at(1);
  svhost::Layer& reader = *comp.layers.at(2);
  const svhost::ParamState& output = viz.effects.at(0)->params.at(kRange1Output);
  // One keyframe for each frame of the 1 s work area at 30 fps.
  ASSERT_EQ(output.keyframes.size(), 30u);
  bool varies = false;
  // Compares every key's values with the first key's; one difference is enough.
  for (const auto& k : output.keyframes) varies = varies || k.value != output.keyframes[0].value;
  ASSERT_TRUE(varies) << "the music should move the output";

  // Index 21 here must match kRange1Output, since the expected values are read from that
  // parameter.
  const std::string by_index = "thisComp.layer(\"Viz\").effect(\"sv Wavecrest\")(21)";
  // The label is the parameter's own nameBytes, so the lookup matches whatever bytes Wavecrest
  // gave the slider.
  const std::string by_label = "thisComp.layer(\"Viz\").effect(\"sv Wavecrest\")(\"" + output.nameBytes + "\")";
  reader.transform.at("opacity").expression = by_index;
  // Evaluated at t + 1, valueAtTime(time - 1) reads the Output slider at the key's own time t.
  reader.transform.at("rotationZ").expression = by_label + ".valueAtTime(time - 1) + 0";
  // A separate engine, so nothing cached during the run takes part.
  svhost::ExpressionEngine engine;
  for (const auto& key : output.keyframes) {
    const double t = svhost::TimeToSeconds(key.time);
    SCOPED_TRACE(t);
    // Opacity is evaluated at each key's own time, so the slider gives that key's values exactly.
    EXPECT_EQ(engine.Value(svhost::StreamRef::Transform(reader, "opacity"), t), key.value);
    const std::vector<double> later = engine.Value(svhost::StreamRef::Transform(reader, "rotationZ"), t + 1);
    ASSERT_EQ(later.size(), 1u);
    EXPECT_NEAR(later[0], key.value.at(0), 1e-6); // (t + 1) - 1 may differ from t in the last bit
  }
  // Both expressions must have evaluated without falling back.
  EXPECT_FALSE(reader.transform.at("opacity").expressionError);
  EXPECT_FALSE(reader.transform.at("rotationZ").expressionError);
}

} // namespace
