// The util callbacks that work on images and colours.
#pragma once

#include "pf_effect.h"

namespace svhost {

// Puts the image callbacks into a util table: fill, copy and the colour
// callbacks (image_ops.cpp), new_world, dispose_world and the pixel-data
// getters (world_callbacks.cpp), transfer_rect and transform_world
// (compositing_callbacks.cpp).
void InstallImageCallbacks(PF_UtilCallbacks& utils);
void InstallWorldCallbacks(PF_UtilCallbacks& utils);
void InstallCompositingCallbacks(PF_UtilCallbacks& utils);

// HLS to RGB as the host computes it (hue in degrees, lightness and
// saturation as fractions, each a PF_Fixed / 65536): the standard HLS model,
// each component floor((c + m) * 255 + 0.5) clamped to 0..255.
void HlsToRgb(double hue, double lightness, double saturation, PF_Pixel* rgb);

} // namespace svhost
