// `svhost info`: what a plug-in declares, as text or JSON.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace svhost {

class Host;
struct LoadedPlugin;

nlohmann::json PluginInfoJson(Host& host, LoadedPlugin& plugin);
// What can be read from a library file without loading it: its PiPL and its
// exports (for a library built for another system, e.g. a .aex on Linux).
nlohmann::json LibraryFileInfoJson(const std::string& path);
std::string PluginInfoText(const nlohmann::json& info);

// Where the PiPL and a successful global setup disagree (out flags, out
// flags 2, version), one sentence each; none when they agree or global
// setup failed.
std::vector<std::string> SetupDisagreements(const nlohmann::json& info);

// Why the host could not call the plug-in whose file info (PiPL and
// exports, as LibraryFileInfoJson gives them) this is: its PiPL's entry
// point is not among the exports, and, when a C++ (mangled) form of the
// name is, which one; else when `defined` (the library's functions, from
// ReadLibraryFunctions) holds a mangled form kept in by an export map, that
// one. Empty when the entry point is exported.
std::string EntryPointProblem(const nlohmann::json& file_info, const std::vector<std::string>& defined = {});

// Bytes as a terminal may show them: control bytes and DEL as \xHH and the
// backslash doubled, so that a name cannot move the cursor or change colours.
std::string EscapeControlBytes(const std::string& bytes);

// Decodes GBK bytes to UTF-8 (iconv); undecodable bytes become U+FFFD.
std::string GbkToUtf8(const std::string& bytes);
std::string HexBytes(const std::string& bytes);

} // namespace svhost
