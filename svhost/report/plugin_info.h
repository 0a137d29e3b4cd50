// `svhost info`: what a plug-in declares, as text or JSON.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace svhost {

class Host;
struct LoadedPlugin;

nlohmann::json PluginInfoJson(Host& host, LoadedPlugin& plugin);
// What can be read from a library file without loading it: its PiPL and its
// exports (for a library built for another system, e.g. a .aex on Linux).
nlohmann::json LibraryFileInfoJson(const std::string& path);
std::string PluginInfoText(const nlohmann::json& info);

// Decodes GBK bytes to UTF-8 (iconv); undecodable bytes become U+FFFD.
std::string GbkToUtf8(const std::string& bytes);
std::string HexBytes(const std::string& bytes);

} // namespace svhost
