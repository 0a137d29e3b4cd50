// The "sample" and "preview" actions through scenario files: what
// project.json records per layer and time, expression errors on their
// streams, scenario keys for parents, transform streams and expressions
// refused with their key path, and preview pictures checked at pixels.
#include <gtest/gtest.h>

#include <cmath>

#include "render/png_file.h"
#include "report/project_json.h"
#include "scenario_run.h"

using nlohmann::json;

namespace {

// Runs scenarios of two solids through the sample and preview actions and reads back what they
// record. This comes from ProjectToJson or WriteProjectJson, from the host's project, and from
// PNGs checked at single pixels. In TwoSolids, Child, a 40 x 40 blue solid, hangs from Base, a 200
// x 100 red one. Child's position has a working expression and its opacity a failing one, while
// Base turns from 0 to 90 degrees over 2 s. Tests edit this document, run it and compare against
// values worked out from its transforms, with scenario errors compared by key path and message.
json TwoSolids() {
  return json::parse(R"({
    "items": [{"id": "red", "solid": {"width": 200, "height": 100, "color": [255, 250, 20, 10]}},
              {"id": "blue", "solid": {"width": 40, "height": 40, "color": [255, 0, 0, 240]}}],
    "comps": [{"id": "main", "width": 640, "height": 360, "fps": 30, "duration": 4, "layers": [
      {"name": "Child", "source": "blue", "parent": "Base",
       "transform": {"position": {"value": [10, 0, 0], "expression": "value + [time * 30, 0, 0]"},
                     "opacity": {"expression": "[1, 2]"}}},
      {"name": "Base", "source": "red",
       "transform": {"position": [320, 180, 0], "rotationZ": {"keyframes": [[0, 0], [2, 90]]}}}]}],
    "actions": []
  })");
}

TEST(SampleAction, RecordsValuesMatricesPositionsAndErrorsInProjectJson) {
  json doc = TwoSolids();
  // At 2 s Child's position is 10 + 2 * 30 = 70, and Base has reached 90 degrees.
  doc["actions"] = {{{"do", "sample"}, {"times", {2}}, {"layers", {"Child"}}}};
  const svtest::ScenarioRun run = svtest::RunScenario(doc);
  ASSERT_EQ(run.error, "");
  const json out = svhost::ProjectToJson(*run.host);
  ASSERT_EQ(out["samples"].size(), 1u);
  const json& s = out["samples"][0];
  EXPECT_EQ(s["layer"], "Child");
  // Child, first in the list, has id 1; its entry below records the parent Base by the id 2, not
  // by name.
  EXPECT_EQ(s["id"], 1);
  EXPECT_EQ(s["time"], 2.0);
  EXPECT_EQ(s["values"]["position"], json({70, 0, 0}));
  // With no anchor point given, the anchor is the centre of the 40 x 40 solid.
  EXPECT_EQ(s["values"]["anchorPoint"], json({20, 20, 0}));
  EXPECT_EQ(s["values"]["opacity"], 100.0); // the failed expression falls back
  EXPECT_EQ(s["values"]["rotationZ"], 0.0);
  EXPECT_EQ(s["opacity"], 100.0);
  // Base turned 90 degrees about its anchor [100, 50] at [320, 180]: the child's
  // position [70, 0] in Base's pixels is 30 left and 50 up of the anchor.
  EXPECT_EQ(s["worldPosition"], json({370, 150, 0}));
  const json m = s["worldMatrix"];
  ASSERT_EQ(m.size(), 16u);
  // Rows of four with the translation last. Applied to Child's anchor [20, 20, 0], the matrix
  // gives x = -20 + 390 = 370 and y = 20 + 130 = 150, the worldPosition above.
  EXPECT_EQ(m, json({0, -1, 0, 390, 1, 0, 0, 130, 0, 0, 1, 0, 0, 0, 0, 1}));
  const json& child = out["comps"][0]["layers"][0];
  EXPECT_EQ(child["parent"], 2);
  EXPECT_EQ(child["transform"]["opacity"]["expression"], "[1, 2]");
  // The error is kept on the opacity stream beside its expression text, and only on the stream
  // whose expression failed.
  EXPECT_EQ(child["transform"]["opacity"]["expressionError"],
            "layer \"Child\", opacity: the expression gives an array where a number is needed");
  EXPECT_FALSE(child["transform"]["position"].contains("expressionError"));
}

// Layer names are kept in the host's code page, as expressions are: a layer
// named 卡片 (GBK BF A8 C6 AC) is found by thisComp.layer("卡片"), by
// actions and parents, and shows decoded in project.json and its samples.
TEST(SampleAction, LayerNamesAreTheHostsBytesAndShowDecoded) {
  const std::string card = "\xe5\x8d\xa1\xe7\x89\x87"; // 卡片 in UTF-8
  json doc = TwoSolids();
  json& layers = doc["comps"][0]["layers"];
  layers[1]["name"] = card;
  layers[0]["parent"] = card;
  // Base's name, Child's parent and the position expression all use the same UTF-8 text, which
  // must resolve to the one layer.
  layers[0]["transform"] = {
      {"position", {{"value", {0, 0, 0}}, {"expression", "thisComp.layer(\"" + card + "\").position"}}}};
  doc["actions"] = {{{"do", "select"}, {"layers", {card}}},
                    {{"do", "sample"}, {"times", {0}}, {"layers", {card}}},
                    {{"do", "sample"}, {"times", {0}}, {"layers", {"Child"}}}};
  const svtest::ScenarioRun run = svtest::RunScenario(doc);
  ASSERT_EQ(run.error, "");
  const svhost::Layer& base = *run.host->project().comps[0]->layers[1];
  // The stored name is the host's code-page bytes, not the scenario's UTF-8 bytes.
  EXPECT_EQ(base.name, "\xbf\xa8\xc6\xac");
  EXPECT_EQ(run.host->project().comps[0]->selection, std::vector<svhost::Layer*>{const_cast<svhost::Layer*>(&base)});
  const json out = svhost::ProjectToJson(*run.host);
  EXPECT_EQ(out["comps"][0]["layers"][1]["name"], card);
  EXPECT_EQ(out["comps"][0]["layers"][0]["parent"], 2);
  EXPECT_EQ(out["samples"][0]["layer"], card);
  // Child's expression reads Base's position at time 0, which replaces Child's own value of [0, 0,
  // 0].
  EXPECT_EQ(out["samples"][1]["values"]["position"], json({320, 180, 0}));
  EXPECT_FALSE(out["comps"][0]["layers"][0]["transform"]["position"].contains("expressionError"));
}

TEST(SampleAction, WithoutLayersEveryLayerIsSampledAtEveryTime) {
  json doc = TwoSolids();
  doc["actions"] = {{{"do", "sample"}, {"times", {0, "15f"}}}};
  const svtest::ScenarioRun run = svtest::RunScenario(doc);
  ASSERT_EQ(run.error, "");
  // Two layers at two times give four samples. They go layer by layer in comp order, and each
  // layer is sampled at its times in the order given.
  const auto samples = run.host->project().samples.All();
  ASSERT_EQ(samples.size(), 4u);
  const char* layers[] = {"Child", "Child", "Base", "Base"};
  // 15f is 15 / 30 = 0.5 s.
  const double times[] = {0, 0.5, 0, 0.5};
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(samples[i].layer, layers[i]);
    EXPECT_EQ(samples[i].time, times[i]);
  }
}

TEST(SampleAction, SamplesAtExactlyTheTimeAskedBetweenFrames) {
  json doc = TwoSolids();
  doc["actions"] = {{{"do", "sample"}, {"times", {0.51234, "15f"}}}};
  const svtest::ScenarioRun run = svtest::RunScenario(doc);
  ASSERT_EQ(run.error, "");
  const json out = svhost::ProjectToJson(*run.host);
  ASSERT_EQ(out["samples"].size(), 4u);
  const json& child = out["samples"][0];
  EXPECT_EQ(child["time"], 0.51234); // not the frame at 0.5
  // The expression is evaluated at the exact time: 10 + 0.51234 * 30 = 25.3702.
  EXPECT_EQ(child["values"]["position"], json({10 + 0.51234 * 30, 0, 0}));
  EXPECT_EQ(out["samples"][1]["time"], 0.5); // frame 15 at 30 frames a second
  const json& base = out["samples"][2];
  EXPECT_EQ(base["time"], 0.51234);
  EXPECT_DOUBLE_EQ(base["values"]["rotationZ"].get<double>(), 0.51234 * 45); // 90 degrees over 2 s
}

TEST(SampleAction, ProjectJsonWrittenSampleBySampleIsTheWholeDocument) {
  json doc = TwoSolids();
  doc["actions"] = {{{"do", "sample"}, {"times", {0, 0.25, "15f", 3}}}};
  const svtest::ScenarioRun run = svtest::RunScenario(doc);
  ASSERT_EQ(run.error, "");
  // The file is written once with an empty error and once with an error set. The error key appears
  // only when its text is not empty, and actionsDone records the count passed in.
  for (const char* error : {"", "interrupted"}) {
    SCOPED_TRACE(error);
    const std::string path = run.OutFile("project.json");
    svhost::WriteProjectJson(*run.host, path, error, 1);
    json whole = svhost::ProjectToJson(*run.host);
    if (*error) whole["error"] = error;
    whole["actionsDone"] = 1;
    EXPECT_EQ(svtest::ReadAll(path), whole.dump(2) + "\n");
    // Two layers at four times give 8 samples.
    EXPECT_EQ(json::parse(svtest::ReadAll(path))["samples"].size(), 8u);
  }
}

// Parent chains of thousands of layers, named in either order: a chain is
// sampled through to its top, and a loop through every layer is refused at
// the layer that closes it.
TEST(SampleAction, LongParentChainsLoadAndLoopsThroughThemAreRefused) {
  constexpr int kLayers = 3000;
  const auto chain = [](bool loop) {
    json doc = TwoSolids();
    json& layers = doc["comps"][0]["layers"];
    layers = json::array();
    // Layer i hangs from layer i - 1 (a name earlier in the list), each one
    // pixel right of its parent; with `loop` the first hangs from the last.
    for (int i = 0; i < kLayers; ++i) {
      json layer = {{"name", "L" + std::to_string(i)},
                    {"source", "blue"},
                    {"transform", {{"position", {1, 0, 0}}, {"anchorPoint", {0, 0, 0}}}}};
      // Each layer sits at x 1 inside its parent with anchor 0, so every link adds one pixel.
      if (i > 0 || loop) layer["parent"] = "L" + std::to_string(i > 0 ? i - 1 : kLayers - 1);
      layers.push_back(layer);
    }
    doc["actions"] = {{{"do", "sample"}, {"times", {0}}, {"layers", {"L" + std::to_string(kLayers - 1)}}}};
    return doc;
  };
  const svtest::ScenarioRun run = svtest::RunScenario(chain(false));
  ASSERT_EQ(run.error, "");
  const json out = svhost::ProjectToJson(*run.host);
  ASSERT_EQ(out["samples"].size(), 1u);
  // L0 is at 1, so L2999 at the end of the chain lands at 3000.
  EXPECT_EQ(out["samples"][0]["worldPosition"], json({3000, 0, 0}));

  const svtest::ScenarioRun looped = svtest::RunScenario(chain(true));
  // The refusal names the last layer in the list and its parent's name.
  const std::string expected =
      "comps[0].layers[2999].parent: a layer cannot be its own parent, directly or through others (value \"L2998\")";
  EXPECT_NE(looped.error.find(expected), std::string::npos) << looped.error;
}

TEST(SampleAction, NewScenarioKeysAreCheckedWithTheirPath) {
  struct Case {
    const char* name;
    void (*edit)(json&);
    const char* expected; // the part after the file name
  } cases[] = {
      {"unknown parent", [](json& d) { d["comps"][0]["layers"][0]["parent"] = "Nobody"; },
       "comps[0].layers[0].parent: no layer of this composition has this name (value \"Nobody\")"},
      {"own parent", [](json& d) { d["comps"][0]["layers"][1]["parent"] = "Base"; },
       "comps[0].layers[1].parent: a layer cannot be its own parent, directly or through others (value \"Base\")"},
      {"parents in a loop", [](json& d) { d["comps"][0]["layers"][1]["parent"] = "Child"; },
       "comps[0].layers[1].parent: a layer cannot be its own parent, directly or through others (value \"Child\")"},
      {"unknown stream", [](json& d) { d["comps"][0]["layers"][1]["transform"]["skew"] = 1; },
       "comps[0].layers[1].transform.skew: not a transform stream"},
      {"expression not a text",
       [](json& d) {
         d["comps"][0]["layers"][1]["transform"]["opacity"] = {{"expression", 5}};
       },
       "comps[0].layers[1].transform.opacity.expression: a text is expected (value 5)"},
      {"unknown key of a stream",
       [](json& d) {
         d["comps"][0]["layers"][1]["transform"]["opacity"] = {{"expr", "1"}};
       },
       "comps[0].layers[1].transform.opacity.expr: unknown key"},
      {"array for a number",
       [](json& d) {
         d["comps"][0]["layers"][1]["transform"]["opacity"] = {1, 2};
       },
       "comps[0].layers[1].transform.opacity: a number is expected (value [1,2])"},
      {"keyframe not a pair",
       [](json& d) { d["comps"][0]["layers"][1]["transform"]["rotationZ"]["keyframes"][1] = {2}; },
       "comps[0].layers[1].transform.rotationZ.keyframes[1]: a keyframe is [time, value] (value [2])"},
      {"position of four numbers",
       [](json& d) {
         d["comps"][0]["layers"][1]["transform"]["position"] = {1, 2, 3, 4};
       },
       "comps[0].layers[1].transform.position: [x, y] or [x, y, z] is expected (value [1,2,3,4])"},
      {"unknown view",
       [](json& d) {
         d["actions"] = {{{"do", "preview"}, {"times", {0}}, {"png", "a_%d.png"}, {"view", "side"}}};
       },
       "actions[0].view: a view is \"camera\" or \"top\" (value \"side\")"},
      {"sample without times",
       [](json& d) {
         d["actions"] = {{{"do", "sample"}}};
       },
       "actions[0].times: missing key"},
      {"sample with no time",
       [](json& d) {
         d["actions"] = {{{"do", "sample"}, {"times", json::array()}}};
       },
       "actions[0].times: at least one time is needed"},
  };
  // Each case edits a fresh TwoSolids document once, so only that edit can cause the error.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    json doc = TwoSolids();
    c.edit(doc);
    const svtest::ScenarioRun run = svtest::RunScenario(doc);
    // Errors start with the file name and ": ", so the text after the first ": " is the key path
    // and message.
    const size_t at = run.error.find(": ");
    ASSERT_NE(at, std::string::npos) << run.error;
    EXPECT_EQ(run.error.substr(at + 2), c.expected);
  }
}

std::array<uint8_t, 4> Pixel(const svhost::RgbaImage& image, int x, int y) {
  // Pixels are 4 bytes each, row after row, so pixel (x, y) starts at (y * width + x) * 4.
  const size_t at = (size_t(y) * size_t(image.width) + size_t(x)) * 4;
  return {image.rgba[at], image.rgba[at + 1], image.rgba[at + 2], image.rgba[at + 3]};
}

TEST(PreviewAction, DrawsSolidsWhereTheyAreOverTheBackground) {
  // Solid colours list alpha first, so [255, 250, 20, 10] is RGBA 250, 20, 10, 255 and [255, 0, 0,
  // 240] is 0, 0, 240, 255. The background is opaque black.
  const std::array<uint8_t, 4> red = {250, 20, 10, 255}, blue = {0, 0, 240, 255}, black = {0, 0, 0, 255};
  json doc = json::parse(R"({
    "items": [{"id": "red", "solid": {"width": 200, "height": 100, "color": [255, 250, 20, 10]}},
              {"id": "blue", "solid": {"width": 40, "height": 40, "color": [255, 0, 0, 240]}}],
    "comps": [{"id": "main", "width": 640, "height": 360, "fps": 30, "duration": 4, "layers": [
      {"name": "Near", "source": "blue", "flags": {"threeD": true}, "transform": {"position": [100, 100, 0]}},
      {"name": "Far", "source": "red", "flags": {"threeD": true},
       "transform": {"position": {"value": [320, 180, 0], "expression": "value + [0, 0, time * 1000]"}}},
      {"name": "Flat", "source": "blue", "transform": {"position": [600, 320, 0], "opacity": 50}}]}],
    "actions": [{"do": "preview", "times": [0, 1], "png": "comp_%d.png"}]
  })");
  const svtest::ScenarioRun run = svtest::RunScenario(doc);
  ASSERT_EQ(run.error, "");
  // zoom is 320 over the tangent of 19.8 degrees, about 888.8. At depth 1000 the half width of 100
  // shrinks to about 100 * 888.8 / 1888.8 = 47, so the edge checks sample x 365 and 369.
  const double zoom = 320.0 / std::tan(19.8 * 3.14159265358979323846 / 180.0);
  // At 1 s the red solid is 1000 px deeper: shrunk by zoom / (zoom + 1000) about the centre.
  const double half_w = 100.0 * zoom / (zoom + 1000.0);
  // At time 0 the red solid spans x 220 to 420, so x 225 is inside and 215 outside. The flat blue
  // layer at 50% opacity over black gives blue 120.
  struct Case {
    const char* name;
    int frame, x, y;
    std::array<uint8_t, 4> rgba;
  } cases[] = {
      {"red solid at depth 0 covers its 200 x 100", 0, 320 - 95, 180 + 45, red},
      {"outside the red solid is background", 0, 320 - 105, 180, black},
      {"blue 3D solid where it is", 0, 100, 100, blue},
      {"a corner of the screen", 0, 2, 2, black},
      {"2D layer at half opacity", 0, 600, 320, {0, 0, 120, 255}},
      {"the deeper solid still covers its centre", 1, 320, 180, red},
      {"inside its shrunk edge", 1, 320 + int(half_w) - 2, 180, red},
      {"outside its shrunk edge", 1, 320 + int(half_w) + 2, 180, black},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const svhost::RgbaImage image = svhost::ReadPng(run.OutFile("comp_" + std::to_string(c.frame) + ".png"));
    ASSERT_EQ(image.width, 640);
    ASSERT_EQ(image.height, 360);
    EXPECT_EQ(Pixel(image, c.x, c.y), c.rgba);
  }
}

TEST(PreviewAction, TopViewShowsTheSpreadInDepth) {
  json doc = json::parse(R"({
    "items": [{"id": "red", "solid": {"width": 200, "height": 100, "color": [255, 250, 20, 10]}}],
    "comps": [{"id": "main", "width": 640, "height": 360, "fps": 30, "duration": 4, "layers": [
      {"name": "Back", "source": "red", "flags": {"threeD": true}, "transform": {"position": [320, 180, 400]}},
      {"name": "Front", "source": "red", "flags": {"threeD": true}, "transform": {"position": [320, 180, 0]}}]}],
    "actions": [{"do": "preview", "times": [0], "png": "top_%d.png", "view": "top"}]
  })");
  const svtest::ScenarioRun run = svtest::RunScenario(doc);
  ASSERT_EQ(run.error, "");
  const svhost::RgbaImage image = svhost::ReadPng(run.OutFile("top_0.png"));
  // Seen from above, each layer is a line across x at its depth; the picture
  // fits x 0 to 640 and z 0 to 400 with a 10% margin: scale min(512 / 640,
  // 288 / 400) = 0.72, z = 0 at row 180 + 200 * 0.72 = 324, z = 400 at row 36.
  auto red_in_row = [&](int y) {
    for (int x = 0; x < 640; ++x)
      if (Pixel(image, x, y)[0] > 100) return true;
    return false;
  };
  // Rows 324 and 36 hold the front and back layers. Row 180, at depth 200, lies between them and
  // holds nothing red.
  EXPECT_TRUE(red_in_row(324));
  EXPECT_TRUE(red_in_row(36));
  EXPECT_FALSE(red_in_row(180));
}

} // namespace
