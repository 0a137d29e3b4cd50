// The one streaming pass that turns a whole source into 16-bit (or 24-bit)
// stereo at a requested rate.
#pragma once

#include <cstdint>

namespace svhost {

class CacheFile;
class SndfileReader;

// Number of frames a source of `frames` frames at `source_rate` has at
// `rate`: frames × rate / source_rate, rounded to nearest (halves up).
int64_t FramesAtRate(int64_t frames, int source_rate, int rate);

// Decodes `source_frames` frames of `reader` from its first frame, resamples
// them to `rate` when its own rate differs, converts to the cache's sample
// width (16 bits, or 24 in a wide cache) and appends
// FramesAtRate(source_frames, source rate, rate) frames to `cache`, fewer
// when the decoder ends early: a damaged header may claim days of frames that
// the data does not hold, and the cache gives them as silence without their
// being written to disk. Memory is a few blocks whatever the length. The
// resampler (soxr, high quality, one thread) always sees the same stream in
// the same blocks, so every frame has one value, however it is later read.
void DecodeToCache(SndfileReader& reader, int64_t source_frames, int rate, CacheFile& cache);

} // namespace svhost
