// PluginUpdate_API: changes parameters while a command runs, either the
// value in the current parameter array (marked as changed so the host takes
// it over) or the parameter's look in the effect panel.
#pragma once

#include "pf_effect.h"

#include <cstdint>

class PluginUpdate_API {
 public:
  virtual bool IsAvailable() = 0;
  // kind > 0 writes the floating value, kind <= 0 the 16.16 value.
  virtual void SetSliderValue(int32_t index, int32_t kind, double value) = 0;
  virtual void SetFixedValue(int32_t index, int32_t ignored, double value) = 0;
  virtual void SetIntValue(int32_t index, int32_t ignored, int32_t value) = 0;
  virtual void SetByteValue(int32_t index, int32_t ignored, uint8_t value) = 0;
  virtual void SetIntValueChecked(int32_t index, int32_t ignored, int32_t value) = 0;
  virtual void SetPointValue(int32_t index, int32_t ignored, double x, double y) = 0;
  virtual void SetColorValue(int32_t index, int32_t ignored, double red, double green, double blue) = 0;
  virtual PF_Err SetEnabled(int32_t index, int32_t ignored, bool enabled) = 0;
  virtual PF_Err SetParamFlagBit(int32_t index, int32_t ignored, bool on) = 0;
  virtual PF_Err SetName(int32_t index, int32_t ignored, const char* name) = 0;
  // SetName, then SetEnabled; returns the latter's result.
  virtual PF_Err SetNameAndEnabled(int32_t index, int32_t ignored, const char* name, bool enabled);
  virtual ~PluginUpdate_API() = default;
};
