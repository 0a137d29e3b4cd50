// PluginUpdate_AE_Impl: the parameter updater over a host object. Value
// writes go into the current parameter array through a ParamWriter; look
// changes go to the host through "PF Param Utils Suite" 2, one
// PF_UpdateParamUI call per operation. It must not outlive its host object.
#pragma once

#include "param_writer.h"
#include "pf_suites.h"
#include "plugin_update_api.h"

class PluginHost_AE_Impl;

class PluginUpdate_AE_Impl : public PluginUpdate_API {
 public:
  explicit PluginUpdate_AE_Impl(PluginHost_AE_Impl* host);
  ~PluginUpdate_AE_Impl() override;
  PluginUpdate_AE_Impl(const PluginUpdate_AE_Impl&) = delete;
  PluginUpdate_AE_Impl& operator=(const PluginUpdate_AE_Impl&) = delete;

  bool IsAvailable() override;
  void SetSliderValue(int32_t index, int32_t kind, double value) override;
  void SetFixedValue(int32_t index, int32_t ignored, double value) override;
  void SetIntValue(int32_t index, int32_t ignored, int32_t value) override;
  void SetByteValue(int32_t index, int32_t ignored, uint8_t value) override;
  void SetIntValueChecked(int32_t index, int32_t ignored, int32_t value) override;
  void SetPointValue(int32_t index, int32_t ignored, double x, double y) override;
  void SetColorValue(int32_t index, int32_t ignored, double red, double green, double blue) override;
  PF_Err SetEnabled(int32_t index, int32_t ignored, bool enabled) override;
  PF_Err SetParamFlagBit(int32_t index, int32_t ignored, bool on) override;
  PF_Err SetName(int32_t index, int32_t ignored, const char* name) override;
  PF_Err SetNameAndEnabled(int32_t index, int32_t ignored, const char* name, bool enabled) override;

  PluginHost_AE_Impl* host; // not owned
  ParamWriter writer;
  const PF_ParamUtilsSuite2* paramUtils = nullptr;
  PF_ParamDef scratch; // the record handed to the host's UI update

 private:
  // Copies params[index] into scratch, lets `edit` change it and hands it to
  // the host. Without the Param Utils suite nothing is touched and
  // PF_Err_BAD_CALLBACK_PARAM is returned.
  template <typename Edit>
  PF_Err UpdateUI(int32_t index, Edit edit);
};
