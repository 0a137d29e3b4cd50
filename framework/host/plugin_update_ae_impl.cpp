/*
 * Implements the parameter updater with two paths. The value setters forward to a ParamWriter
 * built over the host's in_data and parameter array. The look setters copy the parameter's record
 * into scratch, edit it and pass it to PF_UpdateParamUI. The Param Utils suite is acquired in the
 * constructor and released in the destructor only when it was obtained. Without the suite, look
 * changes return PF_Err_BAD_CALLBACK_PARAM, while value writes still go through the writer.
 */
#include "plugin_update_ae_impl.h"

#include "plugin_host_ae_impl.h"
#include "suite_acquire.h"
#include "value_conversions.h"

#include <cstring>

namespace {

// The one bit SetParamFlagBit sets or clears; every other bit of the record's flags is kept.
constexpr PF_ParamFlags kFlagBit = 0x20;

// Replaces ui_flags whole, so enabling clears every UI flag, not just PF_PUI_DISABLED.
void EnableIn(PF_ParamDef& record, bool enabled) { record.ui_flags = enabled ? 0 : PF_PUI_DISABLED; }

// Names longer than the record's field are cut to PF_MAX_EFFECT_PARAM_NAME_LEN.
void NameIn(PF_ParamDef& record, const char* name) {
  // strncpy leaves the field unterminated when the name fills the count, so the last byte is
  // forced to '\0' on the next line.
  std::strncpy(record.name, name, sizeof(record.name) - 1);
  record.name[sizeof(record.name) - 1] = '\0';
}

} // namespace

PluginUpdate_AE_Impl::PluginUpdate_AE_Impl(PluginHost_AE_Impl* host) : host(host), writer(host->inData, host->params) {
  std::memset(&scratch, 0, sizeof(scratch));
  const void* suite = nullptr;
  // paramUtils stays null unless a suite comes back; IsAvailable, UpdateUI and the destructor all
  // test it.
  AcquireSuiteOnce(host->inData, host->outData, kPFParamUtilsSuite, kPFParamUtilsSuiteVersion2,
                   "Failed to acquire suite.", &suite);
  paramUtils = static_cast<const PF_ParamUtilsSuite2*>(suite);
}

PluginUpdate_AE_Impl::~PluginUpdate_AE_Impl() {
  // Releases only what the constructor acquired.
  if (paramUtils) {
    ReleaseSuiteOnce(host->inData, host->outData, kPFParamUtilsSuite, kPFParamUtilsSuiteVersion2,
                     "Failed to release suite.");
  }
}

bool PluginUpdate_AE_Impl::IsAvailable() { return paramUtils != nullptr; }

// ---------------------------------------------------------------- values

void PluginUpdate_AE_Impl::SetSliderValue(int32_t index, int32_t kind, double value) {
  // The flag is true for kind <= 0, the case the interface gives as writing the 16.16 value; kind
  // 1 writes the floating value.
  writer.WriteFloat(index, value, kind <= 0);
}

// These setters ignore their second argument.
void PluginUpdate_AE_Impl::SetFixedValue(int32_t index, int32_t, double value) { writer.WriteFixed(index, value); }
void PluginUpdate_AE_Impl::SetIntValue(int32_t index, int32_t, int32_t value) { writer.WriteInt(index, value); }
void PluginUpdate_AE_Impl::SetByteValue(int32_t index, int32_t, uint8_t value) { writer.WriteByte(index, value); }

void PluginUpdate_AE_Impl::SetIntValueChecked(int32_t index, int32_t, int32_t value) {
  writer.WriteIntChecked(index, value);
}

void PluginUpdate_AE_Impl::SetPointValue(int32_t index, int32_t, double x, double y) { writer.WritePoint(index, x, y); }

void PluginUpdate_AE_Impl::SetColorValue(int32_t index, int32_t, double red, double green, double blue) {
  // Each channel goes through UnitToByte before the write.
  writer.WriteColor(index, 0, UnitToByte(red), UnitToByte(green), UnitToByte(blue));
}

// ---------------------------------------------------------------- look in the effect panel

template <typename Edit>
PF_Err PluginUpdate_AE_Impl::UpdateUI(int32_t index, Edit edit) {
  if (!paramUtils) return PF_Err_BAD_CALLBACK_PARAM;
  std::memset(&scratch, 0, sizeof(scratch));
  // The edit works on a copy in scratch; the host's params[index] is never changed here. index
  // must be a valid parameter index, since it is not checked.
  scratch = *host->params[index];
  edit(scratch);
  // The host's error is returned as it stands.
  return paramUtils->PF_UpdateParamUI(host->inData->effect_ref, index, &scratch);
}

PF_Err PluginUpdate_AE_Impl::SetEnabled(int32_t index, int32_t, bool enabled) {
  return UpdateUI(index, [enabled](PF_ParamDef& r) { EnableIn(r, enabled); });
}

PF_Err PluginUpdate_AE_Impl::SetParamFlagBit(int32_t index, int32_t, bool on) {
  return UpdateUI(index, [on](PF_ParamDef& r) { r.flags = on ? (r.flags | kFlagBit) : (r.flags & ~kFlagBit); });
}

PF_Err PluginUpdate_AE_Impl::SetName(int32_t index, int32_t, const char* name) {
  return UpdateUI(index, [name](PF_ParamDef& r) { NameIn(r, name); });
}

PF_Err PluginUpdate_AE_Impl::SetNameAndEnabled(int32_t index, int32_t, const char* name, bool enabled) {
  // Both edits land in one record, so one PF_UpdateParamUI call does the work of the base
  // version's two.
  return UpdateUI(index, [name, enabled](PF_ParamDef& r) {
    EnableIn(r, enabled);
    NameIn(r, name);
  });
}
