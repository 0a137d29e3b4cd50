// The tokens of an expression text: numbers, strings, names and operators,
// with comments left out. Strings keep their quotes and escapes as written,
// so the rewritten program carries them unchanged.
//
// The text is the engine's text (the host's bytes decoded, see
// BytesToEngineText), so that the tokens end where the engine's do; offsets
// count characters, which are the host text's bytes.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

namespace svhost::expr {

// A template literal is read in pieces: the text up to its first
// substitution ("`a ${" or the whole "`a`" when it has none), the text
// between two substitutions ("} b ${") and the text after the last ("} c`"),
// each a Template token kept as written; the substitutions' tokens come
// between them.
enum class TokenKind { Number, String, Name, Operator, Template, End };

struct Token {
  TokenKind kind = TokenKind::End;
  std::string text;
  size_t offset = 0;          // character offset in the text (the host text's byte offset)
  bool newlineBefore = false; // a line break (or a comment holding one) precedes it
};

// A fault in the text, at a byte offset. `text` is the whole message: what()
// ends at the first NUL, and a message may quote a token holding one.
struct SyntaxError : std::runtime_error {
  SyntaxError(const std::string& message, size_t offset);
  size_t offset;
  std::string text;
};

// The text's tokens, ending with one End token. Throws SyntaxError for an
// unterminated string or comment and for a character that starts no token.
std::vector<Token> Tokenize(const std::string& text);

} // namespace svhost::expr
