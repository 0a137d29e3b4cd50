// Reading Wavecrest's parameter values as the effect code uses them.
#pragma once

#include "pf_effect.h"

namespace wavecrest {

// A 16.16 fixed-point value as float64 (times 2^-16, exact).
inline double FixedToDouble(PF_Fixed value) { return static_cast<double>(value) * 0x1p-16; }

inline double FixedSliderValue(PF_ParamDef* const params[], int index) {
  return FixedToDouble(params[index]->u.fd.value);
}

inline int PopupValue(PF_ParamDef* const params[], int index) { return params[index]->u.pd.value; }

inline bool CheckboxValue(PF_ParamDef* const params[], int index) { return params[index]->u.bd.value != 0; }

} // namespace wavecrest
