// Number conversions at the boundary with the host: 16.16 fixed point,
// colour bytes, opacities and the 16-bit cut of sizes.
#pragma once

#include "pf_effect.h"

#include <cstdint>

// x in 16.16, rounded half away from zero. Values outside the 16.16 range
// saturate to INT32_MAX / INT32_MIN; NaN gives 0.
PF_Fixed Fixed(double x);

// x truncated toward zero, saturating at the int32 range; NaN gives 0.
int32_t TruncToInt32(double x);

// A 0..1 component as a byte: c x 255 + 0.5 truncated, clamped to 0..255.
uint8_t UnitToByte(double c);

// Opacity o (taken in 0..1) as the host's 8-bit and 16-bit opacities:
// floor(o x 255 + 0.5) and floor(o x 32768 + 0.5).
uint8_t Opacity8(double o);
uint16_t Opacity16(double o);

// The low 16 bits of v, sign-extended.
inline A_long Low16(int32_t v) { return static_cast<int16_t>(static_cast<uint16_t>(v & 0xFFFF)); }
