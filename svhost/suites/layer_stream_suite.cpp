// "AEGP Stream Suite" 4: a layer's transform streams as handles the caller
// disposes of, their values at a time, their static values and expressions.
// "Before expressions" and after are the same value here: the stream's
// keyframed or static value (expressions are stored, not evaluated by these
// calls).
#include <cstring>

#include "aegp_common.h"
#include "suites.h"

namespace svhost {

namespace {

using nlohmann::json;

constexpr const char* kSuite = kAEGPStreamSuite;
constexpr int kVersion = kAEGPStreamSuiteVersion4;

void Trace(const char* fn, const json& args, A_Err err) {
  CurrentHost()->TraceCall("suite", kSuite, kVersion, fn, args, err);
}

json IdArg(const Layer* layer) { return layer ? json(layer->id) : json(nullptr); }

// The stream's value at `time` (in `mode`), as numbers.
A_Err ValueAt(const Layer& layer, const Stream& stream, AEGP_LTimeMode mode, const A_Time* timePT,
              std::vector<double>* value) {
  A_Time layer_time{};
  if (!timePT || !timePT->scale || !ToLayerTime(layer, mode, *timePT, &layer_time)) return PF_Err_BAD_CALLBACK_PARAM;
  *value = stream.ValueAt(TimeToSeconds(layer_time));
  return PF_Err_NONE;
}

A_Err GetNewLayerStream(AEGP_PluginID plugin_id, AEGP_LayerH layerH, AEGP_LayerStream which,
                        AEGP_StreamRefH* streamPH) {
  Host& host = *CurrentHost();
  Layer* layer = LayerOf(host, layerH, "AEGP_GetNewLayerStream");
  A_Err err = layer && streamPH ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
  const char* name = TransformStreamName(which);
  if (!err && (!name || !layer->transform.count(name))) err = PF_Err_BAD_CALLBACK_PARAM;
  AEGP_StreamRefH handle = nullptr;
  if (!err) {
    auto object = std::make_unique<LayerStreamObject>();
    object->layer = layer;
    object->which = which;
    handle = NewHostObject<AEGP_StreamRefH>(host, std::move(object), kLayerStreamHandle);
  }
  if (streamPH) *streamPH = handle;
  Trace("AEGP_GetNewLayerStream",
        {{"pluginId", plugin_id}, {"layer", IdArg(layer)}, {"stream", name ? json(name) : json(which)},
         {"handle", HandleArg(handle)}},
        err);
  return err;
}

// Disposes of a layer stream, or of an effect parameter's stream handed here.
A_Err DisposeStream(AEGP_StreamRefH streamH) {
  Host& host = *CurrentHost();
  const char* kind = host.objects().KindOf(streamH);
  const bool ok = host.objects().Dispose(streamH, kind && !std::strcmp(kind, kStreamHandle) ? kStreamHandle
                                                                                           : kLayerStreamHandle,
                                         "AEGP_DisposeStream");
  const A_Err err = ok ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
  Trace("AEGP_DisposeStream", {{"stream", HandleArg(streamH)}}, err);
  return err;
}

A_Err GetNewStreamValue(AEGP_PluginID plugin_id, AEGP_StreamRefH streamH, AEGP_LTimeMode time_mode,
                        const A_Time* timePT, A_Boolean pre_expressionB, AEGP_StreamValue2* valueP) {
  Layer* layer = nullptr;
  AEGP_LayerStream which = 0;
  Stream* stream = LayerStreamOf(*CurrentHost(), streamH, "AEGP_GetNewStreamValue", &layer, &which);
  A_Err err = stream && valueP ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
  std::vector<double> value;
  if (!err) err = ValueAt(*layer, *stream, time_mode, timePT, &value);
  if (!err) {
    valueP->streamH = streamH;
    ToTransformVal(which, value, &valueP->val);
  }
  Trace("AEGP_GetNewStreamValue",
        {{"pluginId", plugin_id}, {"stream", HandleArg(streamH)}, {"timeMode", time_mode},
         {"time", timePT ? TimeArg(*timePT) : json(nullptr)}, {"preExpression", bool(pre_expressionB)},
         {"value", err ? json(nullptr) : json(value)}},
        err);
  return err;
}

// Values of transform streams hold numbers only: nothing to free.
A_Err DisposeStreamValue(AEGP_StreamValue2* valueP) {
  const A_Err err = valueP ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
  Trace("AEGP_DisposeStreamValue", {{"stream", HandleArg(valueP ? valueP->streamH : nullptr)}}, err);
  return err;
}

// A keyframed stream has no static value to set: that is refused.
A_Err SetStreamValue(AEGP_PluginID plugin_id, AEGP_StreamRefH streamH, AEGP_StreamValue2* valueP) {
  Host& host = *CurrentHost();
  AEGP_LayerStream which = 0;
  Stream* stream = LayerStreamOf(host, streamH, "AEGP_SetStreamValue", nullptr, &which);
  A_Err err = stream && valueP ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
  if (!err && !stream->keyframes.empty()) {
    host.Warn("AEGP_SetStreamValue: the stream has keyframes; set a keyframe's value instead");
    err = PF_Err_BAD_CALLBACK_PARAM;
  }
  if (!err) stream->value = FromTransformVal(which, valueP->val);
  Trace("AEGP_SetStreamValue",
        {{"pluginId", plugin_id}, {"stream", HandleArg(streamH)},
         {"value", err ? json(nullptr) : json(stream->value)}},
        err);
  return err;
}

A_Err GetLayerStreamValue(AEGP_LayerH layerH, AEGP_LayerStream which, AEGP_LTimeMode time_mode, const A_Time* timePT,
                          A_Boolean pre_expressionB, AEGP_StreamVal2* valP, void* /*stream_typeP0*/) {
  Layer* layer = LayerOf(*CurrentHost(), layerH, "AEGP_GetLayerStreamValue");
  const char* name = TransformStreamName(which);
  A_Err err = layer && valP && name && layer->transform.count(name) ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
  std::vector<double> value;
  if (!err) err = ValueAt(*layer, layer->transform.at(name), time_mode, timePT, &value);
  if (!err) ToTransformVal(which, value, valP);
  Trace("AEGP_GetLayerStreamValue",
        {{"layer", IdArg(layer)}, {"stream", name ? json(name) : json(which)}, {"timeMode", time_mode},
         {"time", timePT ? TimeArg(*timePT) : json(nullptr)}, {"preExpression", bool(pre_expressionB)},
         {"value", err ? json(nullptr) : json(value)}},
        err);
  return err;
}

// The text is kept as the effect gave it, in the host's code page.
A_Err SetExpression(AEGP_PluginID plugin_id, AEGP_StreamRefH streamH, const A_char* expressionP) {
  Stream* stream = LayerStreamOf(*CurrentHost(), streamH, "AEGP_SetExpression");
  const A_Err err = stream && expressionP ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
  if (!err) stream->expression = std::string(expressionP);
  Trace("AEGP_SetExpression",
        {{"pluginId", plugin_id}, {"stream", HandleArg(streamH)},
         {"bytes", expressionP ? json(std::strlen(expressionP)) : json(nullptr)}},
        err);
  return err;
}

const AEGP_StreamSuite4 kTable = {GetNewLayerStream,   DisposeStream,       GetNewStreamValue, DisposeStreamValue,
                                  SetStreamValue,      GetLayerStreamValue, SetExpression};

} // namespace

void RegisterLayerStreamSuite(SuiteRegistry& registry) { registry.Add(kSuite, kVersion, &kTable); }

} // namespace svhost
