// Laying one image onto another as the host's transfer_rect and
// transform_world callbacks do: the transfer modes the host implements, with
// an opacity, premultiplied or straight alpha, and field-by-field rendering.
#pragma once

#include "pf_effect.h"
#include "pixels.h"

namespace svhost {

// How each source pixel meets the destination.
struct Composite {
  PF_TransferMode xfer = PF_Xfer_COPY;
  double opacity = 1.0;            // 0 to 1, scales the source
  bool straight = false;           // straight (unpremultiplied) alpha instead of premultiplied
  bool rgbOnly = false;            // the destination keeps its alpha
  PF_Field field = PF_Field_FRAME; // UPPER writes rows 0, 2, 4 ... only, LOWER rows 1, 3, 5 ...
};

// The modes implemented: PF_Xfer_COPY (the destination becomes the source,
// scaled by the opacity) and PF_Xfer_IN_FRONT (the source over the
// destination). Other modes are refused by the callbacks.
bool IsImplementedTransfer(PF_TransferMode xfer);

// The opacity of a composite mode as the host reads it: the 16-bit value
// (of 32768) for 16-bit images, the 8-bit value (of 255) otherwise.
double OpacityOf(const PF_CompositeMode& mode, A_long format);

Rgba CompositePixel(const Rgba& source, const Rgba& destination, const Composite& how);

// Whether the composite writes row y.
bool InField(A_long y, PF_Field field);

// Lays `area` of `source` (whole when null) onto `destination` with its
// top-left at (x, y); pixels outside either image are skipped.
void TransferArea(const WorldView& source, const PF_Rect* area, const WorldView& destination, A_long x, A_long y,
                  const Composite& how);

// Matrices are row-vector 3 x 3 matrices: a point goes to [x y 1] x M.
// False when the matrix has no inverse.
bool InvertMatrix(const PF_FloatMatrix& m, PF_FloatMatrix* inverse);

// Lays `source` transformed onto `area` of `destination` (whole when null):
// each destination pixel centre goes through `toSource` into the source and
// is sampled there, bilinear at high quality and nearest at low; outside the
// source the sample is transparent.
void TransformArea(const WorldView& source, const PF_FloatMatrix& toSource, bool highQuality, const PF_Rect* area,
                   const WorldView& destination, const Composite& how);

} // namespace svhost
