/*
 * Decodes NUL-terminated UTF-16 one unit at a time, joining surrogate pairs and encoding each
 * character into one to four UTF-8 bytes.
 */
#include "utf16_text.h"

namespace svhost {

namespace {

void AppendUtf8(std::string& out, uint32_t c) {
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | (c >> 6));
    out += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xF0 | (c >> 18));
    out += char(0x80 | ((c >> 12) & 0x3F));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

bool IsHigh(uint32_t u) { return u >= 0xD800 && u < 0xDC00; }
bool IsLow(uint32_t u) { return u >= 0xDC00 && u < 0xE000; }

} // namespace

std::string Utf16ToUtf8(const DRAWBOT_UTF16Char* text) {
  std::string out;
  for (const DRAWBOT_UTF16Char* p = text; *p; ++p) {
    uint32_t c = *p;
    // At the terminator p[1] is 0, which is no low surrogate, so the read stops there. D83D DE00
    // gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    if (IsHigh(c) && IsLow(p[1])) {
      c = 0x10000 + ((c - 0xD800) << 10) + (uint32_t(p[1]) - 0xDC00);
      ++p;
    } else if (IsHigh(c) || IsLow(c)) {
      c = 0xFFFD;
    }
    AppendUtf8(out, c);
  }
  return out;
}

} // namespace svhost
