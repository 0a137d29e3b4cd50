#include "engine_text.h"

namespace svhost {

namespace {

bool IsGbkLead(unsigned char b) { return b >= 0x81 && b <= 0xFE; }
bool IsGbkTrail(unsigned char b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFE); }

// Bytes of a double-byte character go to the engine as U+0100 plus the
// byte, so that a second byte that reads as ASCII (a backslash, a quote)
// stays part of its character, as the host reads its code page.
constexpr unsigned kPairedByteBase = 0x100;

void AppendCodePoint(std::string& out, unsigned cp) {
  if (cp < 0x80) {
    out += char(cp);
  } else {
    out += char(0xC0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3F));
  }
}

} // namespace

std::string BytesToEngineText(const std::string& bytes) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (size_t i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (IsGbkLead(b) && i + 1 < bytes.size() && IsGbkTrail(static_cast<unsigned char>(bytes[i + 1]))) {
      AppendCodePoint(out, kPairedByteBase + b);
      AppendCodePoint(out, kPairedByteBase + static_cast<unsigned char>(bytes[++i]));
    } else {
      AppendCodePoint(out, b);
    }
  }
  return out;
}

std::string EngineTextToBytes(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    size_t len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    if (len == 1)
      out += char(b);
    else {
      const unsigned cp = len == 2 && i + 1 < text.size()
                              ? ((b & 0x1Fu) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3Fu)
                              : 0x800u; // longer: no host byte
      out += cp <= 0xFF ? char(cp) : cp < kPairedByteBase + 0x100 ? char(cp - kPairedByteBase) : '?';
    }
    i += len;
  }
  return out;
}

std::u16string EngineTextToUtf16(const std::string& text) {
  std::u16string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      out += char16_t(b);
      ++i;
    } else if (b < 0xE0 && i + 1 < text.size()) { // the engine's text has nothing beyond two bytes
      out += char16_t(((b & 0x1Fu) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3Fu));
      i += 2;
    } else {
      out += u'?';
      i += b < 0xF0 ? 3 : 4;
    }
  }
  return out;
}

std::string Utf16ToBytes(const char16_t* chars, size_t count) {
  std::string out(count, '?');
  for (size_t i = 0; i < count; ++i) {
    const unsigned c = chars[i];
    if (c <= 0xFF)
      out[i] = char(c);
    else if (c < kPairedByteBase + 0x100)
      out[i] = char(c - kPairedByteBase);
  }
  return out;
}

} // namespace svhost
