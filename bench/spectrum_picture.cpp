// Time to draw one spectrum picture (bars, captions, grid, boxes, meters)
// into an already cleared frame of common sizes, at full resolution and at
// the previews' downsample 1/2 and 1/4 (width, height, step).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "picture/spectrum_picture.h"

namespace {

using namespace wavecrest;

void BM_DrawSpectrumPicture(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0));
  const int height = static_cast<int>(state.range(1));
  const int step = static_cast<int>(state.range(2)); // the preview's downsample 1/step
  const int heldWidth = (width + step - 1) / step, heldHeight = (height + step - 1) / step;
  std::vector<uint8_t> pixels(static_cast<size_t>(heldWidth) * heldHeight * 4);
  const RasterFrame frame = {pixels.data(), width, height, heldWidth * 4, step, step};

  PictureInput input = {};
  for (int band = 0; band < kBandCount; ++band) input.levels[band] = (band % 8 + 1) / 8.0;
  for (int r = 0; r < kRangeCount; ++r) {
    input.active[r] = true;
    input.ranges[r] = {r * 10, r * 10 + 8, 0.25, 0.75};
    input.measured[r] = 0.5;
    input.falloff[r] = kFalloffExponential;
    input.falloffTime[r] = 0.5;
  }
  input.timeStep = 1;
  input.timeScale = 30;
  PictureCallbacks callbacks;
  callbacks.barColor = [](PF_Fixed hue, PF_Fixed, PF_Fixed) {
    return PF_Pixel{0, static_cast<A_u_char>(hue >> 16), 128, 64};
  };
  callbacks.pow = [](double x, double y) { return std::pow(x, y); };
  SpectrumSequenceData meter = {-1, {0.0, 0.0, 0.0}, kApplyNormal, 0};

  A_long time = 0;
  for (auto _ : state) {
    input.currentTime = time++;
    DrawSpectrumPicture(frame, input, meter, callbacks);
    benchmark::DoNotOptimize(pixels.data());
  }
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_DrawSpectrumPicture)
    ->Args({960, 540, 1})
    ->Args({1920, 1080, 1})
    ->Args({3840, 2160, 1})
    ->Args({1920, 1080, 2})
    ->Args({1920, 1080, 4});

} // namespace

BENCHMARK_MAIN();
