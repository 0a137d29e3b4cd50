// Add-keyframes batches on an effect parameter's stream: what reaches the
// project and when, and how the host answers handles that are misused.
#include "aegp_fixture.h"

namespace {

using svtest::AegpSuites;
using svtest::AegpTest;

using KeyframeBatches = AegpTest;

// Times are checked as a value and a scale each, not as seconds, so a keyframe stored as 500/1000
// does not match an expectation of 1000/2000 even though both are half a second.
struct Expected {
  A_long value;
  A_u_long scale;
  double v;
};

// The count is asserted first so that indexing `expected` cannot run past its end. Each keyframe
// must hold exactly one number, because Output 1 is a one-dimensional slider. Values are compared
// with exact equality, which works here because every expected value (12.5, -3.25, 0) is exactly
// representable. The index is streamed into each failure so that the keyframe that differs is
// named.
void ExpectKeys(const std::vector<svhost::Keyframe>& keys, const std::vector<Expected>& expected) {
  ASSERT_EQ(keys.size(), expected.size());
  for (size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(keys[i].time.value, expected[i].value) << i;
    EXPECT_EQ(keys[i].time.scale, expected[i].scale) << i;
    ASSERT_EQ(keys[i].value.size(), 1u) << i;
    EXPECT_EQ(keys[i].value[0], expected[i].v) << i;
  }
}

// The same batch runs twice: once ended with add set to true, which commits it, and once with
// false, which drops it.
TEST_F(KeyframeBatches, ReachTheStreamOnlyWhenEndedWithAdd) {
  for (bool add : {true, false}) {
    SCOPED_TRACE(add ? "add" : "discard");
    // The add run leaves three keyframes behind, so without this clear the discard run's emptiness
    // check would fail.
    fx->params[kOutput1].keyframes.clear();
    InCommand([&](PF_InData* in, const AegpSuites& s) {
      AEGP_EffectRefH effect = nullptr;
      AEGP_StreamRefH stream = OpenOutput1(in, s, &effect);
      AEGP_AddKeyframesInfoH batch = nullptr;
      ASSERT_EQ(s.keyframe->AEGP_StartAddKeyframes(stream, &batch), PF_Err_NONE);
      // The keyframes are added out of time order (100 ms before 0 ms). The expected result at the
      // end shows them stored sorted by time: 0, 100, 300.
      Add(s, batch, stream, {100, 1000}, 12.5);
      Add(s, batch, stream, {0, 1000}, -3.25);
      // A reserved keyframe without a value takes the slider's value (0).
      AEGP_KeyframeIndex unset = -1;
      const A_Time later{300, 1000};
      EXPECT_EQ(s.keyframe->AEGP_AddKeyframes(batch, AEGP_LTimeMode_LayerTime, &later, &unset), PF_Err_NONE);
      // This is the third reservation in the batch, so it gets index 2 after the two Add calls
      // took 0 and 1. Indices follow the order of the calls, not the order of the times.
      EXPECT_EQ(unset, 2);
      // Keys reads the project model directly, so this check still runs inside the command, before
      // the batch is ended.
      EXPECT_TRUE(Keys(kOutput1).empty()) << "keyframes appeared before the batch was ended";
      EXPECT_EQ(s.keyframe->AEGP_EndAddKeyframes(add, batch), PF_Err_NONE);
      // Both handles are disposed of before the command returns. A handle left open is reported as
      // a message (see HostHandles below), which would break the empty-message check after the
      // command.
      EXPECT_EQ(s.stream->AEGP_DisposeStream(stream), PF_Err_NONE);
      EXPECT_EQ(s.effect->AEGP_DisposeEffect(effect), PF_Err_NONE);
    });
    if (add)
      ExpectKeys(Keys(kOutput1), {{0, 1000, -3.25}, {100, 1000, 12.5}, {300, 1000, 0.0}});
    else
      EXPECT_TRUE(Keys(kOutput1).empty());
    // Google Test builds the streamed message only when the check fails, that is, when the list is
    // not empty, so front() always has an element to return.
    EXPECT_TRUE(project.host.messages().List().empty()) << project.host.messages().List().front();
  }
}

// The stream starts with three keyframes: 0 s holds 5, 0.5 s holds 7 and 2 s holds 11.
TEST_F(KeyframeBatches, SameMomentReplacesTheValueAndOtherKeyframesStay) {
  fx->params[kOutput1].keyframes = {{{0, 1000}, {5}}, {{500, 1000}, {7}}, {{2000, 1000}, {11}}};
  InCommand([&](PF_InData* in, const AegpSuites& s) {
    AEGP_EffectRefH effect = nullptr;
    AEGP_StreamRefH stream = OpenOutput1(in, s, &effect);
    AEGP_AddKeyframesInfoH batch = nullptr;
    ASSERT_EQ(s.keyframe->AEGP_StartAddKeyframes(stream, &batch), PF_Err_NONE);
    // 1000/2000 equals the existing 500/1000 keyframe, so that keyframe keeps its time and its
    // scale of 1000, and its value changes from 7 to 9.
    Add(s, batch, stream, {1000, 2000}, 9); // 0.5 s in another scale
    Add(s, batch, stream, {1500, 1000}, 13);
    Add(s, batch, stream, {1500, 1000}, 14); // twice in one batch: the later one stays
    // The result codes of the calls are not checked here. Only the final stream is checked.
    s.keyframe->AEGP_EndAddKeyframes(true, batch);
    s.stream->AEGP_DisposeStream(stream);
    s.effect->AEGP_DisposeEffect(effect);
  });
  // Tracing the batch: 0 s and 2 s are untouched, 0.5 s now holds 9, and 1.5 s is new and holds 14
  // rather than 13. That makes four keyframes, in time order.
  ExpectKeys(Keys(kOutput1), {{0, 1000, 5}, {500, 1000, 9}, {1500, 1000, 14}, {2000, 1000, 11}});
}

// Batches added in time order, as a keyframe run adds them, onto a stream
// that already has keyframes: wholly after them they extend the stream;
// meeting the last one or reaching back before it they merge, one moment
// one keyframe, the batch's value winning.
TEST_F(KeyframeBatches, InOrderBatchesExtendOrMergeIntoTheStream) {
  // Each case has a name for the trace, the batch's (time, value) pairs in the order they are
  // added, and the whole stream expected afterwards.
  const struct {
    const char* name;
    std::vector<std::pair<A_Time, double>> added;
    std::vector<Expected> expected;
  } cases[] = {
      {"after the last keyframe",
       {{{600, 1000}, 1}, {{700, 1000}, 2}},
       {{0, 1000, 5}, {500, 1000, 7}, {600, 1000, 1}, {700, 1000, 2}}},
      {"starting at the last keyframe",
       {{{1000, 2000}, 1}, {{700, 1000}, 2}},
       {{0, 1000, 5}, {500, 1000, 1}, {700, 1000, 2}}},
      {"starting before the last keyframe",
       {{{100, 1000}, 1}, {{800, 1000}, 2}},
       {{0, 1000, 5}, {100, 1000, 1}, {500, 1000, 7}, {800, 1000, 2}}},
      {"in order but twice at one moment",
       {{{600, 1000}, 1}, {{600, 1000}, 2}, {{700, 1000}, 3}},
       {{0, 1000, 5}, {500, 1000, 7}, {600, 1000, 2}, {700, 1000, 3}}},
  };
  // Example, "starting at the last keyframe": 1000/2000 lands on the existing 0.5 s keyframe, so
  // its 7 becomes 1, and 700 ms is appended after it, giving three keyframes.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from the same two keyframes (0 s holding 5 and 0.5 s holding 7), so no case
    // sees what an earlier case committed.
    fx->params[kOutput1].keyframes = {{{0, 1000}, {5}}, {{500, 1000}, {7}}};
    InCommand([&](PF_InData* in, const AegpSuites& s) {
      AEGP_EffectRefH effect = nullptr;
      AEGP_StreamRefH stream = OpenOutput1(in, s, &effect);
      AEGP_AddKeyframesInfoH batch = nullptr;
      ASSERT_EQ(s.keyframe->AEGP_StartAddKeyframes(stream, &batch), PF_Err_NONE);
      for (const auto& [time, value] : c.added) Add(s, batch, stream, time, value);
      s.keyframe->AEGP_EndAddKeyframes(true, batch);
      s.stream->AEGP_DisposeStream(stream);
      s.effect->AEGP_DisposeEffect(effect);
    });
    ExpectKeys(Keys(kOutput1), c.expected);
  }
}

// The offset moves the layer's start to 1 s in the composition. A composition time of 0.5 s
// therefore falls before the layer starts, and the layer time becomes negative.
TEST_F(KeyframeBatches, CompositionTimesAreStoredAsLayerTimes) {
  project.layer->offset = {30, 30}; // the layer starts 1 s into the composition
  InCommand([&](PF_InData* in, const AegpSuites& s) {
    AEGP_EffectRefH effect = nullptr;
    AEGP_StreamRefH stream = OpenOutput1(in, s, &effect);
    AEGP_AddKeyframesInfoH batch = nullptr;
    s.keyframe->AEGP_StartAddKeyframes(stream, &batch);
    const A_Time comp_time{500, 1000};
    AEGP_KeyframeIndex index = -1;
    // In composition-time mode the host takes away the layer's offset and keeps the scale of the
    // time given: 500/1000 minus 1 s gives -500/1000.
    EXPECT_EQ(s.keyframe->AEGP_AddKeyframes(batch, AEGP_LTimeMode_CompTime, &comp_time, &index), PF_Err_NONE);
    // The value names the batch's own stream. A value that names a different stream is refused, as
    // the refusal test below shows.
    AEGP_StreamValue2 value{stream, {}};
    value.val.one_d = 1.5;
    s.keyframe->AEGP_SetAddKeyframe(batch, index, &value);
    s.keyframe->AEGP_EndAddKeyframes(true, batch);

    A_long count = 0;
    A_Time layer_time{}, back{};
    AEGP_StreamValue2 read{};
    EXPECT_EQ(s.keyframe->AEGP_GetStreamNumKFs(stream, &count), PF_Err_NONE);
    EXPECT_EQ(count, 1);
    // The same keyframe is read in both modes. The composition-time read adds the offset back and
    // gives 500.
    EXPECT_EQ(s.keyframe->AEGP_GetKeyframeTime(stream, 0, AEGP_LTimeMode_LayerTime, &layer_time), PF_Err_NONE);
    EXPECT_EQ(s.keyframe->AEGP_GetKeyframeTime(stream, 0, AEGP_LTimeMode_CompTime, &back), PF_Err_NONE);
    EXPECT_EQ(s.keyframe->AEGP_GetNewKeyframeValue(0, stream, 0, &read), PF_Err_NONE);
    EXPECT_EQ(layer_time.value, -500);
    EXPECT_EQ(layer_time.scale, 1000u);
    EXPECT_EQ(back.value, 500);
    EXPECT_EQ(read.streamH, stream);
    EXPECT_EQ(read.val.one_d, 1.5);
    // Only one keyframe exists, so index 1 is out of range.
    EXPECT_EQ(s.keyframe->AEGP_GetKeyframeTime(stream, 1, AEGP_LTimeMode_LayerTime, &back), PF_Err_INVALID_INDEX);
    s.stream->AEGP_DisposeStreamValue(&read);
    s.stream->AEGP_DisposeStream(stream);
    s.effect->AEGP_DisposeEffect(effect);
  });
  // The negative layer time is kept in the model as it is, not clamped to the layer's start.
  ExpectKeys(Keys(kOutput1), {{-500, 1000, 1.5}});
}

TEST_F(KeyframeBatches, RefuseStreamsThatCannotBeKeyframedAndValuesOfOtherStreams) {
  InCommand([&](PF_InData* in, const AegpSuites& s) {
    AEGP_EffectRefH effect = nullptr;
    AEGP_StreamRefH output = OpenOutput1(in, s, &effect);
    AEGP_StreamRefH scale = nullptr, output2 = nullptr;
    // The results of these two calls are not checked. Stream 33 is used only as a stream that is
    // not the batch's.
    s.stream->AEGP_GetNewEffectStreamByIndex(0, effect, 4, &scale); // Scale: cannot vary over time
    s.stream->AEGP_GetNewEffectStreamByIndex(0, effect, 33, &output2);
    AEGP_AddKeyframesInfoH batch = nullptr;
    // On refusal the batch handle stays null, so there is no batch to end.
    EXPECT_EQ(s.keyframe->AEGP_StartAddKeyframes(scale, &batch), PF_Err_BAD_CALLBACK_PARAM);
    EXPECT_EQ(batch, nullptr);

    ASSERT_EQ(s.keyframe->AEGP_StartAddKeyframes(output, &batch), PF_Err_NONE);
    const A_Time t{0, 1000};
    AEGP_KeyframeIndex index = -1;
    s.keyframe->AEGP_AddKeyframes(batch, AEGP_LTimeMode_LayerTime, &t, &index);
    AEGP_StreamValue2 foreign{output2, {}};
    foreign.val.one_d = 99;
    // The index is valid but the value names another stream, and the host refuses it.
    EXPECT_EQ(s.keyframe->AEGP_SetAddKeyframe(batch, index, &foreign), PF_Err_BAD_CALLBACK_PARAM);
    AEGP_StreamValue2 own{output, {}};
    // The stream is right, but index + 1 was never reserved in this batch.
    EXPECT_EQ(s.keyframe->AEGP_SetAddKeyframe(batch, index + 1, &own), PF_Err_INVALID_INDEX);
    // The batch is ended with false, so nothing is committed to either stream. The last two checks
    // depend on this.
    s.keyframe->AEGP_EndAddKeyframes(false, batch);
    for (AEGP_StreamRefH st : {output, scale, output2}) s.stream->AEGP_DisposeStream(st);
    s.effect->AEGP_DisposeEffect(effect);
  });
  // Each refusal writes exactly one message.
  EXPECT_EQ(CountMessages("parameter 4 cannot be keyframed"), 1);
  EXPECT_EQ(CountMessages("the value's stream is not the stream of the batch"), 1);
  EXPECT_TRUE(Keys(kOutput1).empty());
  EXPECT_TRUE(Keys(33).empty());
}

// ---------------------------------------------------------------- misused handles

using HostHandles = AegpTest;

TEST_F(HostHandles, UseAfterDisposalIsAnErrorAndAWarning) {
  struct Case {
    const char* name;
    // Makes a handle, disposes of it, uses it again; returns the last result.
    A_Err (*misuse)(PF_InData*, const AegpSuites&);
    const char* warning;
  } cases[] = {
      {"effect",
       [](PF_InData* in, const AegpSuites& s) {
         AEGP_EffectRefH effect = nullptr;
         s.pfInterface->AEGP_GetNewEffectForEffect(0, in->effect_ref, &effect);
         s.effect->AEGP_DisposeEffect(effect);
         AEGP_StreamRefH stream = nullptr;
         return s.stream->AEGP_GetNewEffectStreamByIndex(0, effect, kOutput1, &stream);
       },
       "AEGP_GetNewEffectStreamByIndex: effect handle used after it was disposed of"},
      {"stream",
       [](PF_InData* in, const AegpSuites& s) {
         AEGP_EffectRefH effect = nullptr;
         AEGP_StreamRefH stream = OpenOutput1(in, s, &effect);
         s.effect->AEGP_DisposeEffect(effect);
         s.stream->AEGP_DisposeStream(stream);
         AEGP_AddKeyframesInfoH batch = nullptr;
         return s.keyframe->AEGP_StartAddKeyframes(stream, &batch);
       },
       "AEGP_StartAddKeyframes: stream handle used after it was disposed of"},
      {"batch",
       [](PF_InData* in, const AegpSuites& s) {
         AEGP_EffectRefH effect = nullptr;
         AEGP_StreamRefH stream = OpenOutput1(in, s, &effect);
         AEGP_AddKeyframesInfoH batch = nullptr;
         s.keyframe->AEGP_StartAddKeyframes(stream, &batch);
         s.keyframe->AEGP_EndAddKeyframes(true, batch);
         s.stream->AEGP_DisposeStream(stream);
         s.effect->AEGP_DisposeEffect(effect);
         // The first EndAddKeyframes disposed of the batch, so this second call uses a dead
         // handle.
         return s.keyframe->AEGP_EndAddKeyframes(true, batch);
       },
       "AEGP_EndAddKeyframes: add-keyframes batch handle used after it was disposed of"},
      {"wrong kind",
       [](PF_InData* in, const AegpSuites& s) {
         AEGP_EffectRefH effect = nullptr;
         s.pfInterface->AEGP_GetNewEffectForEffect(0, in->effect_ref, &effect);
         // The host tells handle kinds apart, so an effect handle cast to a stream handle is
         // refused, and the warning names both kinds.
         const A_Err err = s.stream->AEGP_DisposeStream(reinterpret_cast<AEGP_StreamRefH>(effect));
         // The effect itself is disposed of correctly, so only the wrong-kind call adds a message.
         s.effect->AEGP_DisposeEffect(effect);
         return err;
       },
       "AEGP_DisposeStream: effect handle passed as stream handle"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Messages are cleared for each case, so exactly one message means the misuse alone produced
    // it.
    project.host.messages().Clear();
    A_Err err = PF_Err_NONE;
    InCommand([&](PF_InData* in, const AegpSuites& s) { err = c.misuse(in, s); });
    EXPECT_EQ(err, PF_Err_BAD_CALLBACK_PARAM);
    ASSERT_EQ(project.host.messages().List().size(), 1u);
    EXPECT_EQ(project.host.messages().List()[0], c.warning);
  }
}

TEST_F(HostHandles, HandlesNotDisposedOfByTheEndOfTheCommandAreReported) {
  struct Case {
    const char* name;
    void (*leak)(PF_InData*, const AegpSuites&);
    std::vector<std::string> kinds;
  } cases[] = {
      {"effect",
       [](PF_InData* in, const AegpSuites& s) {
         AEGP_EffectRefH effect = nullptr;
         s.pfInterface->AEGP_GetNewEffectForEffect(0, in->effect_ref, &effect);
       },
       {"effect"}},
      {"stream",
       [](PF_InData* in, const AegpSuites& s) {
         AEGP_EffectRefH effect = nullptr;
         // The stream opened here is never disposed of, while its effect handle is.
         OpenOutput1(in, s, &effect);
         s.effect->AEGP_DisposeEffect(effect);
       },
       {"stream"}},
      {"batch, stream and effect",
       [](PF_InData* in, const AegpSuites& s) {
         AEGP_EffectRefH effect = nullptr;
         AEGP_StreamRefH stream = OpenOutput1(in, s, &effect);
         AEGP_AddKeyframesInfoH batch = nullptr;
         s.keyframe->AEGP_StartAddKeyframes(stream, &batch);
         // Nothing is disposed of and the batch is never ended, so all three handles are left
         // open.
         Add(s, batch, stream, {0, 1000}, 1.0);
       },
       {"effect", "stream", "add-keyframes batch"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    project.host.messages().Clear();
    InCommand(c.leak);
    const auto& messages = project.host.messages().List();
    // One message is written per leaked handle. In the three-handle case they are expected in the
    // order the handles were made: effect, stream, batch.
    ASSERT_EQ(messages.size(), c.kinds.size());
    for (size_t i = 0; i < messages.size(); ++i)
      EXPECT_EQ(messages[i], c.kinds[i] + " handle never disposed of: left at the end of sv Wavecrest (EVENT)");
    // The host reclaims the reported handles, so none of them outlive the command.
    EXPECT_EQ(project.host.objects().LiveCount(), 0u);
  }
  // The batch left unended in the last case is dropped rather than committed.
  EXPECT_TRUE(Keys(kOutput1).empty()) << "a batch never ended added its keyframes";
}

} // namespace
