// "AEGP Stream Suite" 7: the streams of an effect's parameters, as handles
// that the caller disposes of, and their values at a time.
#include "aegp_common.h"
#include "stream_values.h"
#include "suites.h"

namespace svhost {

namespace {

using nlohmann::json;

constexpr const char* kSuite = kAEGPStreamSuite;
constexpr int kVersion = kAEGPStreamSuiteVersion7;

void Trace(const char* fn, const json& args, A_Err err) {
  CurrentHost()->TraceCall("suite", kSuite, kVersion, fn, args, err);
}

// Parameter streams are numbered as the parameters, the input layer first.
A_Err GetEffectNumParamStreams(AEGP_EffectRefH effectH, A_long* num_paramsPL) {
  auto* effect = CurrentHost()->objects().Get<EffectRefObject>(effectH, kEffectHandle, "AEGP_GetEffectNumParamStreams");
  A_Err err = effect && num_paramsPL ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
  if (!err) *num_paramsPL = A_long(effect->instance->params.size());
  Trace("AEGP_GetEffectNumParamStreams", {{"effect", HandleArg(effectH)}}, err);
  return err;
}

A_Err GetNewEffectStreamByIndex(AEGP_PluginID plugin_id, AEGP_EffectRefH effectH, PF_ParamIndex index,
                                AEGP_StreamRefH* streamPH) {
  Host& host = *CurrentHost();
  EffectInstance* effect = EffectOf(host, effectH, "AEGP_GetNewEffectStreamByIndex");
  A_Err err = effect && streamPH ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
  if (!err && (index < 0 || size_t(index) >= effect->params.size())) err = PF_Err_INVALID_INDEX;
  AEGP_StreamRefH handle = nullptr;
  if (!err) {
    auto object = std::make_unique<StreamRefObject>();
    object->instance = effect;
    object->paramIndex = index;
    handle = NewHostObject<AEGP_StreamRefH>(host, std::move(object), kStreamHandle);
  }
  if (streamPH) *streamPH = handle;
  Trace("AEGP_GetNewEffectStreamByIndex",
        {{"pluginId", plugin_id}, {"effect", HandleArg(effectH)}, {"index", index}, {"stream", HandleArg(handle)}},
        err);
  return err;
}

A_Err DisposeStream(AEGP_StreamRefH streamH) {
  const bool ok = CurrentHost()->objects().Dispose(streamH, kStreamHandle, "AEGP_DisposeStream");
  const A_Err err = ok ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
  Trace("AEGP_DisposeStream", {{"stream", HandleArg(streamH)}}, err);
  return err;
}

A_Err CanVaryOverTime(AEGP_StreamRefH streamH, A_Boolean* can_varyPB) {
  auto* stream = CurrentHost()->objects().Get<StreamRefObject>(streamH, kStreamHandle, "AEGP_CanVaryOverTime");
  A_Err err = stream && can_varyPB ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
  if (!err) {
    const PF_ParamDef& def = stream->instance->params[size_t(stream->paramIndex)].def;
    *can_varyPB = StreamDimension(def.param_type) > 0 && !(def.flags & PF_ParamFlag_CANNOT_TIME_VARY);
  }
  Trace("AEGP_CanVaryOverTime", {{"stream", HandleArg(streamH)}}, err);
  return err;
}

A_Err GetNewStreamValue(AEGP_PluginID plugin_id, AEGP_StreamRefH streamH, AEGP_LTimeMode time_mode,
                        const A_Time* timePT, A_Boolean pre_expressionB, AEGP_StreamValue2* valueP) {
  Host& host = *CurrentHost();
  auto* stream = host.objects().Get<StreamRefObject>(streamH, kStreamHandle, "AEGP_GetNewStreamValue");
  A_Err err = stream && timePT && valueP ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
  A_Time layer_time{};
  if (!err && !ToLayerTime(*stream->instance->layer, time_mode, *timePT, &layer_time)) err = PF_Err_BAD_CALLBACK_PARAM;
  json value = nullptr;
  if (!err) {
    const PF_ParamDef def = host.ParamAt(*stream->instance, stream->paramIndex, layer_time);
    if (StreamDimension(def.param_type) == 0) {
      err = PF_Err_BAD_CALLBACK_PARAM;
    } else {
      valueP->streamH = streamH;
      ToStreamVal(def.param_type, ParamStreamValue(def), &valueP->val);
      value = ParamStreamValue(def);
    }
  }
  Trace("AEGP_GetNewStreamValue",
        {{"pluginId", plugin_id},
         {"stream", HandleArg(streamH)},
         {"timeMode", time_mode},
         {"time", timePT ? TimeArg(*timePT) : json(nullptr)},
         {"preExpression", bool(pre_expressionB)},
         {"value", value}},
        err);
  return err;
}

// Values of the streams served here hold numbers only: nothing to free.
A_Err DisposeStreamValue(AEGP_StreamValue2* valueP) {
  const A_Err err = valueP ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
  Trace("AEGP_DisposeStreamValue", {{"stream", HandleArg(valueP ? valueP->streamH : nullptr)}}, err);
  return err;
}

const AEGP_StreamSuite7 kTable = {GetEffectNumParamStreams, GetNewEffectStreamByIndex, DisposeStream,
                                  CanVaryOverTime,          GetNewStreamValue,         DisposeStreamValue};

} // namespace

void RegisterStreamSuite(SuiteRegistry& registry) { registry.Add(kSuite, kVersion, &kTable); }

} // namespace svhost
