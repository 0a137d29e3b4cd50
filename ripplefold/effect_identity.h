// Ripplefold's identity as it reports it to the host: name string, version
// and global out flags. The PiPL (ripplefold.pipl) carries the same version
// and flags; the host warns when global setup answers otherwise.
#pragma once

#include "effect_setup.h"
#include "pf_effect.h"

namespace ripplefold {

// The effect's own name, used in the about text and as the AEGP client name.
// Handed to the host as GBK bytes; this one is plain ASCII.
inline constexpr const char* kEffectName = "3Dediv";

// The match name by which the host, the PiPL and the idle hook know the effect.
inline constexpr const char* kMatchName = "sv Ripplefold";

inline constexpr int kMajorVersion = 1;
inline constexpr int kMinorVersion = 1;
inline constexpr int kBugVersion = 1;

// PF_VERSION(1, 1, 1, release, build 0) = 560640 = 0x00088E00.
inline constexpr A_u_long kEffectVersion = PF_VERSION(kMajorVersion, kMinorVersion, kBugVersion, PF_Stage_RELEASE, 0);

// 0x04008001.
inline constexpr PF_OutFlags kGlobalOutFlags =
    PF_OutFlag_KEEP_RESOURCE_OPEN | PF_OutFlag_CUSTOM_UI | PF_OutFlag_SEND_UPDATE_PARAMS_UI;

// The description that follows the name and version in the about text.
inline constexpr const char* kAboutDescription =
    "Repeats a layer in 3D space with null layers, time-staggered copies and live expressions.";

// What the host's ABOUT and GLOBAL_SETUP are answered with.
inline constexpr EffectIdentity kIdentity = {kEffectName,    kMajorVersion,   kMinorVersion,    kBugVersion,
                                             kEffectVersion, kGlobalOutFlags, kAboutDescription};

} // namespace ripplefold
