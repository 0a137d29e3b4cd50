// What every effect declares of itself when the host asks: the about text and
// the answer to global setup. Each effect gives its identity as data (its
// effect_identity.h) and hands ABOUT and GLOBAL_SETUP to these two.
#pragma once

#include "pf_effect.h"

// The name, version and flags an effect reports to the host.
struct EffectIdentity {
  const char* name;
  int major, minor, bug;
  A_u_long version;        // PF_VERSION of the three numbers, as the PiPL carries it
  PF_OutFlags outFlags;    // the global out flags, as the PiPL carries them
  const char* description; // one line, after the version in the about text
};

// About text: name, version, then the description after a carriage return.
inline constexpr const char* kAboutFormat = "%s, v%d.%d.%d\r%s";

// The host that both effects answer global setup with a refusal: they run in
// the compositor only.
inline constexpr A_long kPremiereApplId = PF_FourCC("PrMr");

// Writes the about text into the host's message buffer with the host's own
// sprintf.
PF_Err WriteAboutText(const EffectIdentity& identity, PF_InData* in_data, PF_OutData* out_data);

// Refuses Premiere Pro before declaring anything (PF_Interrupt_CANCEL, out
// flags and version left as the host set them); elsewhere ORs in the global
// out flags and sets the version.
PF_Err DeclareGlobalSetup(const EffectIdentity& identity, PF_InData* in_data, PF_OutData* out_data);
