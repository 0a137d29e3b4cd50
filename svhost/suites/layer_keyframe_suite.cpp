// "AEGP Keyframe Suite" 1: the keyframes of a layer's transform streams, read,
// changed and deleted by index in time order. Keyframe times are kept in
// layer time.
#include "aegp_common.h"
#include "suites.h"
#include "host/host_call.h"

namespace svhost {

namespace {

using nlohmann::json;

// Same suite name as the effect keyframe suite, registered under version 1, whose handles are
// layer transform streams.
constexpr const char* kSuite = kAEGPKeyframeSuite;
constexpr int kVersion = kAEGPKeyframeSuiteVersion1;

constexpr CallSite kSite = SuiteSite(kSuite, kVersion);

// The stream and its keyframe at `index`; INVALID_INDEX past its keyframes.
A_Err KeyOf(const HostCall& call, AEGP_StreamRefH streamH, AEGP_KeyframeIndex index, Stream** stream, Layer** layer,
            AEGP_LayerStream* which) {
  *stream = LayerStreamOf(call, streamH, layer, which);
  // The out-pointers are filled before this check, so on a bad handle *stream is null and the
  // index is never looked at.
  if (!*stream) return PF_Err_BAD_CALLBACK_PARAM;
  // Indexes are 0-based in time order; -1, or a value at or past the count, gives INVALID_INDEX.
  return index >= 0 && size_t(index) < (*stream)->keyframes.size() ? PF_Err_NONE : PF_Err_INVALID_INDEX;
}

A_Err SV_CALLCONV GetStreamNumKFs(AEGP_StreamRefH streamH, A_long* num_kfsPL) noexcept {
  return Serve(kSite, "AEGP_GetStreamNumKFs", [&](HostCall& call) -> A_Err {
    Stream* stream = LayerStreamOf(call, streamH);
    const A_Err err = stream && num_kfsPL ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
    if (!err) *num_kfsPL = A_long(stream->keyframes.size());
    // The out-pointer is written only on success, so the trace reports a count of 0 on error.
    return call.Done(err, {{"stream", HandleArg(streamH)}, {"count", err ? 0 : *num_kfsPL}});
  });
}

A_Err SV_CALLCONV GetKeyframeTime(AEGP_StreamRefH streamH, AEGP_KeyframeIndex index, AEGP_LTimeMode time_mode,
                                  A_Time* timePT) noexcept {
  return Serve(kSite, "AEGP_GetKeyframeTime", [&](HostCall& call) -> A_Err {
    Stream* stream = nullptr;
    Layer* layer = nullptr;
    // Callers pass null for `which` when they do not need the transform kind.
    A_Err err = KeyOf(call, streamH, index, &stream, &layer, nullptr);
    // The out-pointer and time mode are checked only after the index, so a bad index is reported
    // ahead of a missing out-pointer.
    if (!err && (!timePT || (time_mode != AEGP_LTimeMode_LayerTime && time_mode != AEGP_LTimeMode_CompTime)))
      err = PF_Err_BAD_CALLBACK_PARAM;
    if (!err) {
      // Stored times are layer times; comp time is reached through the layer that KeyOf returned.
      const A_Time key = stream->keyframes[size_t(index)].time;
      *timePT = time_mode == AEGP_LTimeMode_CompTime ? LayerToCompTime(*layer, key) : key;
    }
    return call.Done(err, {{"stream", HandleArg(streamH)},
                           {"index", index},
                           {"timeMode", time_mode},
                           {"time", err ? json(nullptr) : TimeArg(*timePT)}});
  });
}

A_Err SV_CALLCONV GetNewKeyframeValue(AEGP_PluginID plugin_id, AEGP_StreamRefH streamH, AEGP_KeyframeIndex index,
                                      AEGP_StreamValue2* valueP) noexcept {
  return Serve(kSite, "AEGP_GetNewKeyframeValue", [&](HostCall& call) -> A_Err {
    Stream* stream = nullptr;
    Layer* layer = nullptr;
    AEGP_LayerStream which = 0;
    A_Err err = KeyOf(call, streamH, index, &stream, &layer, &which);
    if (!err && !valueP) err = PF_Err_BAD_CALLBACK_PARAM;
    if (!err) {
      valueP->streamH = streamH;
      // `which` decides how the stored numbers are laid out in the value union, so the same
      // numbers are read according to the transform stream's kind.
      ToTransformVal(which, stream->keyframes[size_t(index)].value, &valueP->val);
    }
    return call.Done(err, {{"pluginId", plugin_id},
                           {"stream", HandleArg(streamH)},
                           {"index", index},
                           {"value", err ? json(nullptr) : json(stream->keyframes[size_t(index)].value)}});
  });
}

A_Err SV_CALLCONV SetKeyframeValue(AEGP_StreamRefH streamH, AEGP_KeyframeIndex index,
                                   const AEGP_StreamValue2* valueP) noexcept {
  return Serve(kSite, "AEGP_SetKeyframeValue", [&](HostCall& call) -> A_Err {
    Stream* stream = nullptr;
    Layer* layer = nullptr;
    AEGP_LayerStream which = 0;
    A_Err err = KeyOf(call, streamH, index, &stream, &layer, &which);
    if (!err && !valueP) err = PF_Err_BAD_CALLBACK_PARAM;
    // Only the value changes; the keyframe's time and its place in the order stay as they were.
    if (!err) stream->keyframes[size_t(index)].value = FromTransformVal(which, valueP->val);
    return call.Done(err, {{"stream", HandleArg(streamH)},
                           {"index", index},
                           {"value", err ? json(nullptr) : json(stream->keyframes[size_t(index)].value)}});
  });
}

// The stream keeps the value it has at the deleted keyframe's time when its
// last keyframe goes.
A_Err SV_CALLCONV DeleteKeyframe(AEGP_StreamRefH streamH, AEGP_KeyframeIndex index) noexcept {
  return Serve(kSite, "AEGP_DeleteKeyframe", [&](HostCall& call) -> A_Err {
    Stream* stream = nullptr;
    Layer* layer = nullptr;
    const A_Err err = KeyOf(call, streamH, index, &stream, &layer, nullptr);
    if (!err) {
      // This must happen before the erase: when one keyframe is left, its value becomes the static
      // value, so the stream keeps that value once it has no keyframes.
      if (stream->keyframes.size() == 1) stream->value = stream->keyframes.front().value;
      // Later keyframes move down one index, so a caller deleting several by index must allow for
      // the shift, for example by deleting from the highest index down.
      stream->keyframes.erase(stream->keyframes.begin() + index);
    }
    return call.Done(err, {{"stream", HandleArg(streamH)}, {"index", index}});
  });
}

// Positional initialisation: the order must match the fields of AEGP_KeyframeSuite1.
const AEGP_KeyframeSuite1 kTable = {GetStreamNumKFs, GetKeyframeTime, GetNewKeyframeValue, SetKeyframeValue,
                                    DeleteKeyframe};

} // namespace

void RegisterLayerKeyframeSuite(SuiteRegistry& registry) { registry.Add(kSuite, kVersion, &kTable); }

} // namespace svhost
