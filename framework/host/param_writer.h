// ParamWriter: writes values into the command's current parameter array and
// marks each written parameter PF_ChangeFlag_CHANGED_VALUE so the host takes
// the value over. Writes into a missing array do nothing, except the int and
// byte writes, which need one.
#pragma once

#include "pf_effect.h"

#include <cstdint>

class ParamWriter {
 public:
  ParamWriter(const PF_InData* inData, PF_ParamDef** params) : inData_(inData), params_(params) {}

  // 16.16 when forceFixed is set or the host is 'KeyG', else the 64-bit
  // floating-slider value.
  void WriteFloat(int32_t index, double value, bool forceFixed);
  void WriteFixed(int32_t index, double value);
  void WriteInt(int32_t index, int32_t value);
  void WriteByte(int32_t index, uint8_t value);
  void WriteIntChecked(int32_t index, int32_t value);
  void WritePoint(int32_t index, double x, double y); // both in 16.16
  // Red, green and blue into bytes 1, 2, 3 of the colour; alpha is kept.
  void WriteColor(int32_t index, uint8_t alpha, uint8_t red, uint8_t green, uint8_t blue);

 private:
  PF_ParamDefUnion& Changed(int32_t index); // marks params[index] changed

  const PF_InData* inData_;
  PF_ParamDef** params_;
};
