// The expressions that Repeat puts on each copy and copy null: twelve
// templates, what fills their placeholders, and the streams they go on.
#pragma once

#include <string>
#include <string_view>

#include "aegp_suites.h"

namespace ripplefold {

// Expression texts are formatted into buffers of this size.
constexpr size_t kExpressionSize = 2000;

// What fills a template's placeholders, in the order the template lists them:
// S the source layer's name, E the effect's match name, R and T the labels of
// Repeat Delay and Transform Delay, K the copy number.
struct ExpressionTemplate {
  const char* name;
  AEGP_LayerStream stream;
  const char* fills; // one letter per placeholder
  const char* text;  // %s for each text, %d for the copy number
};

// The copy null's four, in the order they are set: Z, X and Y rotation,
// then position.
constexpr int kNullTemplateCount = 4;
extern const ExpressionTemplate kNullTemplates[kNullTemplateCount];

// The copy's eight, in the order they are set: scale, opacity, anchor point,
// position, orientation, X, Y and Z rotation.
constexpr int kCopyTemplateCount = 8;
extern const ExpressionTemplate kCopyTemplates[kCopyTemplateCount];

// The texts that fill a template, as the host stores them (bytes of its code
// page).
struct ExpressionFills {
  std::string_view sourceName;
  std::string_view effectName;
  std::string_view repeatDelayLabel;
  std::string_view transformDelayLabel;
  int k = 0; // the copy number, from 1
};

// The labels of Repeat Delay and Transform Delay, from the strings that label
// those parameters.
std::string_view RepeatDelayLabel();
std::string_view TransformDelayLabel();

// A text as the inside of a double-quoted string literal of the expression
// language: a double quote and a backslash are escaped, control bytes are
// written as \xHH, and a double-byte character (lead byte 0x81 to 0xFE
// followed by a trail byte 0x40 to 0x7E or 0x80 to 0xFE) is copied whole, so
// that its second byte is never taken for a quote or a backslash. A lead
// byte before any other byte stands alone and is written as \xHH, like a
// control byte: written as it is, it would take the backslash of a following
// escape for its second byte. The literal then names exactly the text, and
// a quote in it is always escaped.
std::string QuoteForExpression(std::string_view text);

// Fills the template into `out`, each text quoted as above. False, with `out`
// empty, when the text would not fit in kExpressionSize bytes (terminating
// NUL included): a name is never cut short.
bool FillTemplate(const ExpressionTemplate& tmpl, const ExpressionFills& fills, std::string* out);

} // namespace ripplefold
