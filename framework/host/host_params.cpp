// PluginHost_AE_Impl: parameter readers and writers. The readers check the
// parameter out at the given time, convert its value and check it back in;
// a checkout the host refuses leaves the output untouched and its error is
// returned (nothing was checked out, so nothing is checked in).
#include "plugin_host_ae_impl.h"

#include "param_writer.h"

#include <cstring>

namespace {

PF_Err CheckoutAt(PF_InData* in, int32_t index, const PluginTime& time, PF_ParamDef* record) {
  std::memset(record, 0, sizeof(*record));
  return in->inter.checkout_param(in->effect_ref, index, time.time, time.timeStep, A_u_long(time.timeScale), record);
}

template <typename Read>
PF_Err ReadCheckedOut(PF_InData* in, int32_t index, const PluginTime* time, Read read) {
  PF_ParamDef record;
  const PF_Err err = CheckoutAt(in, index, *time, &record);
  if (err) return err;
  read(record.u);
  return in->inter.checkin_param(in->effect_ref, &record);
}

double FromFixed(PF_Fixed v) { return double(v) / 65536.0; }

} // namespace

// ---------------------------------------------------------------- readers

PF_Err PluginHost_AE_Impl::ReadFloatParam(int32_t index, int32_t, const PluginTime* time, double* value) {
  return ReadSliderParam(index, -1, time, value);
}

PF_Err PluginHost_AE_Impl::ReadSliderParam(int32_t index, int32_t mode, const PluginTime* time, double* value) {
  return ReadCheckedOut(inData, index, time,
                        [&](const PF_ParamDefUnion& u) { *value = mode < 0 ? u.fs_d.value : FromFixed(u.fd.value); });
}

PF_Err PluginHost_AE_Impl::ReadFixedParam(int32_t index, int32_t, const PluginTime* time, double* value) {
  return ReadCheckedOut(inData, index, time, [&](const PF_ParamDefUnion& u) { *value = FromFixed(u.fd.value); });
}

PF_Err PluginHost_AE_Impl::ReadIntParam(int32_t index, int32_t, const PluginTime* time, int32_t* value) {
  return ReadCheckedOut(inData, index, time, [&](const PF_ParamDefUnion& u) { *value = u.sd.value; });
}

PF_Err PluginHost_AE_Impl::ReadPopupParam(int32_t index, int32_t, const PluginTime* time, int32_t* value) {
  return ReadCheckedOut(inData, index, time, [&](const PF_ParamDefUnion& u) { *value = u.pd.value - 1; });
}

void PluginHost_AE_Impl::IsCheckboxOn(int32_t index, int32_t, const PluginTime*, bool* on) {
  *on = params && params[index]->u.bd.value != 0;
}

PF_Err PluginHost_AE_Impl::ReadPointParam(int32_t index, int32_t, const PluginTime* time, double* x, double* y) {
  return ReadCheckedOut(inData, index, time, [&](const PF_ParamDefUnion& u) {
    *x = FromFixed(u.td.x_value) / GetOutputWidth();
    *y = FromFixed(u.td.y_value) / GetOutputHeight();
  });
}

PF_Err PluginHost_AE_Impl::ReadColorParam(int32_t index, int32_t, const PluginTime* time, double* red, double* green,
                                          double* blue) {
  return ReadCheckedOut(inData, index, time, [&](const PF_ParamDefUnion& u) {
    *red = u.cd.value.red / 255.0;
    *green = u.cd.value.green / 255.0;
    *blue = u.cd.value.blue / 255.0;
  });
}

int32_t PluginHost_AE_Impl::ReadFloatColorParam(int32_t index, int32_t, double* red, double* green, double* blue,
                                                const PluginTime* time) {
  if (!colorParamSuite) return 1;
  PF_ParamDef checkedOut;
  // The command's own record is read only when no time is asked for: the
  // host checks the index of a checkout, and nothing is read past the
  // parameters for an index it refuses.
  const PF_ParamDef* record = &checkedOut;
  if (time) {
    const PF_Err err = CheckoutAt(inData, index, *time, &checkedOut);
    if (err) return err;
  } else {
    record = params ? params[index] : nullptr;
  }
  PF_PixelFloat color{};
  const PF_Err err = colorParamSuite->PF_GetFloatingPointColorFromColorDef(inData->effect_ref, record, &color);
  if (time) inData->inter.checkin_param(inData->effect_ref, &checkedOut);
  if (err) return 1;
  *red = double(color.red * 255.0f);
  *green = double(color.green * 255.0f);
  *blue = double(color.blue * 255.0f);
  return 0;
}

// ---------------------------------------------------------------- writers

void PluginHost_AE_Impl::SetFloatParam(int32_t index, int32_t, const double* value) {
  ParamWriter(inData, params).WriteFloat(index, *value, false);
}

void PluginHost_AE_Impl::SetPointParam(int32_t index, int32_t, double x, double y) {
  ParamWriter(inData, params).WritePoint(index, x * GetOutputWidth(), y * GetOutputHeight());
}

void PluginHost_AE_Impl::SetFixedParam(int32_t index, int32_t, const double* value) {
  ParamWriter(inData, params).WriteFixed(index, *value);
}
