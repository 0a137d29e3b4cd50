// "AEGP Stream Suite" 4: a layer's transform streams as handles the caller
// disposes of, their values at a time, their static values and expressions.
// "Before expressions" and after are the same value here: the stream's
// keyframed or static value (expressions are stored, not evaluated by these
// calls).
#include <cstring>

#include "aegp_common.h"
#include "suites.h"
#include "host/host_call.h"

namespace svhost {

namespace {

using nlohmann::json;

// kSite below traces every call under this suite name and version.
constexpr const char* kSuite = kAEGPStreamSuite;
constexpr int kVersion = kAEGPStreamSuiteVersion4;

constexpr CallSite kSite = SuiteSite(kSuite, kVersion);

// A null layer is traced as JSON null, so a failed lookup is still logged.
json IdArg(const Layer* layer) { return layer ? json(layer->id) : json(nullptr); }

// The stream's value at `time` (in `mode`), as numbers.
A_Err ValueAt(const Layer& layer, const Stream& stream, AEGP_LTimeMode mode, const A_Time* timePT,
              std::vector<double>* value) {
  A_Time layer_time{};
  // A missing time, a zero scale, and a time ToLayerTime cannot convert (for example under an
  // unknown mode) all give the same error. Otherwise the stream is sampled at the layer time in
  // seconds.
  if (!timePT || !timePT->scale || !ToLayerTime(layer, mode, *timePT, &layer_time)) return PF_Err_BAD_CALLBACK_PARAM;
  *value = stream.ValueAt(TimeToSeconds(layer_time));
  return PF_Err_NONE;
}

A_Err SV_CALLCONV GetNewLayerStream(AEGP_PluginID plugin_id, AEGP_LayerH layerH, AEGP_LayerStream which,
                                    AEGP_StreamRefH* streamPH) noexcept {
  return Serve(kSite, "AEGP_GetNewLayerStream", [&](HostCall& call) -> A_Err {
    Layer* layer = LayerOf(call, layerH);
    A_Err err = layer && streamPH ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
    // Null for a `which` that names no transform stream. The layer must also hold that stream in
    // its transform map.
    const char* name = TransformStreamName(which);
    if (!err && (!name || !layer->transform.count(name))) err = PF_Err_BAD_CALLBACK_PARAM;
    AEGP_StreamRefH handle = nullptr;
    if (!err) {
      // The handle object holds only the layer and the stream kind. The caller disposes of it with
      // DisposeStream.
      auto object = std::make_unique<LayerStreamObject>();
      object->layer = layer;
      object->which = which;
      handle = NewHostObject<AEGP_StreamRefH>(call.host(), std::move(object), kLayerStreamHandle);
    }
    // Written whenever the caller gave a pointer: null on failure.
    if (streamPH) *streamPH = handle;
    // The trace names the stream when its kind is known and otherwise shows the raw number.
    return call.Done(err, {{"pluginId", plugin_id},
                           {"layer", IdArg(layer)},
                           {"stream", name ? json(name) : json(which)},
                           {"handle", HandleArg(handle)}});
  });
}

// Disposes of a layer stream, or of an effect parameter's stream handed here.
A_Err SV_CALLCONV DisposeStream(AEGP_StreamRefH streamH) noexcept {
  return Serve(kSite, "AEGP_DisposeStream", [&](HostCall& call) -> A_Err {
    HostObjects& objects = call.host().objects();
    // KindOf tells which of the two handle kinds this is. Any kind other than kStreamHandle,
    // including a handle it does not know, is disposed of as a layer stream, and a failed Dispose
    // makes the call fail.
    const char* kind = objects.KindOf(streamH);
    const bool ok = objects.Dispose(
        streamH, kind && !std::strcmp(kind, kStreamHandle) ? kStreamHandle : kLayerStreamHandle, call.fn());
    const A_Err err = ok ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
    return call.Done(err, {{"stream", HandleArg(streamH)}});
  });
}

A_Err SV_CALLCONV GetNewStreamValue(AEGP_PluginID plugin_id, AEGP_StreamRefH streamH, AEGP_LTimeMode time_mode,
                                    const A_Time* timePT, A_Boolean pre_expressionB,
                                    AEGP_StreamValue2* valueP) noexcept {
  return Serve(kSite, "AEGP_GetNewStreamValue", [&](HostCall& call) -> A_Err {
    Layer* layer = nullptr;
    AEGP_LayerStream which = 0;
    // The lookup fills `layer` and `which`, which are used below for time conversion and for the
    // value's layout.
    Stream* stream = LayerStreamOf(call, streamH, &layer, &which);
    A_Err err = stream && valueP ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
    std::vector<double> value;
    // pre_expressionB does not change the result here; it is only traced.
    if (!err) err = ValueAt(*layer, *stream, time_mode, timePT, &value);
    if (!err) {
      valueP->streamH = streamH;
      // The value carries its stream handle, as values read from effect streams do.
      ToTransformVal(which, value, &valueP->val);
    }
    return call.Done(err, {{"pluginId", plugin_id},
                           {"stream", HandleArg(streamH)},
                           {"timeMode", time_mode},
                           {"time", timePT ? TimeArg(*timePT) : json(nullptr)},
                           {"preExpression", bool(pre_expressionB)},
                           {"value", err ? json(nullptr) : json(value)}});
  });
}

// Values of transform streams hold numbers only: nothing to free.
A_Err SV_CALLCONV DisposeStreamValue(AEGP_StreamValue2* valueP) noexcept {
  return Serve(kSite, "AEGP_DisposeStreamValue", [&](HostCall& call) -> A_Err {
    // Only a null pointer fails; nothing else is checked or freed.
    const A_Err err = valueP ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
    return call.Done(err, {{"stream", HandleArg(valueP ? valueP->streamH : nullptr)}});
  });
}

// A keyframed stream has no static value to set: that is refused.
A_Err SV_CALLCONV SetStreamValue(AEGP_PluginID plugin_id, AEGP_StreamRefH streamH, AEGP_StreamValue2* valueP) noexcept {
  return Serve(kSite, "AEGP_SetStreamValue", [&](HostCall& call) -> A_Err {
    AEGP_LayerStream which = 0;
    Stream* stream = LayerStreamOf(call, streamH, nullptr, &which);
    A_Err err = stream && valueP ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
    // A stream with any keyframe refuses a static value, and a warning points to keyframe values
    // instead.
    if (!err && !stream->keyframes.empty()) {
      call.host().Warn(std::string(call.fn()) + ": the stream has keyframes; set a keyframe's value instead");
      err = PF_Err_BAD_CALLBACK_PARAM;
    }
    // Only the static value is replaced; the trace shows it as stored after conversion.
    if (!err) stream->value = FromTransformVal(which, valueP->val);
    return call.Done(err, {{"pluginId", plugin_id},
                           {"stream", HandleArg(streamH)},
                           {"value", err ? json(nullptr) : json(stream->value)}});
  });
}

// Works like GetNewStreamValue, but takes a layer and stream kind instead of a handle and writes
// only the value. The stream-type out-parameter is ignored.
A_Err SV_CALLCONV GetLayerStreamValue(AEGP_LayerH layerH, AEGP_LayerStream which, AEGP_LTimeMode time_mode,
                                      const A_Time* timePT, A_Boolean pre_expressionB, AEGP_StreamVal2* valP,
                                      void* /*stream_typeP0*/) noexcept {
  return Serve(kSite, "AEGP_GetLayerStreamValue", [&](HostCall& call) -> A_Err {
    Layer* layer = LayerOf(call, layerH);
    const char* name = TransformStreamName(which);
    A_Err err = layer && valP && name && layer->transform.count(name) ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
    std::vector<double> value;
    // at() cannot throw here because count() was checked above.
    if (!err) err = ValueAt(*layer, layer->transform.at(name), time_mode, timePT, &value);
    if (!err) ToTransformVal(which, value, valP);
    return call.Done(err, {{"layer", IdArg(layer)},
                           {"stream", name ? json(name) : json(which)},
                           {"timeMode", time_mode},
                           {"time", timePT ? TimeArg(*timePT) : json(nullptr)},
                           {"preExpression", bool(pre_expressionB)},
                           {"value", err ? json(nullptr) : json(value)}});
  });
}

// The text is kept as the effect gave it, in the host's code page; a new
// text is evaluated afresh (an earlier text's failure no longer holds).
A_Err SV_CALLCONV SetExpression(AEGP_PluginID plugin_id, AEGP_StreamRefH streamH, const A_char* expressionP) noexcept {
  return Serve(kSite, "AEGP_SetExpression", [&](HostCall& call) -> A_Err {
    Stream* stream = LayerStreamOf(call, streamH);
    const A_Err err = stream && expressionP ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
    if (!err) {
      // The text is copied, so the caller's buffer need not outlive the call.
      stream->expression = std::string(expressionP);
      // Clearing the stored error makes the new text count as not yet evaluated.
      stream->expressionError.reset();
    }
    return call.Done(err, {{"pluginId", plugin_id},
                           {"stream", HandleArg(streamH)},
                           {"bytes", expressionP ? json(std::strlen(expressionP)) : json(nullptr)}});
  });
}

// Positional initialisation: the order must match the fields of AEGP_StreamSuite4.
const AEGP_StreamSuite4 kTable = {GetNewLayerStream, DisposeStream,       GetNewStreamValue, DisposeStreamValue,
                                  SetStreamValue,    GetLayerStreamValue, SetExpression};

} // namespace

void RegisterLayerStreamSuite(SuiteRegistry& registry) { registry.Add(kSuite, kVersion, &kTable); }

} // namespace svhost
