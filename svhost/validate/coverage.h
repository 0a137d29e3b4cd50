// What `svhost validate` does not try, for the report's "not tried"
// section: each out flag an effect declares that no check exercises, and
// what no check tries for any effect.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace svhost {

// "I_USE_AUDIO: declared, no check exercises it", one line a flag; the
// flags a check exercises (and those that change nothing to exercise) are
// left out.
std::vector<std::string> DeclaredNotTried(uint32_t out_flags);

// What no check tries, whatever the effect declares.
const std::vector<std::string>& NeverTried();

} // namespace svhost
