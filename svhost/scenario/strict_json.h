// Reading a scenario's JSON text strictly: a key that appears twice in one
// object is ambiguous and refused (naming its key path), and nesting deeper
// than kMaxJsonDepth is refused before it can exhaust the stack of the code
// that walks, copies or prints the document.
#pragma once

#include <istream>

#include <nlohmann/json.hpp>

namespace svhost {

inline constexpr int kMaxJsonDepth = 64;

// Throws nlohmann::json::parse_error for malformed text and
// std::runtime_error for duplicate keys and deep nesting.
nlohmann::json ParseStrictJson(std::istream& in);

} // namespace svhost
