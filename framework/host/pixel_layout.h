// PixelLayout codes: bits per channel and the order of the four channels in
// memory. Elements are bytes for 8 bits, 16-bit words for 14, 15 and 16 bits,
// 32-bit floats for 32 bits. The compositing host itself describes its images
// with codes 0, 1, 3 and 9; the other codes exist for other hosts.
#pragma once

#include <cstdint>

enum PixelLayout : int32_t {
  kLayout8ARGB = 0,
  kLayout8BGRA = 1,
  kLayout15ARGB = 3,
  kLayout32ARGB = 9,
  kPixelLayoutCount = 21
};

enum class ChannelOrder { None, ARGB, BGRA, RGBA };

// Element index (0..3) of each channel within a pixel.
struct ChannelPositions {
  int red, green, blue, alpha;
};

struct PixelLayoutInfo {
  int32_t bits;
  ChannelOrder order; // None for codes outside the table
};

// The table entry of a code; codes outside 0..20 have 8 bits and no order.
PixelLayoutInfo DescribePixelLayout(int32_t code);

// Where the channels of an order sit; false for ChannelOrder::None.
bool ChannelPositionsOf(ChannelOrder order, ChannelPositions* positions);

bool IsEightBitLayout(int32_t code);
