/*
 * Builds a palette by median cut over a histogram of the picture's distinct RGB values, ignoring
 * the alpha byte, then maps each pixel to its nearest entry with Floyd–Steinberg error diffusion.
 * Each box holds counted colours and knows its widest channel. The box with the largest spread is
 * split until there are 256 boxes or every box holds one colour, and each box's count-weighted
 * mean becomes an entry.
 */
#include "gif_palette.h"

#include <algorithm>
#include <cstddef>
#include <map>
#include <utility>

namespace svhost {

namespace {

constexpr size_t kColours = 256;

using Rgb = std::array<uint8_t, 3>;

Rgb ColourOf(uint32_t p) { return {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)}; }

// A set of distinct colours with how many pixels have each.
struct Counted {
  Rgb rgb;
  uint64_t count;
};

struct Box {
  std::vector<Counted> colours;
  int channel = 0, spread = 0; // the channel of widest spread, and that spread

  // Spread starts at -1 so that a channel is chosen even when every spread is 0, as for a box of
  // one colour; Split gives both halves at least one colour, so minmax_element never sees an empty
  // box.
  explicit Box(std::vector<Counted> c) : colours(std::move(c)) {
    spread = -1;
    for (int k = 0; k < 3; ++k) {
      const auto [lo, hi] =
          std::minmax_element(colours.begin(), colours.end(),
                              [k](const Counted& a, const Counted& b) { return a.rgb[size_t(k)] < b.rgb[size_t(k)]; });
      const int s = hi->rgb[size_t(k)] - lo->rgb[size_t(k)];
      if (s > spread) spread = s, channel = k;
    }
  }
  Rgb Mean() const {
    uint64_t sum[3] = {0, 0, 0}, n = 0;
    for (const Counted& k : colours) {
      for (size_t c = 0; c < 3; ++c) sum[c] += k.rgb[c] * k.count;
      n += k.count;
    }
    Rgb m;
    // Rounded to nearest. Red values 0 and 255 with counts 3 and 1 give (255 + 2) / 4 = 64.
    for (size_t c = 0; c < 3; ++c) m[c] = uint8_t((sum[c] + n / 2) / n);
    return m;
  }
};

// Splits the box at the median pixel of its widest channel.
std::pair<Box, Box> Split(Box box) {
  const size_t c = size_t(box.channel);
  std::sort(box.colours.begin(), box.colours.end(),
            [c](const Counted& a, const Counted& b) { return a.rgb[c] < b.rgb[c]; });
  uint64_t total = 0;
  for (const Counted& k : box.colours) total += k.count;
  uint64_t below = 0;
  size_t at = 0;
  while (at + 1 < box.colours.size() && (below += box.colours[at].count) < total / 2) ++at;
  at = std::min(at + 1, box.colours.size() - 1); // both halves keep a colour
  return {Box({box.colours.begin(), box.colours.begin() + long(at)}),
          Box({box.colours.begin() + long(at), box.colours.end()})};
}

int Distance(const Rgb& a, const int* b) {
  int d = 0;
  for (size_t c = 0; c < 3; ++c) d += (a[c] - b[c]) * (a[c] - b[c]);
  return d;
}

} // namespace

GifPalette MakeGifPalette(const unsigned char* argb, int stride, int width, int height) {
  std::map<uint32_t, uint64_t> histogram;
  for (int y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(argb + ptrdiff_t(y) * stride);
    for (int x = 0; x < width; ++x) ++histogram[row[x] & 0xFFFFFFu];
  }
  std::vector<Counted> all;
  for (const auto& [p, n] : histogram) all.push_back({ColourOf(p), n});
  std::vector<Box> boxes;
  if (!all.empty()) boxes.emplace_back(std::move(all));
  while (boxes.size() < kColours) {
    size_t widest = 0;
    int spread = 0;
    for (size_t i = 0; i < boxes.size(); ++i)
      if (boxes[i].spread > spread) spread = boxes[i].spread, widest = i;
    if (spread == 0) break; // every box holds one colour: the palette is exact
    auto [low, high] = Split(std::move(boxes[widest]));
    boxes[widest] = std::move(low);
    boxes.push_back(std::move(high));
  }
  GifPalette palette;
  for (const Box& b : boxes) palette.colours.push_back(b.Mean());
  return palette;
}

void MapToGifPalette(const unsigned char* argb, int stride, int width, int height, const GifPalette& palette,
                     uint8_t* indices, int linesize) {
  // The error carried to this row and the next, per channel, with a pixel
  // of margin on each side.
  std::vector<int> here(size_t(width + 2) * 3, 0), next(here.size(), 0);
  std::map<uint32_t, uint8_t> nearest; // wanted colour -> palette index
  for (int y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(argb + ptrdiff_t(y) * stride);
    std::fill(next.begin(), next.end(), 0);
    for (int x = 0; x < width; ++x) {
      const Rgb source = ColourOf(row[x]);
      int want[3];
      // Because of the left margin, the current pixel's carried error sits at x + 1. It is stored
      // in sixteenths and is divided here, before clamping.
      for (size_t c = 0; c < 3; ++c) want[c] = std::clamp(source[c] + here[size_t(x + 1) * 3 + c] / 16, 0, 255);
      const uint32_t key = uint32_t(want[0]) << 16 | uint32_t(want[1]) << 8 | uint32_t(want[2]);
      // The nearest entry is cached per wanted colour for the whole picture, so each colour is
      // searched for once; ties keep the lower index.
      auto found = nearest.find(key);
      if (found == nearest.end()) {
        size_t best = 0;
        for (size_t i = 1; i < palette.colours.size(); ++i)
          if (Distance(palette.colours[i], want) < Distance(palette.colours[best], want)) best = i;
        found = nearest.emplace(key, uint8_t(best)).first;
      }
      indices[ptrdiff_t(y) * linesize + x] = found->second;
      const Rgb& got = palette.colours[found->second];
      for (size_t c = 0; c < 3; ++c) {
        // The error counts from the wanted colour, carried error included, and is spread in
        // sixteenths: 7 to the right, and 3, 5 and 1 below left, below and below right. The
        // margins absorb what falls off the edges.
        const int error = want[c] - got[c];
        here[size_t(x + 2) * 3 + c] += error * 7;
        next[size_t(x) * 3 + c] += error * 3;
        next[size_t(x + 1) * 3 + c] += error * 5;
        next[size_t(x + 2) * 3 + c] += error * 1;
      }
    }
    // The next row's errors become the current ones; the old buffer is zeroed when the following
    // row starts.
    std::swap(here, next);
  }
}

} // namespace svhost
