/*
 * Every writer goes through Changed, which flags params[index] with PF_ChangeFlag_CHANGED_VALUE
 * and hands back its union, so each writer fills only the member for its type. Points, and floats
 * on 'KeyG' or when forced, are stored as 16.16 through Fixed.
 */
#include "param_writer.h"

#include "value_conversions.h"

PF_ParamDefUnion& ParamWriter::Changed(int32_t index) {
  PF_ParamDef* param = params_[index];
  param->uu.change_flags = PF_ChangeFlag_CHANGED_VALUE;
  return param->u;
}

void ParamWriter::WriteFloat(int32_t index, double value, bool forceFixed) {
  if (!params_) return;
  // With forceFixed false on any other host, 2.5 is stored as the double 2.5 in fs_d; on 'KeyG' it
  // becomes Fixed(2.5) in fd.
  if (forceFixed || inData_->appl_id == PF_FourCC("KeyG")) {
    Changed(index).fd.value = Fixed(value);
  } else {
    Changed(index).fs_d.value = value;
  }
}

void ParamWriter::WriteFixed(int32_t index, double value) {
  if (params_) Changed(index).fd.value = Fixed(value);
}

void ParamWriter::WriteInt(int32_t index, int32_t value) { Changed(index).sd.value = value; }

void ParamWriter::WriteByte(int32_t index, uint8_t value) { Changed(index).sd.value = value; }

void ParamWriter::WriteIntChecked(int32_t index, int32_t value) {
  if (params_) Changed(index).sd.value = value;
}

void ParamWriter::WritePoint(int32_t index, double x, double y) {
  if (!params_) return;
  PF_PointDef& point = Changed(index).td;
  point.x_value = Fixed(x);
  point.y_value = Fixed(y);
}

void ParamWriter::WriteColor(int32_t index, uint8_t /*alpha*/, uint8_t red, uint8_t green, uint8_t blue) {
  if (!params_) return;
  PF_Pixel& color = Changed(index).cd.value;
  color.red = red;
  color.green = green;
  color.blue = blue;
}
