#include "progress_display.h"

#include <algorithm>
#include <charconv>
#include <unistd.h>

namespace svhost {

namespace {

// Reads "(n/N)" (decimal digits only), as the effect shows its steps; the
// text arrives once per keyframe, so it is parsed by hand, not scanned.
bool ParseSteps(const std::string& text, unsigned* n, unsigned* total, std::string* words) {
  const char* p = text.data();
  const char* end = p + text.size();
  if (p == end || *p++ != '(') return false;
  auto number = [&](unsigned* out, char after) {
    const auto [next, ec] = std::from_chars(p, end, *out);
    if (ec != std::errc() || next == end || *next != after) return false;
    p = next + 1;
    return true;
  };
  if (!number(n, '/') || !number(total, ')')) return false;
  if (p != end && *p == ' ') *words = std::string(p + 1, end);
  return true;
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
  std::string words;
  if (!ParseSteps(text, &n, &total, &words) || total == 0) return;
  const unsigned shown = std::min(n, total);
  // The last step may report one past the total: the end shows once.
  if (shown == total && lastShown_ == total) return;
  lastShown_ = shown;
  // The text's own words after "(n/N) " (a video's frames, rate and time
  // left) name the work themselves; otherwise "WORK n/N UNIT" as set.
  if (words.empty()) {
    words = std::to_string(shown) + "/" + std::to_string(total);
    if (!work_.empty()) words = work_ + " " + words + (unit_.empty() ? "" : " " + unit_);
  }
  if (terminal_)
    DrawBar(shown, total, words);
  else
    PrintLine(shown, total, words);
}

void ProgressDisplay::DrawBar(unsigned shown, unsigned total, const std::string& words) {
  if (shown != total && shown % std::max(1u, total / 100) != 0) return;
  const int width = 40, filled = int(width * double(shown) / total);
  // Spaces over what a longer text before left on the line.
  const std::string clear(drawnWords_ > words.size() ? drawnWords_ - words.size() : 0, ' ');
  drawnWords_ = words.size();
  std::fprintf(out_, "\r[%s%s] %s%s", std::string(size_t(filled), '#').c_str(),
               std::string(size_t(width - filled), '.').c_str(), words.c_str(), clear.c_str());
  if (shown == total) std::fputc('\n', out_);
  std::fflush(out_);
}

void ProgressDisplay::PrintLine(unsigned shown, unsigned total, const std::string& words) {
  const auto now = std::chrono::steady_clock::now();
  const bool due = !printed_ || std::chrono::duration<double>(now - lastLine_).count() >= kLineInterval;
  if (shown != total && !due) return;
  std::fprintf(out_, "%s%s\n", work_.empty() ? "progress: " : "", words.c_str());
  std::fflush(out_);
  printed_ = true;
  lastLine_ = now;
}

} // namespace svhost
