// The util callbacks that work on images and colours.
#pragma once

#include "pf_effect.h"

namespace svhost {

// Puts fill, copy and the colour callbacks into a util table.
void InstallImageCallbacks(PF_UtilCallbacks& utils);

// HLS to RGB as the host computes it (hue in degrees, lightness and
// saturation as fractions, each a PF_Fixed / 65536): the standard HLS model,
// each component floor((c + m) * 255 + 0.5) clamped to 0..255.
void HlsToRgb(double hue, double lightness, double saturation, PF_Pixel* rgb);

} // namespace svhost
