// The picture of a pattern item: a test card in which every pixel tells
// where it is and when it was drawn, so that moved, scaled, interleaved or
// retimed copies of it can be checked pixel by pixel.
#pragma once

#include <cstdint>

#include "pf_effect.h"
#include "project/time.h"

namespace svhost {

// Pixel (x, y) of the card at source frame `frame`: opaque, red = x mod 256,
// green = y mod 256 (so corners, edges, and odd and even rows all differ),
// blue = frame mod 256.
PF_Pixel TestPatternPixel(A_long x, A_long y, int64_t frame);

// The frame of a source at a layer time, counted at the composition's rate:
// floor(time in seconds x rate), exactly.
int64_t SourceFrameAt(const A_Time& layer_time, const FrameRate& rate);

} // namespace svhost
