// Progress of long actions on standard error, following the Info panel's
// "(n/N)" texts; words after it ("(n/N) video n/N frames, 41 fps, 2 s
// left") are shown in place of "n/N". On a terminal a bar redraws in place; anywhere else (a file,
// a pipe) a plain line is printed at most every few seconds and at the end,
// so that logs stay readable.
#pragma once

#include <chrono>
#include <cstdio>
#include <string>

namespace svhost {

class ProgressDisplay {
 public:
  // Writes to `out`; `terminal` says whether it is a terminal.
  ProgressDisplay(std::FILE* out, bool terminal) : out_(out), terminal_(terminal) {}
  // Standard error, drawn as a bar when it is a terminal.
  static ProgressDisplay ForStandardError();

  // Seconds between plain lines.
  static constexpr double kLineInterval = 5.0;

  // Names what the steps are: lines and bars read "WORK n/N UNIT" ("keys
  // 23/100 keyframes") instead of "progress: n/N". A new work starts its
  // count afresh.
  void SetWork(const std::string& work, const std::string& unit);

  // Hears one Info panel text; other texts are ignored.
  void Show(const std::string& info_text);

 private:
  void DrawBar(unsigned shown, unsigned total, const std::string& words);
  void PrintLine(unsigned shown, unsigned total, const std::string& words);

  std::FILE* out_;
  bool terminal_;
  std::string work_, unit_;
  bool printed_ = false;
  unsigned lastShown_ = 0;
  size_t drawnWords_ = 0; // the length of the words on the bar's line
  std::chrono::steady_clock::time_point lastLine_{};
};

} // namespace svhost
