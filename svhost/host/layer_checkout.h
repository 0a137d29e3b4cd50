// Layer parameters checked out at a time: the host hands the effect the
// picture of the layer the parameter names (parameter 0: the effect's own
// layer) at that moment, in the project's depth (HostOptions::layerFormat),
// and takes it back at check-in.
#pragma once

#include "host.h"

namespace svhost {

#ifdef SVHOST_NO_MEDIA
// A build without rendering (svhost.exe) hands layer parameters no picture.
inline PF_Err CheckOutLayerImage(Host&, CommandContext&, PF_ParamIndex, const A_Time&, PF_ParamDef*) {
  return PF_Err_NONE;
}
inline void CheckInLayerImage(Host&, CommandContext&, const PF_ParamDef*) {}
#else
// Fills `param->u.ld` with the image of the layer that parameter `index` of
// the command's instance names, at `layer_time` of the effect's layer. No
// layer chosen, or a source without picture, gives an empty image (0 x 0,
// no pixels). The image stays the host's until CheckInLayerImage.
PF_Err CheckOutLayerImage(Host& host, CommandContext& ctx, PF_ParamIndex index, const A_Time& layer_time,
                          PF_ParamDef* param);

// Frees the image checked out with `param`, if any.
void CheckInLayerImage(Host& host, CommandContext& ctx, const PF_ParamDef* param);
#endif

} // namespace svhost
