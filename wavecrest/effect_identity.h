// Wavecrest's identity as it reports it to the host: name string, version
// and global out flags. The PiPL (wavecrest.pipl) carries the same version
// and flags; the host warns when global setup answers otherwise.
#pragma once

#include "effect_setup.h"
#include "pf_effect.h"

namespace wavecrest {

// The effect's own name, used in the about text.
inline constexpr const char* kEffectName = "Wavecrest";

inline constexpr int kMajorVersion = 1;
inline constexpr int kMinorVersion = 2;
inline constexpr int kBugVersion = 1;

// PF_VERSION(1, 2, 1, release, build 0) = 593408 = 0x00090E00.
inline constexpr A_u_long kEffectVersion = PF_VERSION(kMajorVersion, kMinorVersion, kBugVersion, PF_Stage_RELEASE, 0);

// 0x04108015.
inline constexpr PF_OutFlags kGlobalOutFlags = PF_OutFlag_KEEP_RESOURCE_OPEN | PF_OutFlag_NON_PARAM_VARY |
                                               PF_OutFlag_SEQUENCE_DATA_NEEDS_FLATTENING | PF_OutFlag_CUSTOM_UI |
                                               PF_OutFlag_I_USE_AUDIO | PF_OutFlag_SEND_UPDATE_PARAMS_UI;

// The description that follows the name and version in the about text.
inline constexpr const char* kAboutDescription = "Turns the sound of an audio layer into keyframes.";

// What the host's ABOUT and GLOBAL_SETUP are answered with.
inline constexpr EffectIdentity kIdentity = {kEffectName,    kMajorVersion,   kMinorVersion,    kBugVersion,
                                             kEffectVersion, kGlobalOutFlags, kAboutDescription};

} // namespace wavecrest
