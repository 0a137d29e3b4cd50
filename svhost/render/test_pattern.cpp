/*
 * Builds test-card pixels and converts a layer time to a source frame, using exact integer
 * arithmetic.
 */
#include "test_pattern.h"

namespace svhost {

namespace {

A_u_char Low8(int64_t v) { return A_u_char(((v % 256) + 256) % 256); }

// Floors instead of truncating: -7 / 2 truncates to -3, then drops to -4.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0); }

} // namespace

PF_Pixel TestPatternPixel(A_long x, A_long y, int64_t frame) { return PF_Pixel{255, Low8(x), Low8(y), Low8(frame)}; }

int64_t SourceFrameAt(const A_Time& layer_time, const FrameRate& rate) {
  if (layer_time.scale == 0) return 0;
  return FloorDiv(int64_t(layer_time.value) * rate.num, int64_t(layer_time.scale) * int64_t(rate.den));
}

} // namespace svhost
