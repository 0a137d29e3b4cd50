#include "tokenizer.h"

#include <array>
#include <cctype>

namespace svhost::expr {

namespace {

// Operators, longest first so that "===" wins over "==" and "=".
constexpr std::array<const char*, 35> kOperators = {
    "===", "!==", "==", "!=", "<=", ">=", "&&", "||", "+=", "-=", "*=", "/=", "%=", "++", "--", "=>", "+", "-",
    "*",   "/",   "%",  "<",  ">",  "!",  "=",  "(",  ")",  "[",  "]",  "{",  "}",  ",",  ";",  ".",  "?"};

bool NameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '$'; }
bool NamePart(char c) { return NameStart(c) || std::isdigit(static_cast<unsigned char>(c)); }
bool Digit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// A character for a message: itself in quotes when it prints as itself, its
// byte value otherwise (a NUL or a control character would cut or garble
// the message).
std::string CharacterName(char c) {
  const auto byte = static_cast<unsigned char>(c);
  if (byte >= 0x20 && byte < 0x7F) return std::string("character '") + c + "'";
  static const char kHex[] = "0123456789ABCDEF";
  return std::string("byte 0x") + kHex[byte >> 4] + kHex[byte & 15];
}

// The host byte an engine character stands for (see BytesToEngineText): a
// character below U+0100 is that byte, one from U+0100 is the byte plus 0x100.
unsigned HostByteAt(const std::string& s, size_t i) {
  const auto b = static_cast<unsigned char>(s[i]);
  if (b < 0x80 || i + 1 >= s.size()) return b;
  const unsigned cp = ((b & 0x1Fu) << 6) | (static_cast<unsigned char>(s[i + 1]) & 0x3Fu);
  return cp & 0xFFu;
}

bool Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

class Lexer {
 public:
  explicit Lexer(const std::string& text) : s_(text) {}

  // The character offset of a byte offset: each character of the engine
  // text is one byte of the host's text, so this is the place in the
  // text as the user typed it.
  size_t At(size_t byte) {
    if (byte < countedBytes_) countedBytes_ = countedChars_ = 0;
    for (; countedBytes_ < byte && countedBytes_ < s_.size(); ++countedBytes_)
      if (!Continuation(s_[countedBytes_])) ++countedChars_;
    return countedChars_;
  }

  std::vector<Token> Run() {
    std::vector<Token> out;
    for (;;) {
      bool newline = SkipSpaceAndComments();
      Token t;
      t.offset = At(i_);
      t.newlineBefore = newline;
      if (i_ >= s_.size()) {
        out.push_back(t);
        return out;
      }
      const char c = s_[i_];
      if (c == '"' || c == '\'')
        t.kind = TokenKind::String, t.text = ReadString(c);
      else if (c == '`' || (c == '}' && !substitutions_.empty() && substitutions_.back() == 0))
        t.kind = TokenKind::Template, t.text = ReadTemplatePiece();
      else if (Digit(c) || (c == '.' && i_ + 1 < s_.size() && Digit(s_[i_ + 1])))
        t.kind = TokenKind::Number, t.text = ReadNumber();
      else if (NameStart(c))
        t.kind = TokenKind::Name, t.text = ReadName();
      else if (c == ':')
        t.kind = TokenKind::Operator, t.text = ":", ++i_;
      else
        t.kind = TokenKind::Operator, t.text = ReadOperator();
      out.push_back(std::move(t));
    }
  }

 private:
  // Skips blanks and comments; true when a line break was among them.
  bool SkipSpaceAndComments() {
    bool newline = false;
    while (i_ < s_.size()) {
      const char c = s_[i_];
      if (c == '\n' || c == '\r')
        newline = true, ++i_;
      else if (c == ' ' || c == '\t' || c == '\f' || c == '\v')
        ++i_;
      else if (c == '/' && i_ + 1 < s_.size() && s_[i_ + 1] == '/') {
        while (i_ < s_.size() && s_[i_] != '\n' && s_[i_] != '\r') ++i_;
      } else if (c == '/' && i_ + 1 < s_.size() && s_[i_ + 1] == '*') {
        const size_t start = i_;
        const size_t end = s_.find("*/", i_ + 2);
        if (end == std::string::npos) throw SyntaxError("unterminated comment", At(start));
        for (size_t k = i_; k < end && !newline; ++k) newline = s_[k] == '\n' || s_[k] == '\r';
        i_ = end + 2;
      } else
        break;
    }
    return newline;
  }

  std::string ReadString(char quote) {
    const size_t start = i_++;
    while (i_ < s_.size()) {
      const char c = s_[i_];
      // An escape takes the next byte: a character beyond ASCII is bytes from
      // 0x80 up, none of them a quote or a backslash (the text is decoded
      // from the host's code page before it is read, as the engine reads it).
      if (c == '\\') {
        i_ += 2;
        continue;
      }
      if (c == '\n' || c == '\r') break;
      ++i_;
      if (c == quote) return s_.substr(start, i_ - start);
    }
    throw SyntaxError("unterminated string", At(start));
  }

  // A piece of a template literal, from its opening '`' (or the '}' that
  // ends a substitution) to its closing '`' or the "${" that opens the next
  // substitution. Line breaks belong to the text; an escape takes the next
  // character, as in strings.
  std::string ReadTemplatePiece() {
    const size_t start = i_;
    if (s_[i_] == '}') substitutions_.pop_back();
    ++i_;
    while (i_ < s_.size()) {
      const char c = s_[i_];
      if (c == '\\') {
        i_ += 2;
        continue;
      }
      if (c == '`') {
        ++i_;
        return s_.substr(start, i_ - start);
      }
      if (c == '$' && i_ + 1 < s_.size() && s_[i_ + 1] == '{') {
        i_ += 2;
        substitutions_.push_back(0);
        return s_.substr(start, i_ - start);
      }
      ++i_;
    }
    throw SyntaxError("unterminated template", At(start));
  }

  std::string ReadNumber() {
    const size_t start = i_;
    if (s_[i_] == '0' && i_ + 1 < s_.size() && (s_[i_ + 1] == 'x' || s_[i_ + 1] == 'X')) {
      i_ += 2;
      while (i_ < s_.size() && std::isxdigit(static_cast<unsigned char>(s_[i_]))) ++i_;
    } else {
      while (i_ < s_.size() && Digit(s_[i_])) ++i_;
      if (i_ < s_.size() && s_[i_] == '.') {
        ++i_;
        while (i_ < s_.size() && Digit(s_[i_])) ++i_;
      }
      if (i_ < s_.size() && (s_[i_] == 'e' || s_[i_] == 'E')) {
        size_t j = i_ + 1;
        if (j < s_.size() && (s_[j] == '+' || s_[j] == '-')) ++j;
        if (j < s_.size() && Digit(s_[j])) {
          i_ = j;
          while (i_ < s_.size() && Digit(s_[i_])) ++i_;
        }
      }
    }
    if (i_ < s_.size() && NamePart(s_[i_])) throw SyntaxError("a name directly after a number", At(i_));
    return s_.substr(start, i_ - start);
  }

  std::string ReadName() {
    const size_t start = i_;
    while (i_ < s_.size() && NamePart(s_[i_])) ++i_;
    return s_.substr(start, i_ - start);
  }

  std::string ReadOperator() {
    for (const char* op : kOperators) {
      const std::string o(op);
      if (s_.compare(i_, o.size(), o) == 0) {
        i_ += o.size();
        // Braces inside a substitution: the one that ends it is not theirs.
        if (!substitutions_.empty() && o == "{") ++substitutions_.back();
        if (!substitutions_.empty() && o == "}") --substitutions_.back();
        return o;
      }
    }
    throw SyntaxError("unexpected " + CharacterName(char(HostByteAt(s_, i_))), At(i_));
  }

  const std::string& s_;
  size_t i_ = 0;
  // For each template substitution open, innermost last: the braces opened
  // inside it and not yet closed.
  std::vector<int> substitutions_;
  size_t countedBytes_ = 0, countedChars_ = 0; // At()'s place so far
};

} // namespace

SyntaxError::SyntaxError(const std::string& message, size_t at)
    : std::runtime_error(message + " at character " + std::to_string(at + 1)),
      offset(at),
      text(message + " at character " + std::to_string(at + 1)) {}

std::vector<Token> Tokenize(const std::string& text) { return Lexer(text).Run(); }

} // namespace svhost::expr
