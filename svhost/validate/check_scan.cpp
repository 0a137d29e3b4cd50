// scan: what the host learns of a library before and while it loads it. The
// PiPL must be readable and name an entry point the library exports; the
// library exports nothing else of note; global setup must answer the out
// flags and version the PiPL promised.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <set>

#include "check.h"
#include "pipl/pipl.h"
#include "pipl/platform_names.h"
#include "validation_session.h"

namespace svhost {

namespace {

// Symbols every shared library may carry from its toolchain.
bool IsToolchainSymbol(const std::string& name) {
  static const std::set<std::string> names = {"_init", "_fini", "_edata", "_end", "__bss_start"};
  return names.count(name) != 0;
}

std::string Hex(uint32_t v) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%X", unsigned(v));
  return text;
}

// Flags by name with their number: "PIX_INDEPENDENT (0x400)".
std::string FlagsText(uint32_t v) { return OutFlagsText(v) + " (" + Hex(v) + ")"; }

// `names` names a set of bits (OutFlagsText, or Hex for flags without names).
void ExpectSameFlags(const char* what, std::optional<uint32_t> in_pipl, uint32_t from_setup,
                     std::string (*names)(uint32_t)) {
  if (!in_pipl || *in_pipl == from_setup) return;
  std::string which;
  if (const uint32_t only = *in_pipl & ~from_setup) which += "only the PiPL has " + names(only);
  if (const uint32_t only = from_setup & ~*in_pipl)
    which += (which.empty() ? "" : ", ") + std::string("only global setup has ") + names(only);
  Fail(std::string(what) + " differ: the PiPL says " + Hex(*in_pipl) + ", global setup answered " + Hex(from_setup) +
       "; " + which);
}

void ExpectSameVersion(std::optional<uint32_t> in_pipl, uint32_t from_setup) {
  if (in_pipl && *in_pipl != from_setup)
    Fail("versions differ: the PiPL says " + VersionText(*in_pipl) + " (" + Hex(*in_pipl) +
         "), global setup answered " + VersionText(from_setup) + " (" + Hex(from_setup) + ")");
}

} // namespace

std::string ScanCheck(const CheckInput& input) {
  const auto start = std::chrono::steady_clock::now();
  Pipl pipl;
  try {
    pipl = ReadPluginPipl(input.pluginPath);
  } catch (const std::exception& e) {
    Fail(std::string("the PiPL cannot be read: ") + e.what());
  }
  if (pipl.Text("kind") != "eFKT") Fail("the PiPL's kind is \"" + pipl.Text("kind") + "\", not an effect (eFKT)");
  if (pipl.Text("eMNA").empty()) Fail("the PiPL has no match name (eMNA)");
  const std::string entry = pipl.Text("8664");
  if (entry.empty()) Fail("the PiPL names no entry point (8664)");
  const std::vector<std::string> exports = ReadLibraryExports(input.pluginPath);
  if (std::find(exports.begin(), exports.end(), entry) == exports.end())
    Fail("the PiPL names the entry point " + entry + ", which the library does not export");
  std::string others;
  for (const std::string& name : exports)
    if (name != entry && !IsToolchainSymbol(name)) others += (others.empty() ? "" : ", ") + name;
  if (!others.empty()) Fail("the library exports more than its entry point: " + others);

  ValidationSession session(input, false);
  const double scan_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  LoadedPlugin& plugin = session.plugin();
  ExpectSameFlags("out flags", pipl.Number("eGLO"), uint32_t(plugin.outFlags), OutFlagsText);
  ExpectSameFlags("out flags 2", pipl.Number("eGL2"), uint32_t(plugin.outFlags2), Hex);
  ExpectSameVersion(pipl.Number("eVER"), plugin.version);
  session.ExpectClean("loading");
  session.Finish();
  char scan[32];
  std::snprintf(scan, sizeof scan, "%.1f ms", scan_ms);
  return "entry point " + entry + ", out flags " + FlagsText(uint32_t(plugin.outFlags)) + ", version " +
         VersionText(plugin.version) + ", " + std::to_string(plugin.params.size() - 1) + " parameters, scan " + scan;
}

} // namespace svhost
