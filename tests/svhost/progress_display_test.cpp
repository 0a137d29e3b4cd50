// Progress on standard error: a bar redrawn in place on a terminal, plain
// lines anywhere else, and the end shown once.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "cli/progress_display.h"

namespace {

// What the display prints for the Info panel texts "(1/N)" .. "(N+1/N)",
// the last one past the total as the effect's last step reports it.
std::string Shown(bool terminal, unsigned total) {
  std::FILE* file = std::tmpfile();
  svhost::ProgressDisplay display(file, terminal);
  display.Show("Wavecrest"); // not progress: ignored
  for (unsigned n = 1; n <= total + 1; ++n) display.Show("(" + std::to_string(n) + "/" + std::to_string(total) + ")");
  std::string text(size_t(std::ftell(file)), '\0');
  std::rewind(file);
  text.resize(std::fread(text.data(), 1, text.size(), file));
  std::fclose(file);
  return text;
}

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

} // namespace

TEST(ProgressDisplay, BarOnATerminalPlainLinesElsewhere) {
  const struct {
    const char* name;
    bool terminal;
    const char* first;
    const char* last;
    bool carriageReturns;
  } cases[] = {
      {"a terminal", true, "\r[", "[########################################] 150/150\n", true},
      {"a file or pipe", false, "progress: 1/150\n", "progress: 150/150\n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = Shown(c.terminal, 150);
    EXPECT_EQ(text.rfind(c.first, 0), 0u) << text;
    ASSERT_GE(text.size(), std::string(c.last).size());
    EXPECT_EQ(text.substr(text.size() - std::string(c.last).size()), c.last);
    EXPECT_EQ(Count(text, "150/150"), 1u) << "the end shows once";
    EXPECT_EQ(text.find('\r') != std::string::npos, c.carriageReturns);
    if (!c.terminal) {
      EXPECT_LT(Count(text, "\n"), 150u) << "not a line per step";
    }
  }
}

// Only "(n/N)" with a total moves the display; other Info panel texts,
// malformed counts included, are ignored.
TEST(ProgressDisplay, ReadsOnlyStepCounts) {
  const struct {
    const char* text;
    const char* shown; // on a file, the first progress line is printed at once
  } cases[] = {
      {"(3/10)", "progress: 3/10\n"},
      {"(12/10)", "progress: 10/10\n"},
      {"(3/10) video 3/10 frames, 41 fps, 1 s left", "progress: video 3/10 frames, 41 fps, 1 s left\n"},
      {"(3/10)words", "progress: 3/10\n"},
      {"(0/0)", ""},
      {"(3/)", ""},
      {"(/10)", ""},
      {"(3/10", ""},
      {"3/10)", ""},
      {"(3-10)", ""},
      {"(a/10)", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::FILE* file = std::tmpfile();
    svhost::ProgressDisplay(file, false).Show(c.text);
    std::string text(size_t(std::ftell(file)), '\0');
    std::rewind(file);
    text.resize(std::fread(text.data(), 1, text.size(), file));
    std::fclose(file);
    EXPECT_EQ(text, c.shown);
  }
}
