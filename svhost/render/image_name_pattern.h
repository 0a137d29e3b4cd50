// The file name pattern of an image sequence, such as "viz_%d.png" or
// "frames/viz_%04d.png": exactly one %d conversion (optionally with a width,
// zero-padded when the width starts with 0, as printf does), replaced by a
// time's position in the action's list, or one %f (same widths), replaced by
// the time's frame number in the composition; "%%" stands for a percent
// sign. A pattern for a single time may leave the conversion out: it is then
// that one file's name. The name is relative to the output folder and cannot
// leave it.
#pragma once

#include <optional>
#include <string>

namespace svhost {

// Why a file name cannot be written under the output folder ("" when it
// can): it must be relative, have no ".." part, and name a file.
std::string OutputFileProblem(const std::string& name);

class ImageNamePattern {
 public:
  // The pattern, or nothing with the reason in `problem`. `single_time`: the
  // list holds one time, so a name without %d or %f is taken as it is.
  static std::optional<ImageNamePattern> Parse(const std::string& text, std::string* problem, bool single_time = false);

  // The file name for position `index` (0 or more).
  std::string Name(long long index) const;

  // The file name of the time at `position` in the list, whose frame number
  // is `frame`: by the one or the other, as the pattern asks.
  std::string NameOf(size_t position, long long frame) const {
    return Name(byFrame_ ? frame : static_cast<long long>(position));
  }

 private:
  bool byFrame_ = false;        // %f rather than %d
  bool fixed_ = false;          // no conversion: one name for the one time
  std::string prefix_, suffix_; // "%%" already turned into "%"
  int width_ = 0;
  bool zeroPad_ = false;
};

} // namespace svhost
