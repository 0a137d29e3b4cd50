/*
 * Answers ABOUT and GLOBAL_SETUP from an effect's identity record. The about text is formatted by
 * the host's own sprintf. Global setup ORs in the flags and sets the version, except under
 * Premiere.
 */
#include "effect_setup.h"

PF_Err WriteAboutText(const EffectIdentity& identity, PF_InData* in_data, PF_OutData* out_data) {
  in_data->utils->ansi.sprintf(out_data->return_msg, kAboutFormat, identity.name, identity.major, identity.minor,
                               identity.bug, identity.description);
  return PF_Err_NONE;
}

PF_Err DeclareGlobalSetup(const EffectIdentity& identity, PF_InData* in_data, PF_OutData* out_data) {
  if (in_data->appl_id == kPremiereApplId) return PF_Interrupt_CANCEL;
  out_data->out_flags |= identity.outFlags;
  out_data->my_version = identity.version;
  return PF_Err_NONE;
}
