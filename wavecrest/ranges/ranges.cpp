// Reading the three ranges from the effect's parameters.
#include "ranges/ranges.h"

#include "param_ids.h"
#include "param_read.h"
#include "ranges/range_measure.h"

namespace wavecrest {

namespace {

// Corners come from the point parameters' u.td values and become layer-pixel doubles.
RangeSetting ReadRange(PF_ParamDef* params[], int range) {
  const PF_PointDef& a = params[RangeParam(range, kRange1CornerA)]->u.td;
  const PF_PointDef& b = params[RangeParam(range, kRange1CornerB)]->u.td;
  return {FixedToDouble(a.x_value),
          FixedToDouble(a.y_value),
          FixedToDouble(b.x_value),
          FixedToDouble(b.y_value),
          PopupValue(params, RangeParam(range, kRange1Type)),
          CheckboxValue(params, RangeParam(range, kRange1Active))};
}

} // namespace

void GetRangeGeometry(PF_ParamDef* params[], A_long W, A_long H, RangeGeometry out[3]) {
  const SpectrumArea area = SpectrumAreaOf(W, H);
  // The area is computed once, and all three ranges are laid over it.
  for (int r = 0; r < kRangeCount; ++r) out[r] = RangeGeometryOf(area, ReadRange(params, r));
}

RangeValues MeasureRanges(PF_ParamDef* params[], const double levels[kBandCount], A_long W, A_long H) {
  RangeGeometry geometry[kRangeCount];
  GetRangeGeometry(params, W, H, geometry);
  RangeValues values{};
  // The settings are read again because the geometry carries neither the type nor the active flag.
  // Geometry is formed even for an inactive range; MeasureRange then gives 0.0.
  for (int r = 0; r < kRangeCount; ++r) values.value[r] = MeasureRange(geometry[r], ReadRange(params, r), levels);
  return values;
}

} // namespace wavecrest
