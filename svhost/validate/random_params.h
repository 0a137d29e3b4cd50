// Parameter values a user could set: a random value inside the valid range
// of each settable parameter, or one of its edges.
#pragma once

#include <optional>
#include <string>

#include "validation_session.h"

namespace svhost {

struct ParamChoice {
  int index = 0;
  PF_ParamDef value{};
  A_long layerId = 0; // layer parameters
  std::string text;   // the value as a user reads it, for reasons
};

// Whether a user sets a value of this parameter type in the effect panel.
bool IsSettable(const ParamState& param);

// A value for parameter `index` of `fx`: its valid minimum, maximum or a
// random one in between (a third of the cases each); for layer parameters
// none or a layer of the composition.
ParamChoice RandomParamValue(ValidationSession& session, const EffectInstance& fx, int index);

// Sets a random value of a random settable parameter, as a user would;
// nothing when the effect has no settable parameter.
std::optional<ParamChoice> SetRandomParam(ValidationSession& session, EffectInstance& fx);

} // namespace svhost
