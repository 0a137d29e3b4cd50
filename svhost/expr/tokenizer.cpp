#include "tokenizer.h"

#include <array>
#include <cctype>

namespace svhost::expr {

namespace {

// Operators, longest first so that "===" wins over "==" and "=".
constexpr std::array<const char*, 34> kOperators = {
    "===", "!==", "==", "!=", "<=", ">=", "&&", "||", "+=", "-=", "*=", "/=", "%=", "++", "--", "+", "-",
    "*",   "/",   "%",  "<",  ">",  "!",  "=",  "(",  ")",  "[",  "]",  "{",  "}",  ",",  ";",  ".", "?"};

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

class Lexer {
 public:
  explicit Lexer(const std::string& text) : s_(text) {}

  std::vector<Token> Run() {
    std::vector<Token> out;
    for (;;) {
      bool newline = SkipSpaceAndComments();
      Token t;
      t.offset = i_;
      t.newlineBefore = newline;
      if (i_ >= s_.size()) {
        out.push_back(t);
        return out;
      }
      const char c = s_[i_];
      if (c == '"' || c == '\'')
        t.kind = TokenKind::String, t.text = ReadString(c);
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
        if (end == std::string::npos) throw SyntaxError("unterminated comment", start);
        if (s_.find_first_of("\r\n", i_) < end) newline = true;
        i_ = end + 2;
      } else
        break;
    }
    return newline;
  }

  bool GbkPairAt(size_t at) const {
    if (at + 1 >= s_.size()) return false;
    const auto lead = static_cast<unsigned char>(s_[at]), trail = static_cast<unsigned char>(s_[at + 1]);
    return lead >= 0x81 && lead <= 0xFE && ((trail >= 0x40 && trail <= 0x7E) || (trail >= 0x80 && trail <= 0xFE));
  }

  std::string ReadString(char quote) {
    const size_t start = i_++;
    while (i_ < s_.size()) {
      const char c = s_[i_];
      if (c == '\\' || GbkPairAt(i_)) { // a double-byte character's second byte is never a quote or an escape
        i_ += 2;
        continue;
      }
      if (c == '\n' || c == '\r') break;
      ++i_;
      if (c == quote) return s_.substr(start, i_ - start);
    }
    throw SyntaxError("unterminated string", start);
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
    if (i_ < s_.size() && NamePart(s_[i_])) throw SyntaxError("a name directly after a number", i_);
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
        return o;
      }
    }
    throw SyntaxError("unexpected " + CharacterName(s_[i_]), i_);
  }

  const std::string& s_;
  size_t i_ = 0;
};

} // namespace

SyntaxError::SyntaxError(const std::string& message, size_t at)
    : std::runtime_error(message + " at character " + std::to_string(at + 1)),
      offset(at),
      text(message + " at character " + std::to_string(at + 1)) {}

std::vector<Token> Tokenize(const std::string& text) { return Lexer(text).Run(); }

} // namespace svhost::expr
