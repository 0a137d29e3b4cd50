// "AEGP Stream Suite" 7: the streams of an effect's parameters, as handles
// that the caller disposes of, and their values at a time.
#include "aegp_common.h"
#include "stream_values.h"
#include "suites.h"
#include "host/host_call.h"

namespace svhost {

namespace {

using nlohmann::json;

constexpr const char* kSuite = kAEGPStreamSuite;
constexpr int kVersion = kAEGPStreamSuiteVersion7;
constexpr CallSite kSite = SuiteSite(kSuite, kVersion);

// Parameter streams are numbered as the parameters, the input layer first.
A_Err SV_CALLCONV GetEffectNumParamStreams(AEGP_EffectRefH effectH, A_long* num_paramsPL) noexcept {
  // The handle is looked up as kEffectHandle, so a handle of another kind or an unknown one yields
  // null and PF_Err_BAD_CALLBACK_PARAM. The count is params.size() of the instance.
  return Serve(kSite, "AEGP_GetEffectNumParamStreams", [&](HostCall& call) -> A_Err {
    auto* effect = call.Object<EffectRefObject>(effectH, kEffectHandle);
    A_Err err = effect && num_paramsPL ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
    if (!err) *num_paramsPL = A_long(effect->instance->params.size());
    return call.Done(err, {{"effect", HandleArg(effectH)}});
  });
}

// Valid indices are 0..params.size()-1: with three params, 0 to 2 pass and 3 gives
// PF_Err_INVALID_INDEX. On success a new StreamRefObject records the instance and index, tagged
// kStreamHandle. That is the kind looked up by DisposeStream, CanVaryOverTime and
// GetNewStreamValue.
A_Err SV_CALLCONV GetNewEffectStreamByIndex(AEGP_PluginID plugin_id, AEGP_EffectRefH effectH, PF_ParamIndex index,
                                            AEGP_StreamRefH* streamPH) noexcept {
  return Serve(kSite, "AEGP_GetNewEffectStreamByIndex", [&](HostCall& call) -> A_Err {
    Host& host = call.host();
    EffectInstance* effect = EffectOf(call, effectH);
    A_Err err = effect && streamPH ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
    if (!err && (index < 0 || size_t(index) >= effect->params.size())) err = PF_Err_INVALID_INDEX;
    AEGP_StreamRefH handle = nullptr;
    if (!err) {
      auto object = std::make_unique<StreamRefObject>();
      object->instance = effect;
      object->paramIndex = index;
      handle = NewHostObject<AEGP_StreamRefH>(host, std::move(object), kStreamHandle);
    }
    // On failure the caller receives null.
    if (streamPH) *streamPH = handle;
    return call.Done(
        err,
        {{"pluginId", plugin_id}, {"effect", HandleArg(effectH)}, {"index", index}, {"stream", HandleArg(handle)}});
  });
}

A_Err SV_CALLCONV DisposeStream(AEGP_StreamRefH streamH) noexcept {
  return Serve(kSite, "AEGP_DisposeStream", [&](HostCall& call) -> A_Err {
    // Dispose is told to expect kStreamHandle; any failure it reports becomes
    // PF_Err_BAD_CALLBACK_PARAM.
    const bool ok = call.host().objects().Dispose(streamH, kStreamHandle, call.fn());
    const A_Err err = ok ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
    return call.Done(err, {{"stream", HandleArg(streamH)}});
  });
}

A_Err SV_CALLCONV CanVaryOverTime(AEGP_StreamRefH streamH, A_Boolean* can_varyPB) noexcept {
  return Serve(kSite, "AEGP_CanVaryOverTime", [&](HostCall& call) -> A_Err {
    auto* stream = call.Object<StreamRefObject>(streamH, kStreamHandle);
    A_Err err = stream && can_varyPB ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
    if (!err) {
      // paramIndex is used without a new check, relying on the range check made when the stream
      // was created. The answer is true only for a type with a nonzero StreamDimension whose flags
      // lack PF_ParamFlag_CANNOT_TIME_VARY.
      const PF_ParamDef& def = stream->instance->params[size_t(stream->paramIndex)].def;
      *can_varyPB = StreamDimension(def.param_type) > 0 && !(def.flags & PF_ParamFlag_CANNOT_TIME_VARY);
    }
    return call.Done(err, {{"stream", HandleArg(streamH)}});
  });
}

A_Err SV_CALLCONV GetNewStreamValue(AEGP_PluginID plugin_id, AEGP_StreamRefH streamH, AEGP_LTimeMode time_mode,
                                    const A_Time* timePT, A_Boolean pre_expressionB,
                                    AEGP_StreamValue2* valueP) noexcept {
  return Serve(kSite, "AEGP_GetNewStreamValue", [&](HostCall& call) -> A_Err {
    Host& host = call.host();
    auto* stream = call.Object<StreamRefObject>(streamH, kStreamHandle);
    // timePT is read according to time_mode. If ToLayerTime refuses it, the call fails before any
    // parameter is read.
    A_Err err = stream && timePT && valueP ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
    A_Time layer_time{};
    if (!err && !ToLayerTime(*stream->instance->layer, time_mode, *timePT, &layer_time))
      err = PF_Err_BAD_CALLBACK_PARAM;
    json value = nullptr;
    if (!err) {
      // The parameter is taken at the converted layer time; pre_expressionB does not affect it and
      // is only logged.
      const PF_ParamDef def = host.ParamAt(*stream->instance, stream->paramIndex, layer_time);
      // A valid handle can still fail here, when its parameter type has no stream numbers.
      if (StreamDimension(def.param_type) == 0) {
        err = PF_Err_BAD_CALLBACK_PARAM;
      } else {
        // The stream handle is stored in the value so that DisposeStreamValue can log which stream
        // it came from.
        valueP->streamH = streamH;
        ToStreamVal(def.param_type, ParamStreamValue(def), &valueP->val);
        // ParamStreamValue is computed a second time, as JSON for the log.
        value = ParamStreamValue(def);
      }
    }
    return call.Done(err, {{"pluginId", plugin_id},
                           {"stream", HandleArg(streamH)},
                           {"timeMode", time_mode},
                           {"time", timePT ? TimeArg(*timePT) : json(nullptr)},
                           {"preExpression", bool(pre_expressionB)},
                           {"value", value}});
  });
}

// Values of the streams served here hold numbers only: nothing to free.
A_Err SV_CALLCONV DisposeStreamValue(AEGP_StreamValue2* valueP) noexcept {
  // Nothing is released; the only check is that valueP is non-null.
  return Serve(kSite, "AEGP_DisposeStreamValue", [&](HostCall& call) -> A_Err {
    const A_Err err = valueP ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
    return call.Done(err, {{"stream", HandleArg(valueP ? valueP->streamH : nullptr)}});
  });
}

// The entries must follow the field order of AEGP_StreamSuite7.
const AEGP_StreamSuite7 kTable = {GetEffectNumParamStreams, GetNewEffectStreamByIndex, DisposeStream,
                                  CanVaryOverTime,          GetNewStreamValue,         DisposeStreamValue};

} // namespace

void RegisterStreamSuite(SuiteRegistry& registry) { registry.Add(kSuite, kVersion, &kTable); }

} // namespace svhost
