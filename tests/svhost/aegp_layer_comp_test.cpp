// An effect finds its layer, composition, work area and instance through the
// AEGP suites, converts between composition and layer time, and shows text
// in the Info panel.
#include "aegp_fixture.h"

namespace {

using svtest::AegpSuites;
using svtest::AegpTest;

using EffectSurroundings = AegpTest;

// Worked numbers for the setup: the rate is 30000/1001 (about 29.97 fps). The work area starts at
// 12 frames (12 × 1001 = 12012/30000) and lasts 75 frames. The layer starts 3 frames in.
TEST_F(EffectSurroundings, LayerCompositionAndWorkAreaAreTheProjectsOwn) {
  project.comp->rate = {30000, 1001};
  project.comp->workAreaStart = {1001 * 12, 30000};
  project.comp->workAreaDuration = {1001 * 75, 30000};
  project.layer->offset = {1001 * 3, 30000};
  InCommand([&](PF_InData* in, const AegpSuites& s) {
    AEGP_LayerH layer = nullptr;
    AEGP_CompH comp = nullptr;
    // The layer is found from the effect reference, and the composition is then found from the
    // layer.
    ASSERT_EQ(s.pfInterface->AEGP_GetEffectLayer(in->effect_ref, &layer), PF_Err_NONE);
    ASSERT_EQ(s.layer->AEGP_GetLayerParentComp(layer, &comp), PF_Err_NONE);
    AEGP_LayerIDVal id = 0;
    A_long index = -1, count = 0, effects = 0;
    AEGP_LayerH first = nullptr;
    A_char name[AEGP_MAX_LAYER_NAME_SIZE], source[AEGP_MAX_LAYER_NAME_SIZE];
    EXPECT_EQ(s.layer->AEGP_GetLayerID(layer, &id), PF_Err_NONE);
    EXPECT_EQ(s.layer->AEGP_GetLayerIndex(layer, &index), PF_Err_NONE);
    EXPECT_EQ(s.layer->AEGP_GetCompNumLayers(comp, &count), PF_Err_NONE);
    EXPECT_EQ(s.layer->AEGP_GetCompLayerByIndex(comp, 0, &first), PF_Err_NONE);
    EXPECT_EQ(s.layer->AEGP_GetLayerName(layer, name, source), PF_Err_NONE);
    EXPECT_EQ(s.effect->AEGP_GetLayerNumEffects(layer, &effects), PF_Err_NONE);
    EXPECT_EQ(id, project.layer->id);
    // The layer is the composition's only one, and indices count from 0.
    EXPECT_EQ(index, 0);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(first, layer);
    EXPECT_STREQ(name, "Viz");
    EXPECT_STREQ(source, "plate");
    EXPECT_EQ(effects, 1);

    A_Time start{}, duration{}, frame{}, offset{};
    A_FpLong fps = 0;
    EXPECT_EQ(s.comp->AEGP_GetCompWorkAreaStart(comp, &start), PF_Err_NONE);
    EXPECT_EQ(s.comp->AEGP_GetCompWorkAreaDuration(comp, &duration), PF_Err_NONE);
    EXPECT_EQ(s.comp->AEGP_GetCompFrameDuration(comp, &frame), PF_Err_NONE);
    EXPECT_EQ(s.comp->AEGP_GetCompFramerate(comp, &fps), PF_Err_NONE);
    EXPECT_EQ(s.layer->AEGP_GetLayerOffset(layer, &offset), PF_Err_NONE);
    // The times come back in the scale they were stored in, 30000, with the value unreduced:
    // 12012, not 2002/5000.
    EXPECT_EQ(start.value, 12012);
    EXPECT_EQ(start.scale, 30000u);
    EXPECT_EQ(duration.value, 75075);
    EXPECT_EQ(duration.scale, 30000u);
    // One frame lasts the inverse of the rate, 1001/30000.
    EXPECT_EQ(frame.value, 1001);
    EXPECT_EQ(frame.scale, 30000u);
    EXPECT_EQ(fps, 30000.0 / 1001.0);
    EXPECT_EQ(offset.value, 3003);

    // The effect handle names this very instance: its parameter streams.
    AEGP_EffectRefH effect = nullptr;
    A_long streams = 0;
    ASSERT_EQ(s.pfInterface->AEGP_GetNewEffectForEffect(0, in->effect_ref, &effect), PF_Err_NONE);
    EXPECT_EQ(s.stream->AEGP_GetEffectNumParamStreams(effect, &streams), PF_Err_NONE);
    EXPECT_EQ(streams, 50);
    s.effect->AEGP_DisposeEffect(effect);
  });
  // Every handle in this test was valid and was disposed of, so the host wrote no message.
  EXPECT_TRUE(project.host.messages().List().empty());
}

// The layer time is the composition time minus the offset, in the scale of the time given, rounded
// to the nearest unit. Example: 7/60 s minus 1001/30000 s is 7 − 2.002 = 4.998 sixtieths, which
// rounds to 5. Another: 10/100 s with an offset of −1.5 s gives 0.1 + 1.5 = 1.6 s, or 160/100.
TEST_F(EffectSurroundings, CompToLayerTimeKeepsTheScaleOfTheTimeGiven) {
  struct Case {
    A_Time offset;    // the layer's start, composition scale
    A_Time compTime;  // given
    A_Time layerTime; // expected
  } cases[] = {
      {{30, 30}, {0, 30}, {-30, 30}},
      {{30, 30}, {0, 1000}, {-1000, 1000}},
      {{15, 30}, {2500, 1000}, {2000, 1000}},
      {{-45, 30}, {10, 100}, {160, 100}},
      {{1001, 30000}, {0, 1000}, {-33, 1000}},   // 33.37 ms: to the nearest unit
      {{1001, 30000}, {300, 2997}, {200, 2997}}, // 100.0 ticks of 1/2997 s
      {{1001, 30000}, {7, 60}, {5, 60}},         // 2.002 units: nearest
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.offset.value) + "/" + std::to_string(c.offset.scale) + " at " +
                 std::to_string(c.compTime.value) + "/" + std::to_string(c.compTime.scale));
    project.layer->offset = c.offset;
    InCommand([&](PF_InData* in, const AegpSuites& s) {
      AEGP_LayerH layer = nullptr;
      s.pfInterface->AEGP_GetEffectLayer(in->effect_ref, &layer);
      A_Time layer_time{}, back{}, from_effect{};
      ASSERT_EQ(s.layer->AEGP_ConvertCompToLayerTime(layer, &c.compTime, &layer_time), PF_Err_NONE);
      // The round trip must return the given time exactly. Rounding loses less than half a unit,
      // so adding the offset back rounds to the original value: −33/1000 + 1001/30000 is 0.367
      // thousandths, which rounds to 0.
      ASSERT_EQ(s.layer->AEGP_ConvertLayerToCompTime(layer, &layer_time, &back), PF_Err_NONE);
      ASSERT_EQ(
          s.pfInterface->AEGP_ConvertEffectToCompTime(in->effect_ref, layer_time.value, layer_time.scale, &from_effect),
          PF_Err_NONE);
      EXPECT_EQ(layer_time.value, c.layerTime.value);
      EXPECT_EQ(layer_time.scale, c.layerTime.scale);
      EXPECT_EQ(back.value, c.compTime.value);
      EXPECT_EQ(back.scale, c.compTime.scale);
      EXPECT_EQ(from_effect.value, c.compTime.value);
    });
  }
}

TEST_F(EffectSurroundings, HandlesThatAreNotTheProjectsAreRefused) {
  InCommand([&](PF_InData*, const AegpSuites& s) {
    // The address of a local int is not a layer of the project, so the host refuses it and leaves
    // comp null.
    int not_a_layer = 0;
    AEGP_CompH comp = nullptr;
    A_Time start{};
    EXPECT_EQ(s.layer->AEGP_GetLayerParentComp(reinterpret_cast<AEGP_LayerH>(&not_a_layer), &comp),
              PF_Err_BAD_CALLBACK_PARAM);
    EXPECT_EQ(comp, nullptr);
    // A null handle gets its own message, different from the one for a foreign handle.
    EXPECT_EQ(s.comp->AEGP_GetCompWorkAreaStart(nullptr, &start), PF_Err_BAD_CALLBACK_PARAM);
  });
  EXPECT_EQ(CountMessages("AEGP_GetLayerParentComp: not a layer of the project"), 1);
  EXPECT_EQ(CountMessages("AEGP_GetCompWorkAreaStart: null composition handle"), 1);
}

TEST_F(EffectSurroundings, InfoPanelKeepsTheLastTextAndCountsThem) {
  InCommand([&](PF_InData*, const AegpSuites& s) {
    // The Info panel keeps only the latest text and counts every call: "(2/2)" and 2.
    EXPECT_EQ(s.info->PF_InfoDrawText("(1/2)", nullptr), PF_Err_NONE);
    EXPECT_EQ(s.info->PF_InfoDrawText("(2/2)", nullptr), PF_Err_NONE);
    // The test expects the host to answer PF_SaveProject with PF_Err_INVALID_CALLBACK.
    EXPECT_EQ(s.info->PF_SaveProject(), PF_Err_INVALID_CALLBACK);
  });
  EXPECT_EQ(project.host.project().info.last, "(2/2)");
  EXPECT_EQ(project.host.project().info.count, 2);
}

} // namespace
