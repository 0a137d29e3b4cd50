// The host's text as the engine's: each byte of the host's code page becomes
// one character, so that every reader of an expression text (the rewriter and
// the engine) sees the same characters, and an offset in characters is one in
// the host's bytes.
#pragma once

#include <cstddef>
#include <string>

namespace svhost {

// Bytes as the engine's text (each byte the character of the same code,
// written as UTF-8; the two bytes of a double-byte character as U+0100 plus
// each byte, so that a second byte that reads as ASCII stays part of its
// character), and back; characters that stand for no byte become '?'.
std::string BytesToEngineText(const std::string& bytes);
std::string EngineTextToBytes(const std::string& text);

// The engine's text (UTF-8, as above) as UTF-16, for an engine that reads
// UTF-16; and UTF-16 engine characters back to the host's bytes. The
// decoding from the host's bytes happens once, in BytesToEngineText.
std::u16string EngineTextToUtf16(const std::string& text);
std::string Utf16ToBytes(const char16_t* chars, size_t count);

} // namespace svhost
