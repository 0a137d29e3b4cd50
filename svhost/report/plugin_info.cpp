/*
 * Collects what a plug-in declares into JSON and prints that JSON as terminal text. PluginInfoJson
 * joins the PiPL fields, the library's exports, the results recorded from global and params setup,
 * and the about text after sending PF_Cmd_ABOUT; LibraryFileInfoJson reads only the PiPL and the
 * exports. PluginInfoText and SetupDisagreements read back the keys these build, so a renamed key
 * must change in both places. Names and popup items arrive as GBK bytes and are kept both decoded
 * and as hex.
 */
#include "plugin_info.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sstream>
#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>
#endif

#include "host/host.h"
#include "pipl/platform_names.h"
#include "plugin/plugin.h"

namespace svhost {

using nlohmann::json;

#ifdef _WIN32

namespace {

// One GBK character (one byte, or a lead and a trail byte) as UTF-8, or ""
// when the bytes are not a character of code page 936.
std::string GbkCharToUtf8(const char* bytes, int count) {
  wchar_t wide[2];
  // With MB_ERR_INVALID_CHARS, a pair that is not a code page 936 character makes the call return
  // 0 rather than a replacement character, so the caller can fall back to U+FFFD for the lead byte
  // alone.
  const int n = MultiByteToWideChar(936, MB_ERR_INVALID_CHARS, bytes, count, wide, 2);
  if (n <= 0) return "";
  char utf8[8];
  const int m = WideCharToMultiByte(CP_UTF8, 0, wide, n, utf8, sizeof utf8, nullptr, nullptr);
  return m > 0 ? std::string(utf8, size_t(m)) : "";
}

} // namespace

// The same decoding through the system's code page 936: ASCII as it is, a
// lead byte 0x81-0xFE with its trail byte as one character, and each byte
// that starts no character as U+FFFD.
std::string GbkToUtf8(const std::string& bytes) {
  std::string out;
  for (size_t i = 0; i < bytes.size();) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c < 0x80) {
      out += char(c);
      ++i;
      continue;
    }
    std::string decoded;
    // Bytes 0x80 and 0xFF, and a lead byte at the very end, are never tried as pairs: 0xFF 0x41
    // gives U+FFFD, then "A".
    if (c >= 0x81 && c <= 0xFE && i + 1 < bytes.size()) decoded = GbkCharToUtf8(&bytes[i], 2);
    if (decoded.empty()) {
      out += "\xEF\xBF\xBD"; // a byte that is not GBK
      // Only the lead byte is consumed, so its would-be trail byte is read again as the start of
      // the next character.
      ++i;
    } else {
      out += decoded;
      i += 2;
    }
  }
  return out;
}

#else

std::string GbkToUtf8(const std::string& bytes) {
  iconv_t cd = iconv_open("UTF-8", "GBK");
  if (cd == iconv_t(-1)) return bytes;
  std::string out;
  // iconv advances a non-const char pointer through its input, so it works on a copy of the bytes.
  std::string in = bytes;
  char* src = in.data();
  size_t left = in.size();
  char buffer[256];
  while (left > 0) {
    char* dst = buffer;
    size_t room = sizeof buffer;
    size_t r = iconv(cd, &src, &left, &dst, &room);
    // Whatever was converted before a stop is kept, whether the stop was a full buffer or a bad
    // byte.
    out.append(buffer, size_t(dst - buffer));
    // E2BIG only means the 256-byte buffer filled, so the loop drains it and goes on; any other
    // error (an invalid or truncated sequence) replaces one byte with U+FFFD and skips it.
    if (r == size_t(-1) && errno != E2BIG) {
      out += "\xEF\xBF\xBD"; // a byte that is not GBK
      ++src;
      --left;
    }
  }
  iconv_close(cd);
  return out;
}

#endif

// Two lowercase hex digits per byte, high half first: bytes 0x1F 0xA0 give "1fa0".
std::string HexBytes(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

namespace {

// Each key is written only when the PiPL holds its property, so an absent property stays absent
// instead of becoming zero; the readers' defaults and contains tests rely on that.
json PiplJson(const Pipl& pipl) {
  json out = json::object();
  auto text = [&](const char* key, const char* name) {
    if (pipl.Find(key)) out[name] = pipl.Text(key);
  };
  auto number = [&](const char* key, const char* name) {
    if (auto v = pipl.Number(key)) out[name] = *v;
  };
  auto version = [&](const char* key, const char* name) {
    // Splits the 32-bit number into its high and low 16 bits: 0x00020003 gives [2, 3].
    if (auto v = pipl.Number(key)) out[name] = {*v >> 16, *v & 0xFFFF};
  };
  text("kind", "kind");
  text("name", "name");
  text("catg", "category");
  text("eMNA", "matchName");
  text("8664", "entryPoint");
  version("ePVR", "specVersion");
  version("eSVR", "buildVersion");
  number("eVER", "version");
  number("eINF", "info");
  number("eGLO", "outFlags");
  number("eGL2", "outFlags2");
  number("aeFL", "aeFlags");
  return out;
}

// Splits a popup's list at each '|': "a||b" gives "a", "", "b", while an empty list gives no items
// and a trailing '|' adds none.
std::vector<std::string> SplitItems(const std::string& list) {
  std::vector<std::string> items;
  std::stringstream in(list);
  std::string item;
  while (std::getline(in, item, '|')) items.push_back(item);
  return items;
}

// A slider's value and ranges: the same names for every kind, each value in
// its record's own type (whole numbers for integer sliders, raw 16.16
// integers for fixed sliders).
template <class SliderDef>
json SliderRangeJson(const SliderDef& s) {
  return {{"value", s.value},        {"default", s.dephault},     {"validMin", s.valid_min},
          {"validMax", s.valid_max}, {"sliderMin", s.slider_min}, {"sliderMax", s.slider_max}};
}

// A fixed or float slider's keys: the range keys and how it is shown.
template <class SliderDef>
json SliderJson(const SliderDef& s) {
  json out = SliderRangeJson(s);
  out.update({{"precision", s.precision}, {"displayFlags", s.display_flags}});
  return out;
}

// Every parameter object gets value and default keys; kinds the switch does not handle get null
// for both, which ParamValuesText leaves out.
json ParamJson(const ParamState& p, size_t index) {
  const PF_ParamDef& d = p.def;
  const char* type = ParamTypeName(d.param_type);
  // The name is kept both decoded and as hex, so bytes that decode to U+FFFD can still be read.
  json out = {{"index", index},
              {"id", d.uu.id},
              {"type", type ? type : "UNKNOWN"},
              {"nameHex", HexBytes(p.nameBytes)},
              {"name", GbkToUtf8(p.nameBytes)},
              {"flags", d.flags},
              {"uiFlags", d.ui_flags},
              {"uiWidth", d.ui_width},
              {"uiHeight", d.ui_height}};
  const PF_ParamDefUnion& u = d.u;
  switch (d.param_type) {
    case PF_Param_SLIDER: out.update(SliderRangeJson(u.sd)); break;
    case PF_Param_FIX_SLIDER: out.update(SliderJson(u.fd)); break;
    case PF_Param_FLOAT_SLIDER: out.update(SliderJson(u.fs_d)); break;
    case PF_Param_POPUP: {
      json items = json::array();
      // Items are split on the raw bytes and each is decoded on its own; itemsHex keeps the whole
      // undivided list.
      for (const auto& item : SplitItems(p.popupItems)) items.push_back(GbkToUtf8(item));
      out.update(
          {{"value", u.pd.value}, {"default", u.pd.dephault}, {"items", items}, {"itemsHex", HexBytes(p.popupItems)}});
      break;
    }
    case PF_Param_CHECKBOX:
      out.update({{"value", u.bd.value}, {"default", u.bd.dephault}, {"textHex", HexBytes(p.checkboxText)}});
      break;
    case PF_Param_POINT:
      out.update({{"value", {u.td.x_value, u.td.y_value}},
                  {"default", {u.td.x_dephault, u.td.y_dephault}},
                  {"restrict", u.td.restrict_bounds}});
      break;
    case PF_Param_LAYER: out.update({{"value", u.ld.dephault}, {"default", u.ld.dephault}}); break;
    default: out.update({{"value", nullptr}, {"default", nullptr}}); break;
  }
  return out;
}

// Events are always reported; each size or alignment is reported only when nonzero, so an area the
// plug-in left unset adds no key.
json CustomUiJson(const PF_CustomUIInfo& ui) {
  json out = {{"events", ui.events}};
  const std::pair<const char*, A_long> rest[] = {{"compWidth", ui.comp_ui_width},
                                                 {"compHeight", ui.comp_ui_height},
                                                 {"compAlignment", ui.comp_ui_alignment},
                                                 {"layerWidth", ui.layer_ui_width},
                                                 {"layerHeight", ui.layer_ui_height},
                                                 {"layerAlignment", ui.layer_ui_alignment},
                                                 {"previewWidth", ui.preview_ui_width},
                                                 {"previewHeight", ui.preview_ui_height},
                                                 {"previewAlignment", ui.preview_ui_alignment}};
  for (const auto& [key, value] : rest)
    if (value) out[key] = value;
  return out;
}

} // namespace

json LibraryFileInfoJson(const std::string& path) {
  return {{"pipl", PiplJson(ReadPluginPipl(path))}, {"exports", ReadLibraryExports(path)}};
}

json PluginInfoJson(Host& host, LoadedPlugin& plugin) {
  json out;
  out["pipl"] = PiplJson(plugin.pipl);
  out["exports"] = ReadLibraryExports(plugin.path);
  json global = {{"result", plugin.globalSetupResult}, {"outFlags", plugin.outFlags}};
  // Out flags 2 are reported only when the PiPL declares eGL2, so SetupDisagreements compares them
  // only then.
  if (plugin.pipl.Find("eGL2")) global["outFlags2"] = plugin.outFlags2;
  global["version"] = plugin.version;
  out["globalSetup"] = global;

  // The about text comes from PF_Cmd_ABOUT, which needs no setup.
  host.SendGlobal(plugin, PF_Cmd_ABOUT);
  out["about"] = plugin.aboutText;
  // The parameter keys appear only when params setup ran; PluginInfoText tests for "params" to
  // decide whether to list them.
  if (plugin.paramsSetUp) {
    out["paramsSetup"] = {{"result", plugin.paramsSetupResult}};
    out["numParams"] = plugin.numParams;
    json params = json::array();
    // Slot 0, the input layer, is left out; each record keeps its slot number as its index.
    for (size_t i = 1; i < plugin.params.size(); ++i) params.push_back(ParamJson(plugin.params[i], i));
    out["params"] = params;
    out["customUI"] = plugin.customUI ? CustomUiJson(*plugin.customUI) : json(nullptr);
  }
  return out;
}

// Control bytes and DEL become \xHH and a backslash is doubled, so ESC prints as the four
// characters \x1b while a name that literally holds \x1b prints as \\x1b; bytes from 0x80 up pass
// unchanged.
std::string EscapeControlBytes(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    if (c == '\\') {
      out += "\\\\";
    } else if (c < 0x20 || c == 0x7F) {
      out += "\\x";
      out += digits[c >> 4];
      out += digits[c & 15];
    } else {
      out += char(c);
    }
  }
  return out;
}

namespace {

// Whether `symbol` is a C++ compiler's mangled form of the C name `name`:
// the Itanium form (_Z, then the name's length and the name, as GCC and
// clang write it) or the Microsoft form (?name@).
bool IsMangledFormOf(const std::string& symbol, const std::string& name) {
  // The Itanium form is searched with the length in front, "4Main" for Main, and a match preceded
  // by a digit is rejected, as in "_Z14MainFunctionXx"; the search starts at 2, so symbol[at - 1]
  // exists.
  if (symbol.rfind("_Z", 0) == 0) {
    const std::string tagged = std::to_string(name.size()) + name;
    for (size_t at = symbol.find(tagged, 2); at != std::string::npos; at = symbol.find(tagged, at + 1))
      if (!std::isdigit(static_cast<unsigned char>(symbol[at - 1]))) return true;
    return false;
  }
  return symbol.rfind("?" + name + "@", 0) == 0;
}

} // namespace

std::string EntryPointProblem(const json& file_info, const std::vector<std::string>& defined) {
  const std::string entry = file_info["pipl"].value("entryPoint", "");
  if (entry.empty()) return ""; // the loader refuses it with its own reason
  std::string mangled;
  // An exact match anywhere in the exports settles it; otherwise the first mangled form found is
  // remembered for the message.
  for (const auto& e : file_info["exports"]) {
    const std::string name = e.get<std::string>();
    if (name == entry) return "";
    if (mangled.empty() && IsMangledFormOf(name, entry)) mangled = name;
  }
  std::string problem = "the entry point '" + entry + "' named by its PiPL is not exported";
  if (!mangled.empty())
    return problem + "; '" + mangled + "', its C++ (mangled) form, is: declare the function extern \"C\"";
  // An export map that lets out only the C name keeps the mangled one in.
  for (const std::string& name : defined)
    if (IsMangledFormOf(name, entry))
      return problem + "; the library defines '" + name +
             "', its C++ (mangled) form, which is not exported: declare the function extern \"C\"";
  return problem;
}

std::vector<std::string> SetupDisagreements(const json& info) {
  std::vector<std::string> lines;
  // A missing result counts as -1, a failure, so nothing is compared without a successful global
  // setup.
  if (!info.contains("globalSetup") || info["globalSetup"].value("result", -1) != 0) return lines;
  const json& p = info["pipl"];
  const json& g = info["globalSetup"];
  auto hex = [](uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", unsigned(v));
    return std::string(text);
  };
  if (p.contains("outFlags") && p["outFlags"] != g["outFlags"]) {
    // The answered flags are read as a 64-bit integer and cut to 32 bits, so a value stored as
    // negative keeps the bit pattern of the PiPL's unsigned one.
    const uint32_t in_pipl = p["outFlags"].get<uint32_t>(), answered = uint32_t(g["outFlags"].get<int64_t>());
    std::string which;
    // Each side's extra bits are named: PiPL 0x6 against answered 0x3 gives "only the PiPL has"
    // 0x4 and "only global setup has" 0x1.
    if (const uint32_t only = in_pipl & ~answered) which += "only the PiPL has " + OutFlagsText(only);
    if (const uint32_t only = answered & ~in_pipl)
      which += (which.empty() ? "" : ", ") + std::string("only global setup has ") + OutFlagsText(only);
    lines.push_back("out flags differ: the PiPL says " + hex(in_pipl) + ", global setup answered " + hex(answered) +
                    "; " + which);
  }
  if (p.contains("outFlags2") && g.contains("outFlags2") && p["outFlags2"] != g["outFlags2"])
    lines.push_back("out flags 2 differ: the PiPL says " + hex(p["outFlags2"].get<uint32_t>()) +
                    ", global setup answered " + hex(uint32_t(g["outFlags2"].get<int64_t>())));
  if (p.contains("version") && p["version"] != g["version"])
    lines.push_back("versions differ: the PiPL says " + VersionText(p["version"].get<uint32_t>()) +
                    ", global setup answered " + VersionText(g["version"].get<uint32_t>()));
  return lines;
}

namespace {

// A number of a parameter's record as a user reads it: 16.16 fixed values
// (fixed sliders, points) as decimals.
std::string ParamNumber(const json& value, bool fixed) {
  if (!value.is_number()) return value.dump();
  if (!fixed) return value.dump();
  char text[32];
  // A 16.16 value is divided by 65536: 98304 prints as 1.5; %g keeps six significant digits.
  std::snprintf(text, sizeof text, "%g", double(value.get<int64_t>()) / 65536.0);
  return text;
}

std::string ParamValueText(const json& value, bool fixed) {
  // Arrays, as points hold, print as a tuple: [65536, 131072] with fixed set prints (1, 2).
  if (!value.is_array()) return ParamNumber(value, fixed);
  std::string text = "(";
  for (size_t i = 0; i < value.size(); ++i) text += (i ? ", " : "") + ParamNumber(value[i], fixed);
  return text + ")";
}

// "value 50 default 100 range 0 to 100, slider 0 to 100" with what the
// parameter's kind has.
std::string ParamValuesText(const json& param) {
  const std::string type = param["type"].get<std::string>();
  // Fixed is chosen from the type name ParamJson wrote; other kinds, float sliders included, print
  // their numbers as stored.
  const bool fixed = type == "FIX_SLIDER" || type == "POINT";
  std::string text;
  if (param.contains("value") && !param["value"].is_null()) text += " value " + ParamValueText(param["value"], fixed);
  if (param.contains("default") && !param["default"].is_null())
    text += " default " + ParamValueText(param["default"], fixed);
  // The range appears only for the slider kinds, the only records with validMin, and expects the
  // other three range keys to be there too.
  if (param.contains("validMin"))
    text += " range " + ParamNumber(param["validMin"], fixed) + " to " + ParamNumber(param["validMax"], fixed) +
            ", slider " + ParamNumber(param["sliderMin"], fixed) + " to " + ParamNumber(param["sliderMax"], fixed);
  if (param.contains("precision")) text += ", " + param["precision"].dump() + " decimals";
  if (param.contains("items")) text += " items " + param["items"].dump();
  return text;
}

} // namespace

std::string PluginInfoText(const json& info) {
  std::ostringstream o;
  const json& p = info["pipl"];
  auto text = [&](const char* key) { return EscapeControlBytes(p.value(key, "")); };
  o << text("name") << " (" << text("matchName") << "), category " << text("category") << "\n";
  o << "PiPL: kind " << text("kind") << ", entry point " << text("entryPoint") << ", version "
    << VersionText(p.value("version", 0u)) << ", out flags " << OutFlagsText(p.value("outFlags", 0u)) << "\n";
  if (info.contains("exports")) {
    o << "Exports:";
    for (const auto& name : info["exports"]) o << " " << EscapeControlBytes(name.get<std::string>());
    o << "\n";
  }
  if (info.contains("problem")) o << "Problem: " << EscapeControlBytes(info["problem"].get<std::string>()) << "\n";
  if (!info.contains("globalSetup")) return o.str(); // read from the file only
  const json& g = info["globalSetup"];
  o << "Global setup: " << ErrorText(g["result"].get<int32_t>()) << ", out flags "
    << OutFlagsText(uint32_t(g["outFlags"].get<int64_t>())) << ", version " << VersionText(g["version"].get<uint32_t>())
    << "\n";
  for (const std::string& line : SetupDisagreements(info)) o << "Warning: " << line << "\n";
  // The host's about texts break lines with a carriage return; a terminal
  // would draw the next line over the first.
  std::string about = info.value("about", "");
  // A lone \r or a \r\n pair becomes a newline and seven spaces, the width of "About: ", so
  // continued lines sit under the first.
  for (size_t at = about.find('\r'); at != std::string::npos; at = about.find('\r', at + 1))
    about.replace(at, about.compare(at, 2, "\r\n") == 0 ? 2 : 1, "\n       ");
  o << "About: " << about << "\n";
  if (info.contains("params")) {
    // The count includes the input layer, so it is one more than the lines listed below.
    o << "Parameters (" << info["numParams"] << " with the input layer):\n";
    for (const auto& param : info["params"]) {
      o << "  " << param["index"] << "  " << param["type"].get<std::string>() << "  \""
        << param["name"].get<std::string>() << "\" [" << param["nameHex"].get<std::string>() << "] flags "
        << param["flags"] << " ui " << param["uiFlags"] << ParamValuesText(param) << "\n";
    }
    if (!info["customUI"].is_null()) o << "Custom UI: " << info["customUI"].dump() << "\n";
  }
  return o.str();
}

} // namespace svhost
