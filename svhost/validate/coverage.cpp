#include "coverage.h"

#include "pf_effect.h"
#include "pipl/platform_names.h"

namespace svhost {

std::vector<std::string> DeclaredNotTried(uint32_t out_flags) {
  // Flags a check exercises, and flags that ask nothing of a render
  // (keeping the library open, a message shown, the UI redrawn).
  constexpr uint32_t kCovered = PF_OutFlag_PIX_INDEPENDENT | PF_OutFlag_DEEP_COLOR_AWARE | PF_OutFlag_CUSTOM_UI |
                                PF_OutFlag_SEQUENCE_DATA_NEEDS_FLATTENING | PF_OutFlag_KEEP_RESOURCE_OPEN |
                                PF_OutFlag_DISPLAY_ERROR_MESSAGE | PF_OutFlag_REFRESH_UI;
  std::vector<std::string> lines;
  for (uint32_t bit = 1; bit != 0; bit <<= 1)
    if ((out_flags & bit) && !(kCovered & bit))
      lines.push_back(OutFlagsText(bit) + ": declared, no check exercises it");
  return lines;
}

const std::vector<std::string>& NeverTried() {
  static const std::vector<std::string> lines = {
      "32-bit float worlds (the checks hand 8-bit worlds, and 16-bit ones to DEEP_COLOR_AWARE)",
      "renders of one instance on several threads at once",
      "out flags 2 (eGL2) beyond comparing them with global setup",
      "effects with audio input over real audio (the checks' layers carry none)",
  };
  return lines;
}

} // namespace svhost
