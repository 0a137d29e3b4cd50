/*
 * Translates between plug-in API numbers and readable text. Out-flag bits convert to names and
 * back, packed effect versions convert to and from MAJOR.MINOR.BUG text, and error codes map to
 * their constant names, including inside messages. The flag and error lookups search name/value
 * tables, built by macros from the API header's constants, in table order.
 */
#include "platform_names.h"

#include <cstdio>
#include <sstream>
#include <vector>

#include "pf_effect.h"

namespace svhost {

namespace {

struct Named {
  uint32_t value;
  const char* name;
};

// Pairs each PF_OutFlag_ constant's value with its bare name, so flags are printed and matched
// without the prefix.
#define SV_FLAG(name) \
  { uint32_t(PF_OutFlag_##name), #name }
const Named kOutFlags[] = {
    SV_FLAG(KEEP_RESOURCE_OPEN),
    SV_FLAG(WIDE_TIME_INPUT),
    SV_FLAG(NON_PARAM_VARY),
    SV_FLAG(SEQUENCE_DATA_NEEDS_FLATTENING),
    SV_FLAG(I_DO_DIALOG),
    SV_FLAG(USE_OUTPUT_EXTENT),
    SV_FLAG(SEND_DO_DIALOG),
    SV_FLAG(DISPLAY_ERROR_MESSAGE),
    SV_FLAG(I_EXPAND_BUFFER),
    SV_FLAG(PIX_INDEPENDENT),
    SV_FLAG(I_WRITE_INPUT_BUFFER),
    SV_FLAG(I_SHRINK_BUFFER),
    SV_FLAG(WORKS_IN_PLACE),
    SV_FLAG(CUSTOM_UI),
    SV_FLAG(REFRESH_UI),
    SV_FLAG(NOP_RENDER),
    SV_FLAG(I_USE_SHUTTER_ANGLE),
    SV_FLAG(I_USE_AUDIO),
    SV_FLAG(I_AM_OBSOLETE),
    SV_FLAG(FORCE_RERENDER),
    SV_FLAG(PiPL_OVERRIDES_OUTDATA_OUTFLAGS),
    SV_FLAG(I_HAVE_EXTERNAL_DEPENDENCIES),
    SV_FLAG(DEEP_COLOR_AWARE),
    SV_FLAG(SEND_UPDATE_PARAMS_UI),
    SV_FLAG(AUDIO_FLOAT_ONLY),
    SV_FLAG(AUDIO_IIR),
    SV_FLAG(I_SYNTHESIZE_AUDIO),
    SV_FLAG(AUDIO_EFFECT_TOO),
};
#undef SV_FLAG

// Unlike SV_FLAG, this keeps the full constant name.
#define SV_ERR(name) \
  { uint32_t(name), #name }
const Named kErrors[] = {
    SV_ERR(PF_Err_NONE),
    SV_ERR(PF_Err_OUT_OF_MEMORY),
    SV_ERR(PF_Err_INTERNAL_STRUCT_DAMAGED),
    SV_ERR(PF_Err_INVALID_INDEX),
    SV_ERR(PF_Err_UNRECOGNIZED_PARAM_TYPE),
    SV_ERR(PF_Err_INVALID_CALLBACK),
    SV_ERR(PF_Err_BAD_CALLBACK_PARAM),
    SV_ERR(PF_Interrupt_CANCEL),
    SV_ERR(PF_Err_CANNOT_PARSE_KEYFRAME_TEXT),
};
#undef SV_ERR

// Indexed by the two-bit stage field, so four entries cover every value it can hold.
const char* const kStages[] = {"develop", "alpha", "beta", "release"};

std::string HexText(uint32_t value) {
  // Room for "0x", eight hex digits and the terminating NUL.
  char text[16];
  std::snprintf(text, sizeof text, "0x%X", unsigned(value));
  return text;
}

} // namespace

// Names are listed in table order, and any bits left without a name are gathered into one hex
// remainder at the end. Zero prints as NONE.
std::string OutFlagsText(uint32_t flags) {
  if (flags == 0) return "NONE";
  std::string text;
  uint32_t named = 0;
  for (const Named& f : kOutFlags) {
    if (!(flags & f.value)) continue;
    text += (text.empty() ? "" : " | ") + std::string(f.name);
    named |= f.value;
  }
  if (flags & ~named) text += (text.empty() ? "" : " | ") + HexText(flags & ~named);
  return text;
}

std::optional<uint32_t> OutFlagBit(const std::string& name) {
  static const std::string kPrefix = "PF_OutFlag_";
  const std::string bare = name.rfind(kPrefix, 0) == 0 ? name.substr(kPrefix.size()) : name;
  for (const Named& f : kOutFlags)
    if (bare == f.name) return f.value;
  return std::nullopt;
}

std::string VersionText(uint32_t version) {
  // Bit fields: major in bits 19 to 25, minor 15 to 18, bug 11 to 14, stage 9 to 10 and build 0 to
  // 8.
  const uint32_t major = (version >> 19) & 0x7F, minor = (version >> 15) & 0xF, bug = (version >> 11) & 0xF;
  const uint32_t stage = (version >> 9) & 0x3, build = version & 0x1FF;
  std::string text = std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(bug);
  if (stage != PF_Stage_RELEASE) text += std::string(" ") + kStages[stage];
  if (build != 0) text += " build " + std::to_string(build);
  if (version >> 26) text += " [" + HexText(version) + "]"; // bits PF_VERSION never sets
  return text;
}

// Each part must be one to three digits, so stoul cannot overflow. getline yields no empty last
// part, so a trailing '.' is caught separately. An empty text gives no parts and returns before
// back() is called. "1.1" is padded to 1.1.0 and packed as a release with build 0.
std::optional<uint32_t> ParseVersionText(const std::string& text) {
  std::vector<uint32_t> parts;
  std::istringstream in(text);
  std::string part;
  while (std::getline(in, part, '.')) {
    if (part.empty() || part.size() > 3 || part.find_first_not_of("0123456789") != std::string::npos)
      return std::nullopt;
    parts.push_back(uint32_t(std::stoul(part)));
  }
  if (parts.empty() || parts.size() > 3 || text.back() == '.') return std::nullopt;
  parts.resize(3, 0);
  if (parts[0] > 0x7F || parts[1] > 0xF || parts[2] > 0xF) return std::nullopt;
  return uint32_t(PF_VERSION(parts[0], parts[1], parts[2], PF_Stage_RELEASE, 0));
}

std::string ErrorText(int32_t err) {
  for (const Named& e : kErrors)
    if (uint32_t(err) == e.value) return std::string(e.name) + " (" + std::to_string(err) + ")";
  return "error " + std::to_string(err);
}

// Each "returned error N" becomes "returned NAME (N)" when N is a known code, and stays "returned
// error N" otherwise. A run with no digit, or one longer than ten characters, is kept as written
// so stoll never sees it.
std::string NameReturnedErrors(const std::string& message) {
  static const std::string kSaid = "returned error ";
  std::string out;
  size_t at = 0;
  for (size_t found = message.find(kSaid); found != std::string::npos; found = message.find(kSaid, at)) {
    const size_t digits = message.find_first_not_of("-0123456789", found + kSaid.size());
    const std::string number = message.substr(found + kSaid.size(), digits - found - kSaid.size());
    out += message.substr(at, found - at) + "returned ";
    out += number.find_first_of("0123456789") == std::string::npos || number.size() > 10
               ? "error " + number
               : ErrorText(int32_t(std::stoll(number)));
    // Scanning resumes after the number; a number at the very end leaves nothing more to copy.
    at = digits == std::string::npos ? message.size() : digits;
  }
  return out + message.substr(at);
}

} // namespace svhost
