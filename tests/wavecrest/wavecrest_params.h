// A hand-built Wavecrest parameter list for unit tests of code that reads
// parameters: every index has a zeroed PF_ParamDef, and the analysis and
// range parameters start at their declared defaults for a W x H layer.
#pragma once

#include <cmath>

#include "param_ids.h"
#include "pf_effect.h"

namespace svtest {

class WavecrestParams {
 public:
  explicit WavecrestParams(int W = 1920, int H = 1080) {
    for (int i = 0; i < wavecrest::kNumParams; ++i) list_[i] = &defs_[i];
    SetPopup(wavecrest::kChannel, wavecrest::kChannelMix);
    SetFixedRaw(wavecrest::kScale, 0x10000);
    SetFixedRaw(wavecrest::kQ, 0x199A);
    for (int zone : {wavecrest::kSubBase, wavecrest::kBase, wavecrest::kMid, wavecrest::kTreble})
      SetFixedRaw(zone, 0x10000);
    static const double kCornerPercent[3][4] = {{10, 30, 30, 65}, {35, 60, 50, 90}, {55, 60, 70, 90}};
    for (int r = 0; r < wavecrest::kRangeCount; ++r) {
      SetCheckbox(wavecrest::RangeParam(r, wavecrest::kRange1Active), r == 0);
      SetPopup(wavecrest::RangeParam(r, wavecrest::kRange1Type), wavecrest::kTypeAverage);
      const double* c = kCornerPercent[r];
      SetPoint(wavecrest::RangeParam(r, wavecrest::kRange1CornerA), c[0] * W / 100, c[1] * H / 100);
      SetPoint(wavecrest::RangeParam(r, wavecrest::kRange1CornerB), c[2] * W / 100, c[3] * H / 100);
    }
  }
  WavecrestParams(const WavecrestParams&) = delete;
  WavecrestParams& operator=(const WavecrestParams&) = delete;

  PF_ParamDef** List() { return list_; }

  void SetFixedRaw(int index, PF_Fixed value) { defs_[index].u.fd.value = value; }
  // Nearest 16.16 value, as the host stores a slider set to `value`.
  void SetFixed(int index, double value) { SetFixedRaw(index, static_cast<PF_Fixed>(std::lround(value * 65536.0))); }
  void SetPopup(int index, int value) { defs_[index].u.pd.value = value; }
  void SetCheckbox(int index, bool on) { defs_[index].u.bd.value = on ? 1 : 0; }
  void SetPoint(int index, double x, double y) {
    defs_[index].u.td.x_value = static_cast<PF_Fixed>(std::lround(x * 65536.0));
    defs_[index].u.td.y_value = static_cast<PF_Fixed>(std::lround(y * 65536.0));
  }

 private:
  PF_ParamDef defs_[wavecrest::kNumParams] = {};
  PF_ParamDef* list_[wavecrest::kNumParams] = {};
};

} // namespace svtest
