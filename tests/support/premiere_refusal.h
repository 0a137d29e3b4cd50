// Global setup under Premiere Pro with out records that already hold values:
// a refusal must leave whatever the host put there untouched, which records
// the host had cleared could not show.
#pragma once

#include <string>

#include "project_fixture.h"

namespace svtest {

struct RefusedGlobalSetup {
  PF_Err result = PF_Err_NONE;
  PF_OutData out{};
};

// Values no effect declares, standing in for what a host left in the record.
constexpr PF_OutFlags kPresetOutFlags = 0x5A5A5A5A;
constexpr PF_OutFlags2 kPresetOutFlags2 = 0x2A5A5A5A;
constexpr A_u_long kPresetVersion = 0x0BADF00D;

// Sends PF_Cmd_GLOBAL_SETUP to the plug-in's entry point as Premiere Pro
// would ('PrMr'), its out flags, out flags 2 and version preset.
inline RefusedGlobalSetup GlobalSetupUnderPremiere(const std::string& plugin) {
  ProjectFixture f;
  svhost::EffectInstance& fx = f.Apply(plugin);
  RefusedGlobalSetup r;
  f.host.CallInCommand(fx, PF_Cmd_GLOBAL_SETUP,
                       [&](PF_InData* in, PF_OutData* out, PF_ParamDef** params, PF_LayerDef* output) {
                         in->appl_id = PF_FourCC("PrMr");
                         out->out_flags = kPresetOutFlags;
                         out->out_flags2 = kPresetOutFlags2;
                         out->my_version = kPresetVersion;
                         r.result = fx.plugin->entry(PF_Cmd_GLOBAL_SETUP, in, out, params, output, nullptr);
                         r.out = *out;
                         return PF_Err_NONE;
                       });
  return r;
}

} // namespace svtest
