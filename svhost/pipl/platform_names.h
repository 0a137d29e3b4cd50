// The numbers of the host interface as people read them: out flags by name
// ("DEEP_COLOR_AWARE | PIX_INDEPENDENT"), versions as "1.1.0" and errors by
// name ("PF_Err_OUT_OF_MEMORY"), both ways where a table is written by hand.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace svhost {

// "DEEP_COLOR_AWARE | PIX_INDEPENDENT", bits without a name as hex
// ("0x80000000"), "NONE" for 0.
std::string OutFlagsText(uint32_t flags);
// The bit of a flag's name, with or without its "PF_OutFlag_" prefix;
// nothing for a name that is not a flag.
std::optional<uint32_t> OutFlagBit(const std::string& name);

// A version as packed by PF_VERSION: "1.1.0" for a release of build 0,
// else with the stage and build ("1.1.0 beta build 3", "1.1.0 develop").
std::string VersionText(uint32_t version);
// "1.1.0" (or "1.1", "1") packed as PF_VERSION packs a release of build 0; nothing when
// the text is not such a version or a part is beyond what its field holds.
std::optional<uint32_t> ParseVersionText(const std::string& text);

// "PF_Err_OUT_OF_MEMORY (4)", or "error 9" for a number without a name.
std::string ErrorText(int32_t err);
// The host's messages with each "returned error N" of a named error as
// "returned PF_Err_OUT_OF_MEMORY (4)".
std::string NameReturnedErrors(const std::string& message);

} // namespace svhost
