// The host's sprintf callback formats each conversion from the caller's
// argument list itself (so that a Windows plug-in's list can be read):
// expected texts are what printf gives for the same format and arguments.
#include <cstdarg>
#include <string>

#include <gtest/gtest.h>

#include "host/printf_format.h"

namespace {

using svhost::PrintfPlatform;

std::string Format(const PrintfPlatform& platform, const char* format, ...) {
  va_list list;
  va_start(list, format);
  svhost::PluginVaArgs args(list);
  std::string text = svhost::FormatPrintf(format, args, platform);
  va_end(list);
  return text;
}

constexpr PrintfPlatform kLinux{8};
constexpr PrintfPlatform kWindows{4};

TEST(PrintfFormat, ConversionsAsPrintfGivesThem) {
  EXPECT_EQ(Format(kLinux, "(%d/%d)", 3, 25), "(3/25)");
  EXPECT_EQ(Format(kLinux, "%.17g %g", 0.1, 1e-5), "0.10000000000000001 1e-05");
  EXPECT_EQ(Format(kLinux, "%5.2f|%-4d|%04x|%X|%o", 3.14159, 7, 255, 3054u, 8u), " 3.14|7   |00ff|BEE|10");
  EXPECT_EQ(Format(kLinux, "%s and %c, %+d", "text", 'x', 5), "text and x, +5");
  EXPECT_EQ(Format(kLinux, "%*d|%-*d|%.*f", 5, 42, 3, 1, 2, 2.5), "   42|1  |2.50");
  EXPECT_EQ(Format(kLinux, "100%% of %u", 4000000000u), "100% of 4000000000");
  EXPECT_EQ(Format(kLinux, "%e", 12345.678), "1.234568e+04");
  EXPECT_EQ(Format(kLinux, "%s", static_cast<const char*>(nullptr)), "(null)");
  EXPECT_EQ(Format(kLinux, "no conversion"), "no conversion");
}

TEST(PrintfFormat, IntegerLengthsNarrowAndExtendAsTheConversionReadsThem) {
  EXPECT_EQ(Format(kLinux, "%hhd %hhu %hd %hu", 300, 300, 70000, 70000), "44 44 4464 4464");
  EXPECT_EQ(Format(kLinux, "%lld %llu", 1234567890123LL, 18446744073709551615ULL),
            "1234567890123 18446744073709551615");
  EXPECT_EQ(Format(kLinux, "%zu %td %jd", size_t(7), ptrdiff_t(-8), 9LL), "7 -8 9");
  EXPECT_EQ(Format(kLinux, "%I64d %I32d", -5000000000LL, -3), "-5000000000 -3");
  // A Linux long is 64 bits; a Windows plug-in's is 32, passed in a 64-bit slot.
  EXPECT_EQ(Format(kLinux, "%ld", -5000000000L), "-5000000000");
  EXPECT_EQ(Format(kWindows, "%ld %lu", -7, 4294967295u), "-7 4294967295");
}

TEST(PrintfFormat, WhatCannotBeFormattedSafelyIsLeftAsItStands) {
  int written = 99;
  EXPECT_EQ(Format(kLinux, "a%nb%d", &written, 4), "ab4");
  EXPECT_EQ(written, 99); // %n writes nothing into the caller's memory
  EXPECT_EQ(Format(kLinux, "x=%d %y then %d", 1, 2), "x=1 %y then %d");
  EXPECT_EQ(Format(kLinux, "%Lf %ls", 1.0, "w"), "%Lf %ls");
  EXPECT_EQ(Format(kLinux, "ends with %"), "ends with %");
}

} // namespace
