// "AEGP Keyframe Suite" 4: reading a stream's keyframes, and adding
// keyframes in batches. A batch's keyframes reach the project only when the
// batch is ended with add = TRUE; a keyframe added where the stream already
// has one replaces that one's value, as the host does.
#include <algorithm>
#include <iterator>

#include "aegp_common.h"
#include "stream_values.h"
#include "suites.h"
#include "host/host_call.h"

namespace svhost {

namespace {

using nlohmann::json;

// The suite's name and version; kSite ties the trace of every call below to this pair.
constexpr const char* kSuite = kAEGPKeyframeSuite;
constexpr int kVersion = kAEGPKeyframeSuiteVersion4;
constexpr CallSite kSite = SuiteSite(kSuite, kVersion);

// Resolves a handle of kind kStreamHandle, an effect parameter's stream; `fn` names the calling
// function for the object table. Every caller treats a null result as a bad handle.
StreamRefObject* StreamOf(AEGP_StreamRefH streamH, const char* fn) {
  return CurrentHost()->objects().Get<StreamRefObject>(streamH, kStreamHandle, fn);
}

// Resolves the keyframe-batch handles that StartAddKeyframes creates and EndAddKeyframes disposes
// of, the same way StreamOf resolves streams.
KeyframeBatchObject* BatchOf(AEGP_AddKeyframesInfoH akH, const char* fn) {
  return CurrentHost()->objects().Get<KeyframeBatchObject>(akH, kBatchHandle, fn);
}

// No bounds check is made: `index` must already be a valid parameter index of `fx`, as the stream
// and batch objects carry it.
ParamState& ParamOf(EffectInstance& fx, int index) { return fx.params[size_t(index)]; }

// The keyframe at `index` of the stream, or null.
const Keyframe* KeyAt(const StreamRefObject& stream, AEGP_KeyframeIndex index) {
  // `stream.instance` must be non-null. An index of -1, or one at or past the count, gives null,
  // which callers turn into INVALID_INDEX.
  const auto& keys = ParamOf(*stream.instance, stream.paramIndex).keyframes;
  return index >= 0 && size_t(index) < keys.size() ? &keys[size_t(index)] : nullptr;
}

A_Err SV_CALLCONV GetStreamNumKFs(AEGP_StreamRefH streamH, A_long* num_kfsPL) noexcept {
  return Serve(kSite, "AEGP_GetStreamNumKFs", [&](HostCall& call) -> A_Err {
    StreamRefObject* stream = StreamOf(streamH, call.fn());
    // The out-pointer is written only on success, so the trace reports a count of 0 on any error
    // instead of reading it.
    A_Err err = stream && num_kfsPL ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
    if (!err) *num_kfsPL = A_long(ParamOf(*stream->instance, stream->paramIndex).keyframes.size());
    return call.Done(err, {{"stream", HandleArg(streamH)}, {"count", err ? 0 : *num_kfsPL}});
  });
}

A_Err SV_CALLCONV GetKeyframeTime(AEGP_StreamRefH streamH, AEGP_KeyframeIndex index, AEGP_LTimeMode time_mode,
                                  A_Time* timePT) noexcept {
  return Serve(kSite, "AEGP_GetKeyframeTime", [&](HostCall& call) -> A_Err {
    StreamRefObject* stream = StreamOf(streamH, call.fn());
    A_Err err = stream && timePT ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
    const Keyframe* key = err ? nullptr : KeyAt(*stream, index);
    // Errors are checked in a fixed order: a bad handle or missing out-pointer, then an index out
    // of range, then an unknown time mode. The first one found is returned.
    if (!err && !key) err = PF_Err_INVALID_INDEX;
    if (!err && time_mode != AEGP_LTimeMode_LayerTime && time_mode != AEGP_LTimeMode_CompTime)
      err = PF_Err_BAD_CALLBACK_PARAM;
    // Keyframe times are stored in layer time, so only comp time needs converting, through the
    // layer of the stream's effect instance.
    if (!err)
      *timePT = time_mode == AEGP_LTimeMode_CompTime ? LayerToCompTime(*stream->instance->layer, key->time) : key->time;
    return call.Done(err, {{"stream", HandleArg(streamH)},
                           {"index", index},
                           {"timeMode", time_mode},
                           {"time", err ? json(nullptr) : TimeArg(*timePT)}});
  });
}

A_Err SV_CALLCONV GetNewKeyframeValue(AEGP_PluginID plugin_id, AEGP_StreamRefH streamH, AEGP_KeyframeIndex index,
                                      AEGP_StreamValue2* valueP) noexcept {
  return Serve(kSite, "AEGP_GetNewKeyframeValue", [&](HostCall& call) -> A_Err {
    StreamRefObject* stream = StreamOf(streamH, call.fn());
    A_Err err = stream && valueP ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
    const Keyframe* key = err ? nullptr : KeyAt(*stream, index);
    if (!err && !key) err = PF_Err_INVALID_INDEX;
    if (!err) {
      // The value carries the stream handle so it can be handed back later, for example to
      // SetAddKeyframe, whose ValueBelongs check reads it.
      valueP->streamH = streamH;
      // Converts the stored numbers into the host's value union according to the parameter's type.
      ToStreamVal(ParamOf(*stream->instance, stream->paramIndex).def.param_type, key->value, &valueP->val);
    }
    return call.Done(err, {{"pluginId", plugin_id},
                           {"stream", HandleArg(streamH)},
                           {"index", index},
                           {"value", err ? json(nullptr) : json(key->value)}});
  });
}

A_Err SV_CALLCONV StartAddKeyframes(AEGP_StreamRefH streamH, AEGP_AddKeyframesInfoH* akPH) noexcept {
  return Serve(kSite, "AEGP_StartAddKeyframes", [&](HostCall& call) -> A_Err {
    Host& host = call.host();
    StreamRefObject* stream = StreamOf(streamH, call.fn());
    A_Err err = stream && akPH ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
    if (!err) {
      const PF_ParamDef& def = ParamOf(*stream->instance, stream->paramIndex).def;
      // A parameter whose type has no numeric stream (dimension 0), or that is flagged as unable
      // to vary over time, cannot take keyframes. The effect gets a warning and the call is
      // refused.
      if (StreamDimension(def.param_type) == 0 || (def.flags & PF_ParamFlag_CANNOT_TIME_VARY)) {
        host.Warn("AEGP_StartAddKeyframes: parameter " + std::to_string(stream->paramIndex) + " cannot be keyframed");
        err = PF_Err_BAD_CALLBACK_PARAM;
      }
    }
    // Stays null on failure, so the caller's out-pointer is written with null rather than left
    // unset.
    AEGP_AddKeyframesInfoH handle = nullptr;
    if (!err) {
      // The batch records only which effect instance and parameter it adds to. Its keyframes stay
      // in it until EndAddKeyframes.
      auto batch = std::make_unique<KeyframeBatchObject>();
      batch->instance = stream->instance;
      batch->paramIndex = stream->paramIndex;
      handle = NewHostObject<AEGP_AddKeyframesInfoH>(host, std::move(batch), kBatchHandle);
    }
    if (akPH) *akPH = handle;
    return call.Done(err, {{"stream", HandleArg(streamH)}, {"batch", HandleArg(handle)}});
  });
}

A_Err SV_CALLCONV AddKeyframes(AEGP_AddKeyframesInfoH akH, AEGP_LTimeMode time_mode, const A_Time* timePT,
                               AEGP_KeyframeIndex* indexPL) noexcept {
  return Serve(kSite, "AEGP_AddKeyframes", [&](HostCall& call) -> A_Err {
    KeyframeBatchObject* batch = BatchOf(akH, call.fn());
    // A zero time scale is refused up front, since such a time names no moment.
    A_Err err = batch && timePT && indexPL && timePT->scale ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
    A_Time layer_time{};
    // The time is stored in layer time, converted from comp time when `time_mode` asks for it. If
    // ToLayerTime fails, for example on an unknown mode, the parameter is treated as bad.
    if (!err && !ToLayerTime(*batch->instance->layer, time_mode, *timePT, &layer_time)) err = PF_Err_BAD_CALLBACK_PARAM;
    if (!err) {
      // A new slot has an empty value; unless SetAddKeyframe fills it, CommitBatch samples the
      // parameter at that time. The index returned is the slot's place in this batch, not a stream
      // keyframe index: the first AddKeyframes gives 0, the next 1.
      batch->slots.push_back({layer_time, {}});
      *indexPL = AEGP_KeyframeIndex(batch->slots.size() - 1);
    }
    // The trace arguments are built by a callback. *indexPL is read only when no error occurred,
    // since it is written only then.
    return call.DoneLazily(err, [&]() -> json {
      return {{"batch", HandleArg(akH)},
              {"timeMode", time_mode},
              {"time", timePT ? TimeArg(*timePT) : json(nullptr)},
              {"index", err ? json(nullptr) : json(*indexPL)}};
    });
  });
}

// A value is accepted for a batch only when it names a live stream of the
// batch's parameter.
bool ValueBelongs(Host& host, const KeyframeBatchObject& batch, const AEGP_StreamValue2& value) {
  // The function name is fixed because this helper runs only for SetAddKeyframe. A handle that
  // does not resolve to an effect stream is refused without a warning.
  StreamRefObject* stream = StreamOf(value.streamH, "AEGP_SetAddKeyframe");
  if (!stream) return false;
  // The same instance and parameter index mean the same stream, even when reached through a
  // different handle.
  if (stream->instance == batch.instance && stream->paramIndex == batch.paramIndex) return true;
  host.Warn("AEGP_SetAddKeyframe: the value's stream is not the stream of the batch");
  return false;
}

A_Err SV_CALLCONV SetAddKeyframe(AEGP_AddKeyframesInfoH akH, AEGP_KeyframeIndex index,
                                 const AEGP_StreamValue2* valueP) noexcept {
  return Serve(kSite, "AEGP_SetAddKeyframe", [&](HostCall& call) -> A_Err {
    Host& host = call.host();
    KeyframeBatchObject* batch = BatchOf(akH, call.fn());
    A_Err err = batch && valueP ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
    // `index` must come from AddKeyframes on this same batch. With three slots, 0 to 2 are
    // accepted and 3 gives INVALID_INDEX.
    if (!err && (index < 0 || size_t(index) >= batch->slots.size())) err = PF_Err_INVALID_INDEX;
    if (!err && !ValueBelongs(host, *batch, *valueP)) err = PF_Err_BAD_CALLBACK_PARAM;
    if (!err) {
      // Setting a slot twice keeps the last value.
      batch->slots[size_t(index)].value =
          FromStreamVal(ParamOf(*batch->instance, batch->paramIndex).def.param_type, valueP->val);
    }
    return call.DoneLazily(err, [&]() -> json {
      return {{"batch", HandleArg(akH)},
              {"index", index},
              {"value", err ? json(nullptr) : json(batch->slots[size_t(index)].value)}};
    });
  });
}

// -1, 0 or 1 as moment a is before, at or after moment b, exactly.
int CompareMoments(const A_Time& a, const A_Time& b) {
  // Cross-multiplies so that moments with different scales compare exactly: 1/2 against 2/4 gives
  // 4 against 4, so they are equal. The products are widened to 128 bits first so they do not
  // overflow.
  const __int128 l = __int128(a.value) * b.scale, r = __int128(b.value) * a.scale;
  return l < r ? -1 : l > r ? 1 : 0;
}

// Whether `added` lies, strictly in time order, after every one of `keys`:
// the usual batch of a run, which then simply extends the stream.
bool ExtendsStream(const std::vector<Keyframe>& keys, const std::vector<Keyframe>& added) {
  // Equal times do not count as extending. For keys ending at 4, added [5, 6] extends the stream;
  // [4, 6] and [5, 5] do not. An empty list on either side passes the first test.
  if (!keys.empty() && !added.empty() && CompareMoments(keys.back().time, added.front().time) >= 0) return false;
  for (size_t i = 1; i < added.size(); ++i)
    if (CompareMoments(added[i - 1].time, added[i].time) >= 0) return false;
  return true;
}

// Puts `added` (in the order they were added) onto `keys` (in time order) in
// one pass, as adding them one by one would: at a moment that already has a
// keyframe only the value changes, and of several added at one moment the
// last one's value stays.
void MergeKeyframes(std::vector<Keyframe>& keys, std::vector<Keyframe> added) {
  // Fast path: appending keeps time order and cannot meet an existing moment, so no merge is
  // needed.
  if (ExtendsStream(keys, added)) {
    if (keys.empty()) {
      keys = std::move(added);
    } else {
      keys.reserve(keys.size() + added.size());
      std::move(added.begin(), added.end(), std::back_inserter(keys));
    }
    return;
  }
  auto earlier = [](const Keyframe& a, const Keyframe& b) { return CompareMoments(a.time, b.time) < 0; };
  // A stable sort keeps keyframes at the same moment in the order they were added, which is what
  // lets the last one's value win below.
  std::stable_sort(added.begin(), added.end(), earlier);
  std::vector<Keyframe> merged;
  merged.reserve(keys.size() + added.size());
  size_t i = 0;
  // Trace: keys at 0, 2, 4 and added at 3, 2, 3' sort to 2, 3, 3'. For 2, keys 0 and 2 are copied
  // and the added value replaces key 2's. For 3, no earlier key remains, so 3 is pushed. For 3',
  // merged ends at 3, so its value replaces that one. Key 4 is appended after the loop, giving 0,
  // 2, 3, 4.
  for (auto& key : added) {
    while (i < keys.size() && earlier(keys[i], key)) merged.push_back(std::move(keys[i++]));
    // An existing key at the same moment is pushed first, so the check below overwrites its value
    // instead of adding a second keyframe at that moment.
    if (i < keys.size() && CompareMoments(keys[i].time, key.time) == 0) merged.push_back(std::move(keys[i++]));
    if (!merged.empty() && CompareMoments(merged.back().time, key.time) == 0)
      merged.back().value = std::move(key.value);
    else
      merged.push_back(std::move(key));
  }
  while (i < keys.size()) merged.push_back(std::move(keys[i++]));
  // Replaces the whole vector. Elements of `keys` were moved out one by one, so only `merged`
  // holds the result.
  keys = std::move(merged);
}

// Puts the batch's keyframes on its parameter, moving their values out of
// the batch, which is disposed of next. A keyframe that was never given a
// value takes the parameter's value at its time.
void CommitBatch(Host& host, KeyframeBatchObject& batch) {
  std::vector<Keyframe> keys;
  keys.reserve(batch.slots.size());
  for (auto& slot : batch.slots) {
    std::vector<double> value = std::move(slot.value);
    // Every value is taken before MergeKeyframes changes the stream, so an empty slot gets the
    // parameter's value as it stood before this batch.
    if (value.empty()) value = ParamStreamValue(host.ParamAt(*batch.instance, batch.paramIndex, slot.time));
    keys.push_back({slot.time, std::move(value)});
  }
  // The slots' values were moved out above; clearing the slots leaves the batch empty before it is
  // disposed of.
  batch.slots.clear();
  MergeKeyframes(ParamOf(*batch.instance, batch.paramIndex).keyframes, std::move(keys));
}

A_Err SV_CALLCONV EndAddKeyframes(A_Boolean addB, AEGP_AddKeyframesInfoH akH) noexcept {
  return Serve(kSite, "AEGP_EndAddKeyframes", [&](HostCall& call) -> A_Err {
    Host& host = call.host();
    KeyframeBatchObject* batch = BatchOf(akH, call.fn());
    const A_Err err = batch ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
    // Counted before CommitBatch empties the slots, so the trace shows how many keyframes the
    // batch held.
    const size_t count = batch ? batch->slots.size() : 0;
    if (batch) {
      // With addB false the batch's keyframes are dropped. Either way the handle is disposed of
      // and must not be used again.
      if (addB) CommitBatch(host, *batch);
      host.objects().Dispose(akH, kBatchHandle, call.fn());
    }
    return call.Done(err, {{"add", bool(addB)}, {"batch", HandleArg(akH)}, {"keyframes", count}});
  });
}

// Positional initialisation: the functions must stand in the same order as the fields of
// AEGP_KeyframeSuite4.
const AEGP_KeyframeSuite4 kTable = {GetStreamNumKFs, GetKeyframeTime, GetNewKeyframeValue, StartAddKeyframes,
                                    AddKeyframes,    SetAddKeyframe,  EndAddKeyframes};

} // namespace

// The table has static storage, so the pointer given to the registry stays valid for the life of
// the program.
void RegisterKeyframeSuite(SuiteRegistry& registry) { registry.Add(kSuite, kVersion, &kTable); }

} // namespace svhost
