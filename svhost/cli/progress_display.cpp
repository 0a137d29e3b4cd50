#include "progress_display.h"

#include <algorithm>
#include <charconv>
#include <unistd.h>

namespace svhost {

namespace {

// Reads "(n/N)" (decimal digits only), as the effect shows its steps; the
// text arrives once per keyframe, so it is parsed by hand, not scanned.
bool ParseSteps(const std::string& text, unsigned* n, unsigned* total) {
  const char* p = text.data();
  const char* end = p + text.size();
  if (p == end || *p++ != '(') return false;
  auto number = [&](unsigned* out, char after) {
    const auto [next, ec] = std::from_chars(p, end, *out);
    if (ec != std::errc() || next == end || *next != after) return false;
    p = next + 1;
    return true;
  };
  return number(n, '/') && number(total, ')');
}

} // namespace

ProgressDisplay ProgressDisplay::ForStandardError() { return ProgressDisplay(stderr, isatty(STDERR_FILENO) == 1); }

void ProgressDisplay::SetWork(const std::string& work, const std::string& unit) {
  if (work == work_ && unit == unit_) return;
  work_ = work;
  unit_ = unit;
  printed_ = false;
  lastShown_ = 0;
}

void ProgressDisplay::Show(const std::string& text) {
  unsigned n = 0, total = 0;
  if (!ParseSteps(text, &n, &total) || total == 0) return;
  const unsigned shown = std::min(n, total);
  // The last step may report one past the total: the end shows once.
  if (shown == total && lastShown_ == total) return;
  lastShown_ = shown;
  if (terminal_)
    DrawBar(shown, total);
  else
    PrintLine(shown, total);
}

void ProgressDisplay::DrawBar(unsigned shown, unsigned total) {
  if (shown != total && shown % std::max(1u, total / 100) != 0) return;
  const int width = 40, filled = int(width * double(shown) / total);
  std::fprintf(out_, "\r%s%s[%s%s] %u/%u%s%s", work_.c_str(), work_.empty() ? "" : " ",
               std::string(size_t(filled), '#').c_str(), std::string(size_t(width - filled), '.').c_str(), shown, total,
               unit_.empty() ? "" : " ", unit_.c_str());
  if (shown == total) std::fputc('\n', out_);
  std::fflush(out_);
}

void ProgressDisplay::PrintLine(unsigned shown, unsigned total) {
  const auto now = std::chrono::steady_clock::now();
  const bool due = !printed_ || std::chrono::duration<double>(now - lastLine_).count() >= kLineInterval;
  if (shown != total && !due) return;
  if (work_.empty())
    std::fprintf(out_, "progress: %u/%u\n", shown, total);
  else
    std::fprintf(out_, "%s %u/%u%s%s\n", work_.c_str(), shown, total, unit_.empty() ? "" : " ", unit_.c_str());
  std::fflush(out_);
  printed_ = true;
  lastLine_ = now;
}

} // namespace svhost
