// Repeat and Clean, the operations behind the effect's buttons. Repeat builds,
// in the composition of the layer that carries the effect, the rig of nulls
// and numbered copies with their parents, offsets and expressions; Clean
// deletes every layer of that composition whose name belongs to the rig.
//
// Both stop at the first host error that counts and return it; what was
// built or deleted until then stays so. Before they change anything they
// may refuse: then they return kErrRefused and say why in `refusal` (a text
// for the user), and the project is as it was.
#pragma once

#include <string>

#include "pf_effect.h"

namespace ripplefold {

constexpr A_Err kErrRefused = PF_Err_BAD_CALLBACK_PARAM;

A_Err Repeat(PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[], std::string* refusal);
A_Err Clean(PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[], std::string* refusal);

} // namespace ripplefold
