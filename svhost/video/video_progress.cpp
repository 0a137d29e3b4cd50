/*
 * Builds a video render's progress text from frames done and elapsed seconds, adding pace and time
 * left only once both are positive.
 */
#include "video_progress.h"

#include <cmath>
#include <cstdio>

namespace svhost {

namespace {

std::string RateText(double fps) {
  char text[32];
  std::snprintf(text, sizeof text, fps >= 10 ? "%.0f" : "%.1f", fps);
  return text;
}

std::string LeftText(double seconds) {
  // The nanosecond slack keeps a rest such as 2.0000000001 s, left by division, from rounding up
  // to 3 s.
  const long long s = (long long)std::ceil(seconds - 1e-9);
  if (s < 100) return std::to_string(s) + " s";
  // For example, 125 s gives "2 min 5 s".
  return std::to_string(s / 60) + " min " + std::to_string(s % 60) + " s";
}

} // namespace

std::string VideoProgressText(int64_t done, int64_t total, double elapsed) {
  const std::string steps = std::to_string(done) + "/" + std::to_string(total);
  std::string text = "(" + steps + ") video " + steps + " frames";
  if (elapsed <= 0 || done <= 0) return text;
  const double fps = double(done) / elapsed;
  return text + ", " + RateText(fps) + " fps, " + LeftText(double(total - done) / fps) + " left";
}

} // namespace svhost
