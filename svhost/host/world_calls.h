// What the util callbacks new_world/dispose_world and the World Suite's
// PF_NewWorld/PF_DisposeWorld share: making an image for the command being
// handled and giving one back.
#pragma once

#include "host_call.h"

namespace svhost {

// An image of `format` for the command behind `ref`, always cleared.
PF_Err NewWorldFor(const HostCall& call, PF_ProgPtr ref, A_long width, A_long height, A_long format,
                   PF_EffectWorld* world);
// Gives back an image the host allocated; a warning naming the call for any other.
PF_Err DisposeWorldFor(const HostCall& call, PF_ProgPtr ref, PF_EffectWorld* world);

} // namespace svhost
