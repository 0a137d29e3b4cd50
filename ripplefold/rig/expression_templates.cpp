/*
 * Builds the expression texts for copies and copy nulls from printf-like templates. Each template
 * pairs its text with a string of fill letters, one per placeholder in order. FillTemplate walks
 * the text and replaces each placeholder with the next letter's value from FillFor; names and
 * labels pass through QuoteForExpression, which escapes per byte but keeps double-byte characters
 * whole. A result of kExpressionSize bytes or more is rejected. The delay labels are read from the
 * parameter table, so the expressions name the parameters exactly as they are labelled.
 */
#include "expression_templates.h"

#include <cstdio>

#include "param_ids.h"
#include "param_table.h"

namespace ripplefold {

namespace {

// Letters match the template's placeholders in order. For example, the rotate text's %s %s %d %s
// %s %s %d gives S E K S E R K.
constexpr const char* kRotateFills = "SEKSERK";
// Thirteen placeholders: the source, the copy number for the time shift, then effect and label
// lookups, each offset scaled by the copy number.
constexpr const char* kPositionFills = "SKEREKEKEKEEE";
// rt shifts by k times Repeat Delay (R) and lt by k times Transform Delay (T). With k = 2 and a
// Transform Delay of 0.1, lt is time minus 0.2.
constexpr const char* kStepFills = "SKERKETEK";
constexpr const char* kFollowFills = "SKET";

} // namespace

const ExpressionTemplate kNullTemplates[kNullTemplateCount] = {
    {"NullZRotateExpr", AEGP_LayerStream_ROTATION, kRotateFills,
     R"(thisComp.layer("%s").effect("%s")("Z Rotate").valueAtTime(time-%d*thisComp.layer("%s").effect("%s")("%s"))*%d)"},
    {"NullXRotateExpr", AEGP_LayerStream_ROTATE_X, kRotateFills,
     R"(thisComp.layer("%s").effect("%s")("X Rotate").valueAtTime(time-%d*thisComp.layer("%s").effect("%s")("%s"))*%d)"},
    {"NullYRotateExpr", AEGP_LayerStream_ROTATE_Y, kRotateFills,
     R"(thisComp.layer("%s").effect("%s")("Y Rotate").valueAtTime(time-%d*thisComp.layer("%s").effect("%s")("%s"))*%d)"},
    {"NullPositionExpr", AEGP_LayerStream_POSITION, kPositionFills,
     R"(src=thisComp.layer("%s"); t=time-%d*src.effect("%s")("%s"); x=src.effect("%s")("X Offset").valueAtTime(t)*%d; )"
     R"(y=src.effect("%s")("Y Offset").valueAtTime(t)*%d; z=src.effect("%s")("Z Offset").valueAtTime(t)*%d; )"
     R"(rx=src.effect("%s")("X Offset Random"); ry=src.effect("%s")("Y Offset Random"); )"
     R"(rz=src.effect("%s")("Z Offset Random"); seedRandom(0,true); rnd=random([-rx,-ry,-rz],[rx,ry,rz]); [x,y,z]+rnd)"},
};

const ExpressionTemplate kCopyTemplates[kCopyTemplateCount] = {
    {"CopyScaleExpr", AEGP_LayerStream_SCALE, kStepFills,
     R"(src=thisComp.layer("%s"); rt=time-%d*src.effect("%s")("%s"); lt=time-%d*src.effect("%s")("%s"); )"
     R"(src.scale.valueAtTime(lt) + src.effect("%s")("Scale").valueAtTime(rt)*%d*[1,1,1])"},
    {"CopyOpacityExpr", AEGP_LayerStream_OPACITY, kStepFills,
     R"(src=thisComp.layer("%s"); rt=time-%d*src.effect("%s")("%s"); lt=time-%d*src.effect("%s")("%s"); )"
     R"(src.opacity.valueAtTime(lt) + src.effect("%s")("Opacity").valueAtTime(rt)*%d)"},
    {"CopyAnchorPointExpr", AEGP_LayerStream_ANCHORPOINT, kFollowFills,
     R"(src=thisComp.layer("%s"); lt=time-%d*src.effect("%s")("%s"); src.anchorPoint.valueAtTime(lt))"},
    {"CopyPositionExpr", AEGP_LayerStream_POSITION, kFollowFills,
     R"(src=thisComp.layer("%s"); lt=time-%d*src.effect("%s")("%s"); src.position.valueAtTime(lt))"},
    {"CopyOrientationExpr", AEGP_LayerStream_ORIENTATION, kFollowFills,
     R"(src=thisComp.layer("%s"); lt=time-%d*src.effect("%s")("%s"); src.orientation.valueAtTime(lt))"},
    {"CopyRotationXExpr", AEGP_LayerStream_ROTATE_X, kFollowFills,
     R"(src=thisComp.layer("%s"); lt=time-%d*src.effect("%s")("%s"); src.rotationX.valueAtTime(lt))"},
    {"CopyRotationYExpr", AEGP_LayerStream_ROTATE_Y, kFollowFills,
     R"(src=thisComp.layer("%s"); lt=time-%d*src.effect("%s")("%s"); src.rotationY.valueAtTime(lt))"},
    {"CopyRotationExpr", AEGP_LayerStream_ROTATION, kFollowFills,
     R"(src=thisComp.layer("%s"); lt=time-%d*src.effect("%s")("%s"); src.rotation.valueAtTime(lt))"},
};

// The table starts after the input layer, so index 21 (kRepeatDelay) is row 20; both rows have
// labels, never null.
std::string_view RepeatDelayLabel() { return kParamTable[kRepeatDelay - 1].label; }
std::string_view TransformDelayLabel() { return kParamTable[kTransformDelay - 1].label; }

namespace {

bool IsLeadByte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }
// Excludes 0x7F and everything below 0x40, so neither a quote nor a control byte can complete a
// pair.
bool IsTrailByte(unsigned char c) { return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFE); }

// A byte as \xHH: the literal holds the byte's value whatever surrounds it.
void AppendHexEscape(std::string& out, unsigned char c) {
  // Five bytes hold a backslash, an x, two hex digits and the NUL.
  char hex[5];
  std::snprintf(hex, sizeof hex, "\\x%02X", c);
  out += hex;
}

} // namespace

std::string QuoteForExpression(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    // The next byte must exist and be a trail byte. For example, 0xB2 0x5C is copied unchanged,
    // since 0x5C belongs to the character.
    const bool pair = IsLeadByte(c) && i + 1 < text.size() && IsTrailByte(static_cast<unsigned char>(text[i + 1]));
    if (pair) { // a double-byte character, copied whole
      out += text[i];
      out += text[++i];
    } else if (c == '"' || c == '\\') {
      out += '\\';
      out += char(c);
    } else if (c < 0x20 || IsLeadByte(c)) {
      // A lead byte on its own is escaped too: written as it is, it would
      // pair with the backslash of an escape after it (0x5C is a trail byte)
      // and let the quote that follows end the literal.
      AppendHexEscape(out, c);
    } else {
      // Other printable bytes, 0x7F, 0x80 and 0xFF among them, are copied unchanged.
      out += char(c);
    }
  }
  return out;
}

namespace {

// Any letter other than S, E, R or T, K included, yields the copy number in decimal.
std::string FillFor(char which, const ExpressionFills& fills) {
  switch (which) {
    case 'S': return QuoteForExpression(fills.sourceName);
    case 'E': return QuoteForExpression(fills.effectName);
    case 'R': return QuoteForExpression(fills.repeatDelayLabel);
    case 'T': return QuoteForExpression(fills.transformDelayLabel);
    default: return std::to_string(fills.k);
  }
}

} // namespace

bool FillTemplate(const ExpressionTemplate& tmpl, const ExpressionFills& fills, std::string* out) {
  out->clear();
  const char* next_fill = tmpl.fills;
  for (const char* p = tmpl.text; *p; ++p) {
    // Once the fill letters run out, a remaining % is copied literally.
    if (p[0] == '%' && (p[1] == 's' || p[1] == 'd') && *next_fill) {
      *out += FillFor(*next_fill++, fills);
      // Skips the conversion letter after the %.
      ++p;
    } else {
      *out += *p;
    }
  }
  // 1999 bytes plus the NUL fit; exactly 2000 bytes fail and leave out empty.
  if (out->size() < kExpressionSize) return true;
  out->clear();
  return false;
}

} // namespace ripplefold
