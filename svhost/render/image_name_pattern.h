// The file name pattern of an image sequence, such as "viz_%d.png" or
// "frames/viz_%04d.png": exactly one %d conversion (optionally with a width,
// zero-padded when the width starts with 0, as printf does), replaced by a
// frame's position; "%%" stands for a percent sign. The name is relative to
// the output folder and cannot leave it.
#pragma once

#include <optional>
#include <string>

namespace svhost {

class ImageNamePattern {
 public:
  // The pattern, or nothing with the reason in `problem`.
  static std::optional<ImageNamePattern> Parse(const std::string& text, std::string* problem);

  // The file name for position `index` (0 or more).
  std::string Name(long long index) const;

 private:
  std::string prefix_, suffix_; // "%%" already turned into "%"
  int width_ = 0;
  bool zeroPad_ = false;
};

} // namespace svhost
