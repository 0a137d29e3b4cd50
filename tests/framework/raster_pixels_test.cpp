/*
 * Tests four pixel helpers against small TestImages: ClearRect zeroes a clipped rectangle,
 * ConvertedCopy moves pixels between layouts by permuting channels, InterleaveRows takes alternate
 * rows from a second image, and ScaleAlpha scales only the alpha channel. Most checks render a
 * picture of which pixels match a predicate, and padded images use PaddingIs to show that no
 * helper writes beyond a row's pixels. Because TestImage buffers are exact size, a write past the
 * last row would also be seen by AddressSanitizer.
 */
#include "raster_pixels.h"

#include "test_image.h"

#include <gtest/gtest.h>

namespace {

// The images are filled with 0xAB, so only pixels that ClearRect zeroed match.
bool IsZero(const uint8_t* p) { return p[0] == 0 && p[1] == 0 && p[2] == 0 && p[3] == 0; }

// ---------------------------------------------------------------- ClearRect

struct ClearCase {
  const char* what;
  // PluginRect fields in order top, left, bottom, right.
  PluginRect rect; // top, left, bottom, right
  const char* cleared;
};

// Rows run top to bottom inclusive, columns left to right exclusive: {2, 1, 2, 3} clears row 2,
// columns 1 and 2, giving ".XX.". Rectangles with top below bottom or right before left clear
// nothing.
TEST(ClearRect, ClearsRowsInclusiveColumnsExclusiveClippedToImage) {
  const ClearCase cases[] = {
      {"one row of two pixels", {2, 1, 2, 3}, "....|....|.XX.|...."},
      {"top below bottom", {3, 0, 2, 4}, "....|....|....|...."},
      {"right before left", {0, 3, 3, 1}, "....|....|....|...."},
      {"whole image and beyond", {-3, -2, 10, 10}, "XXXX|XXXX|XXXX|XXXX"},
      {"right edge beyond width", {0, 3, 1, 100}, "...X|...X|....|...."},
      {"bottom edge beyond height", {2, 0, 50, 1}, "....|....|X...|X..."},
      {"entirely outside", {10, 10, 12, 12}, "....|....|....|...."},
  };
  for (const ClearCase& c : cases) {
    // Eight padding bytes of 0xAB per row must survive even when right is 100, so the clip is to
    // the width and not to rowBytes.
    TestImage image(4, 4, 0, 4, /*padding=*/8, /*fill=*/0xAB);
    ClearRect(image.info, c.rect);
    EXPECT_EQ(image.Picture(IsZero), c.cleared) << c.what;
    EXPECT_TRUE(image.PaddingIs(0xAB)) << c.what;
  }
}

TEST(ClearRect, DeepAndFloatPixelsClearWholePixels) {
  for (int32_t bpp : {8, 16}) {
    // Layout 3 for 8-byte pixels and layout 9 for 16-byte ones. The rect clears only pixel (1, 1),
    // and allZero checks every byte of that pixel, so clearing just its first four bytes would
    // fail.
    TestImage image(3, 2, bpp == 8 ? 3 : 9, bpp, 0, 0xCD);
    ClearRect(image.info, PluginRect{1, 1, 1, 2});
    const auto allZero = [bpp](const uint8_t* p) {
      for (int i = 0; i < bpp; ++i)
        if (p[i]) return false;
      return true;
    };
    EXPECT_EQ(image.Picture(allZero), "...|.X.") << bpp;
  }
}

// ---------------------------------------------------------------- ConvertedCopy

TEST(ConvertedCopy, PermutesChannelsBetweenOrders) {
  // ARGB 8-bit into BGRA 8-bit: bytes 0-3 become 3-0.
  TestImage argb(2, 1, 0, 4), bgra(2, 1, 1, 4);
  // Channel values land in memory order: pixel 0 is bytes 1, 2, 3, 4.
  argb.SetChannels<uint8_t>(0, 0, {1, 2, 3, 4});
  argb.SetChannels<uint8_t>(1, 0, {5, 6, 7, 8});
  ConvertedCopy(argb.info, bgra.info);
  EXPECT_EQ(bgra.bytes, (std::vector<uint8_t>{4, 3, 2, 1, 8, 7, 6, 5}));

  // ...and back.
  TestImage back(2, 1, 0, 4);
  // ARGB to BGRA reverses the four positions, so converting back restores the original bytes.
  ConvertedCopy(bgra.info, back.info);
  EXPECT_EQ(back.bytes, argb.bytes);
}

TEST(ConvertedCopy, ElementSizeFollowsDestinationPixelSize) {
  // 16-bit ARGB (layout 3) into 16-bit RGBA (layout 8): 2-byte elements.
  TestImage a16(1, 1, 3, 8), rgba16(1, 1, 8, 8);
  // ARGB A=1000, R=2000, G=3000, B=4000 becomes RGBA 2000, 3000, 4000, 1000.
  a16.SetChannels<uint16_t>(0, 0, {1000, 2000, 3000, 4000});
  ConvertedCopy(a16.info, rgba16.info);
  const uint16_t rgba[4] = {2000, 3000, 4000, 1000};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(rgba16.Channel<uint16_t>(0, 0, i), rgba[i]);

  // Float ARGB (layout 9) into float BGRA (layout 11): 4-byte elements.
  TestImage f(1, 1, 9, 16), fbgra(1, 1, 11, 16);
  f.SetChannels<float>(0, 0, {0.25f, 0.5f, 0.75f, 1.0f});
  ConvertedCopy(f.info, fbgra.info);
  const float bgra[4] = {1.0f, 0.75f, 0.5f, 0.25f};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(fbgra.Channel<float>(0, 0, i), bgra[i]);
}

TEST(ConvertedCopy, SameChannelPositionsNeedNoPermutation) {
  // Layouts 0 and 3 are both ARGB: the bytes arrive unchanged.
  TestImage src(2, 2, 0, 8), dst(2, 2, 3, 8);
  // Bytes are numbered 1 to 32 so any reordering would show; both layouts share channel positions,
  // so the copy is byte for byte.
  for (size_t i = 0; i < src.bytes.size(); ++i) src.bytes[i] = uint8_t(i + 1);
  ConvertedCopy(src.info, dst.info);
  EXPECT_EQ(dst.bytes, src.bytes);
}

TEST(ConvertedCopy, CopiesTheCommonWidthAndStaysInsideEachRow) {
  // Only the two common columns are copied, and narrow's four zero padding bytes per row must stay
  // zero.
  TestImage wide(3, 2, 0, 4, 0, 0x11), narrow(2, 2, 0, 4, 4, 0x00);
  ConvertedCopy(wide.info, narrow.info);
  EXPECT_EQ(narrow.Picture([](const uint8_t* p) { return p[0] == 0x11; }), "XX|XX");
  EXPECT_TRUE(narrow.PaddingIs(0x00));

  // A destination described with 8-byte pixels over 4-byte memory (an old
  // host describing by the output's depth) is copied no further than its rows.
  TestImage src(2, 2, 3, 8, 0, 0x22), dst(2, 2, 3, 4, 0, 0x00);
  // With 8-byte pixels the described row is 2 x 8 = 16 bytes, but rowBytes is only 8 and the
  // buffer holds 16 bytes in all. Every byte becoming 0x22, with no write past the buffer, shows
  // each row is copied up to rowBytes and no further.
  dst.info.bytesPerPixel = 8;
  ConvertedCopy(src.info, dst.info);
  EXPECT_EQ(dst.bytes, std::vector<uint8_t>(dst.bytes.size(), 0x22));
}

// ---------------------------------------------------------------- InterleaveRows

TEST(InterleaveRows, TakesEvenOrOddRowsFromTheOtherImage) {
  // evenRows true takes rows 0 and 2 from the other image and false takes rows 1 and 3. When the
  // other image is three rows tall, row 3 keeps its own 0xAA.
  const struct {
    bool evenRows;
    int32_t otherHeight;
    const char* fromOther;
  } cases[] = {
      {true, 4, "X|.|X|."}, {false, 4, ".|X|.|X"}, {false, 3, ".|X|.|."}, // only the rows both images have
  };
  for (const auto& c : cases) {
    TestImage into(1, 4, 0, 4, 0, 0xAA), from(1, c.otherHeight, 0, 4, 0, 0xBB);
    InterleaveRows(into.info, from.info, c.evenRows);
    EXPECT_EQ(into.Picture([](const uint8_t* p) { return p[0] == 0xBB; }), c.fromOther);
  }
}

// ---------------------------------------------------------------- ScaleAlpha

TEST(ScaleAlpha, ScalesOnlyAlphaPerDepth) {
  TestImage eight(2, 1, 0, 4);
  // Alpha is byte 0 in layout 0; the colour bytes after it must come through unchanged.
  eight.SetChannels<uint8_t>(0, 0, {255, 10, 20, 30});
  eight.SetChannels<uint8_t>(1, 0, {100, 1, 2, 3});
  // Arguments as used here: data, width, height, rowBytes, the alpha kind, 127 and the factor 0.5.
  ScaleAlpha(eight.info.data, 2, 1, eight.info.rowBytes, AlphaKind::Eight, 127, 0.5);
  EXPECT_EQ(eight.bytes, (std::vector<uint8_t>{126, 10, 20, 30, 49, 1, 2, 3}));

  TestImage deep(1, 1, 3, 8);
  deep.SetChannels<uint16_t>(0, 0, {32768, 7, 8, 9});
  // The 16-bit alpha 32768 is expected as 16256, while the colour channel 7 stays as it was.
  ScaleAlpha(deep.info.data, 1, 1, deep.info.rowBytes, AlphaKind::Deep, 127, 0.5);
  EXPECT_EQ(deep.Channel<uint16_t>(0, 0, 0), 16256);
  EXPECT_EQ(deep.Channel<uint16_t>(0, 0, 1), 7);

  TestImage flt(1, 1, 9, 16);
  flt.SetChannels<float>(0, 0, {1.0f, 0.3f, 0.2f, 0.1f});
  // For float pixels, alpha 1.0 times 0.5 is exactly 0.5.
  ScaleAlpha(flt.info.data, 1, 1, flt.info.rowBytes, AlphaKind::Float, 127, 0.5);
  EXPECT_EQ(flt.Channel<float>(0, 0, 0), 0.5f);
  EXPECT_EQ(flt.Channel<float>(0, 0, 1), 0.3f);
}

} // namespace
