// The host's own effects, which it offers beside the plug-ins it loaded.
// svhost knows one: "ADBE Brightness & Contrast 2" (name "Brightness &
// Contrast"), with its two sliders; it draws its input unchanged.
#pragma once

#include <memory>
#include <vector>

#include "plugin/plugin.h"

namespace svhost {

// Each host effect as a plug-in record whose entry point is the host's own
// code (no library); global and parameter setup are still to be sent.
std::vector<std::unique_ptr<LoadedPlugin>> MakeHostEffects();

} // namespace svhost
