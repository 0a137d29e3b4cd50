#include "picture/render_spectrum.h"

#include "param_ids.h"
#include "picture/spectrum_picture.h"
#include "ranges/ranges.h"
#include "sequence_data.h"
#include "spectrum/analyze_spectrum.h"

namespace wavecrest {
namespace {

double FixedToDouble(PF_Fixed value) { return value * (1.0 / 65536.0); }

// The sampling step of a downsample factor num/den: den/num rounded, at
// least 1 (the host hands 1/1, 1/2, 1/4, ...).
int StepOf(const PF_RationalScale& scale) {
  if (scale.num <= 0) return 1;
  const A_u_long num = static_cast<A_u_long>(scale.num);
  if (scale.den <= num) return 1;
  return static_cast<int>((scale.den + num / 2) / num);
}

// The layer's length in full-resolution pixels for an output `outputLength`
// long at sampling step `step`: the layer's own length when the output is it
// reduced (ceil(layer / step) pixels), else the output's scaled back. A
// full-resolution output is its own length, so the full picture never
// depends on in_data's size.
A_long FullLength(A_long outputLength, A_long layerLength, int step) {
  if (step == 1) return outputLength;
  if ((layerLength + step - 1) / step == outputLength) return layerLength;
  return outputLength * step;
}

// The output as the full picture at the render's resolution: the picture's
// layout is in layer pixels, and a downsampled output holds every step-th
// pixel of it (the full render sampled).
RasterFrame FrameOf(PF_InData* in_data, PF_LayerDef* world) {
  RasterFrame frame{reinterpret_cast<uint8_t*>(world->data), world->width, world->height, world->rowbytes};
  frame.stepX = StepOf(in_data->downsample_x);
  frame.stepY = StepOf(in_data->downsample_y);
  frame.width = FullLength(world->width, in_data->width, frame.stepX);
  frame.height = FullLength(world->height, in_data->height, frame.stepY);
  return frame;
}

// Active, Falloff and Falloff Time of the three ranges.
void ReadRangeSettings(PF_ParamDef* params[], PictureInput& input) {
  for (int r = 0; r < kRangeCount; ++r) {
    input.active[r] = params[RangeParam(r, kRange1Active)]->u.bd.value != 0;
    input.falloff[r] = params[RangeParam(r, kRange1Falloff)]->u.pd.value;
    input.falloffTime[r] = FixedToDouble(params[RangeParam(r, kRange1FalloffTime)]->u.fd.value);
  }
}

PictureCallbacks HostCallbacks(PF_InData* in_data) {
  PictureCallbacks callbacks;
  callbacks.barColor = [in_data](PF_Fixed hue, PF_Fixed lightness, PF_Fixed saturation) {
    PF_HLS_Pixel hls = {hue, lightness, saturation};
    PF_Pixel rgb = {0, 0, 0, 0};
    in_data->utils->colorCB.HLStoRGB(in_data->effect_ref, hls, &rgb);
    return rgb;
  };
  callbacks.pow = [in_data](double x, double y) { return in_data->utils->ansi.pow(x, y); };
  return callbacks;
}

} // namespace

PF_Err RenderSpectrum(PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[], PF_LayerDef* output) {
  const RasterFrame frame = FrameOf(in_data, output);
  const A_long W = frame.width;
  const A_long H = frame.height;
  PictureInput input = {};
  ReadRangeSettings(params, input);

  SequenceDataLock<SpectrumSequenceData> lock(in_data);
  // Without a record (the host gave none) the meters are drawn from a fresh
  // one: the picture shows the measured values without falloff.
  SpectrumSequenceData fresh;
  SpectrumSequenceData* meter = lock.Get();
  if (meter == nullptr) {
    InitSequenceData(&fresh);
    meter = &fresh;
  }

  for (double& level : input.levels) level = 1.0; // every band requested
  PF_Err err = AnalyzeSpectrum(in_data, params, in_data->current_time, in_data->time_scale, input.levels);
  if (err != PF_Err_NONE) return err;

  const RangeValues measured = MeasureRanges(params, input.levels, W, H);
  for (int r = 0; r < kRangeCount; ++r) input.measured[r] = measured.value[r];

  err = in_data->utils->fill(in_data->effect_ref, nullptr, nullptr, output);
  if (err != PF_Err_NONE) return err;

  GetRangeGeometry(params, W, H, input.ranges);
  input.currentTime = in_data->current_time;
  input.timeStep = in_data->time_step;
  input.timeScale = in_data->time_scale;
  DrawSpectrumPicture(frame, input, *meter, HostCallbacks(in_data));
  return PF_Err_NONE;
}

} // namespace wavecrest
