/*
 * Checks output file names and parses printf-like image name patterns into a prefix, at most one
 * number conversion and a suffix. Parse copies text into the prefix until it meets a conversion,
 * and into the suffix after it. Name then joins the two around the padded number.
 */
#include "image_name_pattern.h"

#include <filesystem>

namespace svhost {

namespace {

constexpr int kMaxWidth = 99;

} // namespace

std::string OutputFileProblem(const std::string& text) {
  for (const char c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
      return "the file name must not contain control characters (such as NUL or a line break)";
  const std::filesystem::path p(text);
  if (p.has_root_path()) return "the file name must be relative to the output folder";
  for (const auto& part : p)
    if (part == "..") return "the file name must not leave the output folder (\"..\")";
  if (!p.has_filename() || p.filename() == ".") return "it names a folder, not a file";
  return "";
}

std::optional<ImageNamePattern> ImageNamePattern::Parse(const std::string& text, std::string* problem,
                                                        bool single_time) {
  ImageNamePattern pattern;
  int conversions = 0;
  std::string* part = &pattern.prefix_;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      *part += text[i];
      continue;
    }
    if (i + 1 < text.size() && text[i + 1] == '%') {
      *part += '%';
      ++i;
      continue;
    }
    size_t j = i + 1;
    const bool zero = j < text.size() && text[j] == '0';
    if (zero) ++j;
    int width = 0;
    // The loop stops once the width passes 99, so a long run of digits cannot overflow int before
    // it is refused.
    while (j < text.size() && text[j] >= '0' && text[j] <= '9' && width <= kMaxWidth)
      width = width * 10 + (text[j++] - '0');
    // A '%' at the end of the text, a letter other than d or f, or "%100d" all land here.
    if (j >= text.size() || (text[j] != 'd' && text[j] != 'f') || width > kMaxWidth) {
      *problem = "only %d or %f (or a width such as %04d) and %% may follow a percent sign";
      return std::nullopt;
    }
    if (++conversions > 1) {
      *problem = "the pattern has more than one %d or %f";
      return std::nullopt;
    }
    pattern.byFrame_ = text[j] == 'f';
    pattern.zeroPad_ = zero;
    pattern.width_ = width;
    part = &pattern.suffix_;
    i = j;
  }
  if (conversions == 0 && !single_time) {
    *problem =
        "the pattern needs one %d for the time's position or %f for its frame number (a single time may "
        "leave it out)";
    return std::nullopt;
  }
  pattern.fixed_ = conversions == 0;
  // Checking the name for index 0 covers every index, since only the digits change and they add no
  // separators or dots.
  std::string where = OutputFileProblem(pattern.Name(0));
  if (!where.empty()) {
    *problem = where;
    return std::nullopt;
  }
  return pattern;
}

std::string ImageNamePattern::Name(long long index) const {
  if (fixed_) return prefix_;
  const std::string digits = std::to_string(index);
  // With index 7, "%4d" pads to "   7" and "%04d" to "0007"; a number longer than the width is
  // kept whole.
  const size_t pad = size_t(width_) > digits.size() ? size_t(width_) - digits.size() : 0;
  return prefix_ + std::string(pad, zeroPad_ ? '0' : ' ') + digits + suffix_;
}

} // namespace svhost
