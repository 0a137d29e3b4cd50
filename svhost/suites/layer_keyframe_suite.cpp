// "AEGP Keyframe Suite" 1: the keyframes of a layer's transform streams, read,
// changed and deleted by index in time order. Keyframe times are kept in
// layer time.
#include "aegp_common.h"
#include "suites.h"

namespace svhost {

namespace {

using nlohmann::json;

constexpr const char* kSuite = kAEGPKeyframeSuite;
constexpr int kVersion = kAEGPKeyframeSuiteVersion1;

void Trace(const char* fn, const json& args, A_Err err) {
  CurrentHost()->TraceCall("suite", kSuite, kVersion, fn, args, err);
}

// The stream and its keyframe at `index`; INVALID_INDEX past its keyframes.
A_Err KeyOf(AEGP_StreamRefH streamH, AEGP_KeyframeIndex index, const char* fn, Stream** stream, Layer** layer,
            AEGP_LayerStream* which) {
  *stream = LayerStreamOf(*CurrentHost(), streamH, fn, layer, which);
  if (!*stream) return PF_Err_BAD_CALLBACK_PARAM;
  return index >= 0 && size_t(index) < (*stream)->keyframes.size() ? PF_Err_NONE : PF_Err_INVALID_INDEX;
}

A_Err GetStreamNumKFs(AEGP_StreamRefH streamH, A_long* num_kfsPL) {
  Stream* stream = LayerStreamOf(*CurrentHost(), streamH, "AEGP_GetStreamNumKFs");
  const A_Err err = stream && num_kfsPL ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
  if (!err) *num_kfsPL = A_long(stream->keyframes.size());
  Trace("AEGP_GetStreamNumKFs", {{"stream", HandleArg(streamH)}, {"count", err ? 0 : *num_kfsPL}}, err);
  return err;
}

A_Err GetKeyframeTime(AEGP_StreamRefH streamH, AEGP_KeyframeIndex index, AEGP_LTimeMode time_mode, A_Time* timePT) {
  Stream* stream = nullptr;
  Layer* layer = nullptr;
  A_Err err = KeyOf(streamH, index, "AEGP_GetKeyframeTime", &stream, &layer, nullptr);
  if (!err && (!timePT || (time_mode != AEGP_LTimeMode_LayerTime && time_mode != AEGP_LTimeMode_CompTime)))
    err = PF_Err_BAD_CALLBACK_PARAM;
  if (!err) {
    const A_Time key = stream->keyframes[size_t(index)].time;
    *timePT = time_mode == AEGP_LTimeMode_CompTime ? LayerToCompTime(*layer, key) : key;
  }
  Trace("AEGP_GetKeyframeTime",
        {{"stream", HandleArg(streamH)}, {"index", index}, {"timeMode", time_mode},
         {"time", err ? json(nullptr) : TimeArg(*timePT)}},
        err);
  return err;
}

A_Err GetNewKeyframeValue(AEGP_PluginID plugin_id, AEGP_StreamRefH streamH, AEGP_KeyframeIndex index,
                          AEGP_StreamValue2* valueP) {
  Stream* stream = nullptr;
  Layer* layer = nullptr;
  AEGP_LayerStream which = 0;
  A_Err err = KeyOf(streamH, index, "AEGP_GetNewKeyframeValue", &stream, &layer, &which);
  if (!err && !valueP) err = PF_Err_BAD_CALLBACK_PARAM;
  if (!err) {
    valueP->streamH = streamH;
    ToTransformVal(which, stream->keyframes[size_t(index)].value, &valueP->val);
  }
  Trace("AEGP_GetNewKeyframeValue",
        {{"pluginId", plugin_id}, {"stream", HandleArg(streamH)}, {"index", index},
         {"value", err ? json(nullptr) : json(stream->keyframes[size_t(index)].value)}},
        err);
  return err;
}

A_Err SetKeyframeValue(AEGP_StreamRefH streamH, AEGP_KeyframeIndex index, const AEGP_StreamValue2* valueP) {
  Stream* stream = nullptr;
  Layer* layer = nullptr;
  AEGP_LayerStream which = 0;
  A_Err err = KeyOf(streamH, index, "AEGP_SetKeyframeValue", &stream, &layer, &which);
  if (!err && !valueP) err = PF_Err_BAD_CALLBACK_PARAM;
  if (!err) stream->keyframes[size_t(index)].value = FromTransformVal(which, valueP->val);
  Trace("AEGP_SetKeyframeValue",
        {{"stream", HandleArg(streamH)}, {"index", index},
         {"value", err ? json(nullptr) : json(stream->keyframes[size_t(index)].value)}},
        err);
  return err;
}

// The stream keeps the value it has at the deleted keyframe's time when its
// last keyframe goes.
A_Err DeleteKeyframe(AEGP_StreamRefH streamH, AEGP_KeyframeIndex index) {
  Stream* stream = nullptr;
  Layer* layer = nullptr;
  const A_Err err = KeyOf(streamH, index, "AEGP_DeleteKeyframe", &stream, &layer, nullptr);
  if (!err) {
    if (stream->keyframes.size() == 1) stream->value = stream->keyframes.front().value;
    stream->keyframes.erase(stream->keyframes.begin() + index);
  }
  Trace("AEGP_DeleteKeyframe", {{"stream", HandleArg(streamH)}, {"index", index}}, err);
  return err;
}

const AEGP_KeyframeSuite1 kTable = {GetStreamNumKFs, GetKeyframeTime, GetNewKeyframeValue, SetKeyframeValue,
                                    DeleteKeyframe};

} // namespace

void RegisterLayerKeyframeSuite(SuiteRegistry& registry) { registry.Add(kSuite, kVersion, &kTable); }

} // namespace svhost
