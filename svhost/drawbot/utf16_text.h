// Texts of the Drawbot suites: NUL-terminated UTF-16 in, UTF-8 for Cairo.
#pragma once

#include <string>

#include "drawbot_suites.h"

namespace svhost {

// Surrogate pairs become one character; a lone surrogate becomes U+FFFD.
std::string Utf16ToUtf8(const DRAWBOT_UTF16Char* text);

} // namespace svhost
