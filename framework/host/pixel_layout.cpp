/*
 * Answers layout questions from one constant table indexed by code, so a code's bits and order
 * take a single lookup. ChannelPositionsOf then turns that order into element indices.
 */
#include "pixel_layout.h"

namespace {

constexpr PixelLayoutInfo kLayouts[kPixelLayoutCount] = {
    {8, ChannelOrder::ARGB},  {8, ChannelOrder::BGRA},  {8, ChannelOrder::RGBA},  // 0-2
    {15, ChannelOrder::ARGB}, {15, ChannelOrder::BGRA}, {14, ChannelOrder::ARGB}, // 3-5
    {14, ChannelOrder::BGRA}, {16, ChannelOrder::ARGB}, {16, ChannelOrder::RGBA}, // 6-8
    {32, ChannelOrder::ARGB}, {32, ChannelOrder::RGBA}, {32, ChannelOrder::BGRA}, // 9-11
    {8, ChannelOrder::BGRA},  {15, ChannelOrder::BGRA}, {32, ChannelOrder::BGRA}, // 12-14
    {8, ChannelOrder::BGRA},  {8, ChannelOrder::BGRA},  {14, ChannelOrder::BGRA}, // 15-17
    {14, ChannelOrder::BGRA}, {8, ChannelOrder::ARGB},  {32, ChannelOrder::ARGB}, // 18-20
};

} // namespace

PixelLayoutInfo DescribePixelLayout(int32_t code) {
  if (code < 0 || code >= kPixelLayoutCount) return {8, ChannelOrder::None};
  return kLayouts[code];
}

bool ChannelPositionsOf(ChannelOrder order, ChannelPositions* positions) {
  switch (order) {
    // ARGB keeps alpha in element 0 and red, green and blue in 1 to 3; BGRA reverses the colour
    // channels and puts alpha last.
    case ChannelOrder::ARGB: *positions = {1, 2, 3, 0}; return true;
    case ChannelOrder::BGRA: *positions = {2, 1, 0, 3}; return true;
    case ChannelOrder::RGBA: *positions = {0, 1, 2, 3}; return true;
    case ChannelOrder::None: break;
  }
  return false;
}

// Codes outside the table report 8 bits, so -1 or 21 also count as eight-bit.
bool IsEightBitLayout(int32_t code) { return DescribePixelLayout(code).bits == 8; }
