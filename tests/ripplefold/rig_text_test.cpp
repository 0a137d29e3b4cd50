// The texts of the rig, without a host: the names of its layers and the test
// that recognises them, the twelve expressions filled byte for byte, and the
// quoting of a layer name inside them.
#include <gtest/gtest.h>

#include <string>

#include "expected_expressions.h"
#include "rig/expression_templates.h"
#include "rig/rig_names.h"

namespace {

using namespace ripplefold;

TEST(RigNames, AreFormattedWithTheLayerId) {
  char name[kRigNameSize];
  ASSERT_TRUE(MasterNullName(42, name));
  EXPECT_STREQ(name, "Main[42]");
  ASSERT_TRUE(BaseNullName(42, name));
  EXPECT_STREQ(name, "[000]42Null");
  ASSERT_TRUE(CopyName(7, 42, name));
  EXPECT_STREQ(name, "[007]42");
  ASSERT_TRUE(CopyNullName(999, 2147483647, name));
  EXPECT_STREQ(name, "[999]2147483647Null"); // the longest: 19 characters
  ASSERT_TRUE(CopyNullName(1, -2147483647 - 1, name));
  EXPECT_STREQ(name, "[001]-2147483648Null");
}

TEST(RigNames, MatchReplicaNameAsTheSchemeSays) {
  struct Case {
    const char* id;
    const char* name;
    bool allowNulls;
    bool match;
  } cases[] = {
      {"42", "[007]42", false, true},
      {"42", "[007]42", true, true},
      {"42", "[007]42Null", true, true},
      {"42", "[007]42Null", false, false},
      {"42", "[000]42Null", true, true},
      {"42", "Main[42]", false, true},
      {"42", "Main[42]", true, true},
      {"42", "Main[42] and more", false, true}, // what follows "]" is not looked at
      {"42", "[007]421", true, false},
      {"42", "[07]42", true, false},
      {"42", "Main[421]", true, false},
      {"42", "Main[4]", true, false},
      {"42", "Main[42", true, false},
      {"42", "[0a7]42", true, false},
      {"42", "[007]43", true, false},
      {"42", "[007]42Nul", true, false},
      {"42", "[007]42null", true, false},
      {"42", "[007]42XNull", true, false},
      {"42", "(007)42", true, false},
      {"42", "Src", true, false},
      {"42", "", true, false},
      {"4", "[999]4", false, true},
      {"4", "[999]42", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.id) + " / " + c.name + (c.allowNulls ? " (nulls allowed)" : ""));
    EXPECT_EQ(MatchReplicaName(c.id, c.name, c.allowNulls), c.match);
  }
}

std::string Fill(const ExpressionTemplate& t, const std::string& source, int k) {
  std::string out;
  EXPECT_TRUE(
      FillTemplate(t, ExpressionFills{source, "sv Ripplefold", RepeatDelayLabel(), TransformDelayLabel(), k}, &out));
  return out;
}

TEST(ExpressionTemplates, CopyThreeIsFilledByteForByte) {
  struct Case {
    const ExpressionTemplate& tmpl;
    AEGP_LayerStream stream;
    std::string text;
  } cases[] = {
      {kNullTemplates[0], 3, rftest::NullZRotate3()},
      {kNullTemplates[1], 8, rftest::NullXRotate3()},
      {kNullTemplates[2], 9, rftest::NullYRotate3()},
      {kNullTemplates[3], 1, rftest::NullPosition3()},
      {kCopyTemplates[0], 2, rftest::CopyScale3()},
      {kCopyTemplates[1], 4, rftest::CopyOpacity3()},
      {kCopyTemplates[2], 0, rftest::CopyFollow3("anchorPoint")},
      {kCopyTemplates[3], 1, rftest::CopyFollow3("position")},
      {kCopyTemplates[4], 10, rftest::CopyFollow3("orientation")},
      {kCopyTemplates[5], 8, rftest::CopyFollow3("rotationX")},
      {kCopyTemplates[6], 9, rftest::CopyFollow3("rotationY")},
      {kCopyTemplates[7], 3, rftest::CopyFollow3("rotation")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tmpl.name);
    EXPECT_EQ(c.tmpl.stream, c.stream);
    EXPECT_EQ(Fill(c.tmpl, "Src", 3), c.text);
  }
}

TEST(ExpressionTemplates, DelayLabelsAreTheParameterLabelsWithTheirSpaces) {
  EXPECT_EQ(std::string(RepeatDelayLabel()), rftest::kRd);
  EXPECT_EQ(RepeatDelayLabel().size(), 20u);
  EXPECT_EQ(std::string(TransformDelayLabel()), rftest::kTd);
  EXPECT_EQ(TransformDelayLabel().size(), 21u);
}

TEST(ExpressionTemplates, NamesAreQuotedAsStringLiterals) {
  struct Case {
    const char* name;
    std::string text;
    std::string quoted;
  } cases[] = {
      {"plain", "Layer 1", "Layer 1"},
      {"double quote", "say \"hi\"", "say \\\"hi\\\""},
      {"backslash", "a\\b", "a\\\\b"},
      {"injection", "x\"); app.quit(); (\"", "x\\\"); app.quit(); (\\\""},
      {"control bytes", std::string("tab\there\nnew"), "tab\\x09here\\x0Anew"},
      // The second byte of a double-byte character may be 0x5C or 0x22: it
      // belongs to the character and is copied as it is.
      {"double-byte character with a backslash byte", "\x81\x5c-\\", "\x81\x5c-\\\\"},
      {"double-byte characters", "\xd6\xd8\xb8\xb4", "\xd6\xd8\xb8\xb4"},
      // A lead byte pairs only with a trail byte (0x40 to 0x7E, 0x80 to
      // 0xFE); on its own it is written as \xHH, so that it cannot take the
      // backslash of the next escape for its second byte.
      {"lone lead byte at the end", "a\x81", "a\\x81"},
      {"lone lead byte before a quote", "\x81\"x", "\\x81\\\"x"},
      {"lone lead byte before a control byte", "\x81\x01", "\\x81\\x01"},
      {"lead byte before 0x7F and 0xFF", "\x81\x7f\xfe\xff", "\\x81\x7f\\xFE\xff"},
      {"trail bytes at the edges", "\x81\x40\x81\x7e\x81\x80\xfe\xfe", "\x81\x40\x81\x7e\x81\x80\xfe\xfe"},
      {"a pair, then a lone lead byte", "\xfe\xfe\xfe\"", "\xfe\xfe\\xFE\\\""},
      {"bytes that lead nothing", "\x80\xff\"", "\x80\xff\\\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(QuoteForExpression(c.text), c.quoted);
  }
}

TEST(ExpressionTemplates, AQuoteInTheSourceNameIsEscapedInEveryPlace) {
  const std::string text = Fill(kCopyTemplates[3], "My \"best\" layer", 1);
  EXPECT_EQ(text, "src=thisComp.layer(\"My \\\"best\\\" layer\"); lt=time-1*src.effect(\"sv Ripplefold\")(\"" +
                      rftest::kTd + "\"); src.position.valueAtTime(lt)");
}

TEST(ExpressionTemplates, ATextThatCannotFitIsRefusedNotCut) {
  std::string out = "old";
  const std::string huge(1000, '"'); // 2000 bytes once escaped
  EXPECT_FALSE(FillTemplate(
      kNullTemplates[3], ExpressionFills{huge, "sv Ripplefold", RepeatDelayLabel(), TransformDelayLabel(), 1}, &out));
  EXPECT_TRUE(out.empty());
  // The longest real fill (a 31-byte name of quotes) still fits.
  const std::string longest(31, '"');
  EXPECT_TRUE(FillTemplate(kNullTemplates[3],
                           ExpressionFills{longest, "sv Ripplefold", RepeatDelayLabel(), TransformDelayLabel(), 999},
                           &out));
  EXPECT_LT(out.size(), kExpressionSize);
}

} // namespace
