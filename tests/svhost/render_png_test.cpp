// PNG files of worlds: the bytes read back are the world's, pixel for pixel,
// and the file carries nothing that would make a viewer change them.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "image/guarded_block.h"
#include "render/host_world.h"
#include "render/png_file.h"
#include "test_paths.h"

namespace svhost {
namespace {

// Writes HostWorld pixels to PNG files and reads them back, checking that WorldToRgba, WritePng,
// ReadPng and ReadAnyPng keep every byte. Alpha moves from first in a PF_Pixel to last in RGBA,
// nothing is premultiplied, and the file holds only IHDR, IDAT and IEND chunks. ReadBytes and
// ChunkTypes inspect the written file directly. WriteAnyPng uses libpng to make PNGs of other
// colour types, depths and interlacing, which ReadAnyPng must turn into straight 8-bit RGBA.
// Damaged, missing and oversized files must throw PngError.
std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The chunk types of a PNG file, in order.
std::vector<std::string> ChunkTypes(const std::string& png) {
  std::vector<std::string> types;
  // A chunk is a 4-byte big-endian length, a 4-byte type, the data and a 4-byte CRC, hence the
  // step of 12 + length. Scanning starts after the 8-byte signature and stops when fewer than 8
  // bytes remain for a header.
  for (size_t at = 8; at + 8 <= png.size();) {
    const auto* p = reinterpret_cast<const unsigned char*>(png.data() + at);
    const size_t length = size_t(p[0]) << 24 | size_t(p[1]) << 16 | size_t(p[2]) << 8 | p[3];
    types.push_back(png.substr(at + 4, 4));
    at += 12 + length;
  }
  return types;
}

// A 5 x 3 world with every pixel different, including fully transparent
// pixels that still carry colour.
HostWorld SampleWorld() {
  HostWorld w(5, 3);
  for (A_long y = 0; y < 3; ++y)
    for (A_long x = 0; x < 5; ++x)
      w.At(x, y) =
          PF_Pixel{A_u_char(x == 0 ? 0 : 40 * x + y), A_u_char(10 + x), A_u_char(20 + y), A_u_char(250 - x * y)};
  return w;
}

TEST(RenderPng, WorldBytesBecomeRgbaInOrder) {
  HostWorld w(2, 1);
  // Alpha 0 with red 10, green 20, blue 30 must come out as 10, 20, 30, 0.
  w.At(0, 0) = PF_Pixel{0, 10, 20, 30};
  w.At(1, 0) = PF_Pixel{255, 1, 2, 3};
  const RgbaImage image = WorldToRgba(w.world());
  EXPECT_EQ(image.width, 2);
  EXPECT_EQ(image.height, 1);
  EXPECT_EQ(image.rgba, (std::vector<uint8_t>{10, 20, 30, 0, 1, 2, 3, 255}));
}

TEST(RenderPng, RoundTripGivesTheWorldByteForByte) {
  const std::string path = svtest::ScratchDir() + "/frame.png";
  const HostWorld w = SampleWorld();
  WritePng(w.world(), path);
  const RgbaImage back = ReadPng(path);
  EXPECT_EQ(back.width, 5);
  EXPECT_EQ(back.height, 3);
  EXPECT_EQ(back.rgba, WorldToRgba(w.world()).rgba);
  // Transparent pixels keep their colour: nothing is premultiplied.
  EXPECT_EQ(std::vector<uint8_t>(back.rgba.begin(), back.rgba.begin() + 4), (std::vector<uint8_t>{10, 20, 250, 0}));
}

TEST(RenderPng, FileHasNoGammaOrColourChunks) {
  const std::string path = svtest::ScratchDir() + "/frame.png";
  WritePng(SampleWorld().world(), path);
  const std::string png = ReadBytes(path);
  // 33 bytes is the 8-byte signature plus the 12 + 13 bytes of IHDR. Bit depth sits at 8 + 4
  // (length) + 4 (type) + 4 (width) + 4 (height) = 24, and colour type at 25.
  ASSERT_GT(png.size(), 33u);
  EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
  const std::vector<std::string> types = ChunkTypes(png);
  ASSERT_GE(types.size(), 3u);
  EXPECT_EQ(types.front(), "IHDR");
  EXPECT_EQ(types.back(), "IEND");
  // Every chunk between IHDR and IEND must be IDAT, which rules out gamma, colour-space and any
  // other chunks.
  for (size_t i = 1; i + 1 < types.size(); ++i) EXPECT_EQ(types[i], "IDAT");
  EXPECT_EQ(png[24], 8); // bit depth
  EXPECT_EQ(png[25], 6); // colour type RGBA
}

TEST(RenderPng, WritingReplacesTheFileAndLeavesNoTemporary) {
  const std::string dir = svtest::ScratchDir();
  const std::string path = dir + "/frame.png";
  // The old file is plain text, so reading the world back proves it was replaced.
  std::ofstream(path) << "old contents";
  WritePng(SampleWorld().world(), path);
  EXPECT_EQ(ReadPng(path).rgba, WorldToRgba(SampleWorld().world()).rgba);
  // Exactly one entry in the folder shows that no temporary file stays behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 1);
}

TEST(RenderPng, DamagedOrForeignFilesAreRefused) {
  const std::string dir = svtest::ScratchDir();
  WritePng(SampleWorld().world(), dir + "/good.png");
  const std::string good = ReadBytes(dir + "/good.png");
  // Half a valid file, a text file and a missing path cover a cut stream, a wrong signature and a
  // failed open.
  std::ofstream(dir + "/cut.png", std::ios::binary) << good.substr(0, good.size() / 2);
  std::ofstream(dir + "/text.png") << "not a picture at all";
  EXPECT_THROW(ReadPng(dir + "/cut.png"), PngError);
  EXPECT_THROW(ReadPng(dir + "/text.png"), PngError);
  EXPECT_THROW(ReadPng(dir + "/missing.png"), PngError);
}

// A PNG of any colour type and depth, written by libpng from packed rows
// (`rows` holds height rows of ceil(width * channels * depth / 8) bytes).
struct PngSpec {
  // colorType and depth take libpng's constants and bit depths. palette and paletteAlpha are
  // written only when non-empty.
  int width, height, colorType, depth;
  bool interlaced;
  std::vector<uint8_t> rows;
  std::vector<png_color> palette;
  std::vector<uint8_t> paletteAlpha;
};

void WriteAnyPng(const std::string& path, const PngSpec& spec) {
  FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, file);
  png_set_IHDR(png, info, png_uint_32(spec.width), png_uint_32(spec.height), spec.depth, spec.colorType,
               spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (!spec.palette.empty()) png_set_PLTE(png, info, spec.palette.data(), int(spec.palette.size()));
  if (!spec.paletteAlpha.empty())
    png_set_tRNS(png, info, spec.paletteAlpha.data(), int(spec.paletteAlpha.size()), nullptr);
  png_write_info(png, info);
  // All rows are the same length, so the packed bytes divided by the height give each row's
  // stride.
  const size_t row_bytes = spec.rows.size() / size_t(spec.height);
  std::vector<png_bytep> rows;
  // png_write_image takes non-const row pointers, hence the const_cast.
  for (int y = 0; y < spec.height; ++y) rows.push_back(const_cast<uint8_t*>(spec.rows.data()) + size_t(y) * row_bytes);
  // For interlaced files, png_write_image writes every Adam7 pass from these same full rows.
  png_write_image(png, rows.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  std::fclose(file);
}

TEST(RenderPng, AnyPngIsReadAsStraightRgba) {
  struct Case {
    const char* name;
    PngSpec spec;
    std::vector<uint8_t> rgba; // worked out by hand
  };
  // 16-bit grey 0x1234 keeps 0x12. The 2-bit samples 0, 1, 2, 3 packed in 0b00011011 scale by 85
  // to 0, 85, 170, 255. With tRNS {0}, palette entry 0 is transparent and entry 1 stays opaque, so
  // indices 1, 0, 1 read blue, clear red, blue.
  const std::vector<Case> cases = {
      {"RGB without alpha is opaque",
       {2, 1, PNG_COLOR_TYPE_RGB, 8, false, {10, 20, 30, 40, 50, 60}, {}, {}},
       {10, 20, 30, 255, 40, 50, 60, 255}},
      {"RGBA keeps its alpha unpremultiplied",
       {2, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8, false, {10, 20, 30, 0, 40, 50, 60, 128}, {}, {}},
       {10, 20, 30, 0, 40, 50, 60, 128}},
      {"16-bit grey keeps the high byte",
       {2, 1, PNG_COLOR_TYPE_GRAY, 16, false, {0x12, 0x34, 0xAB, 0xFF}, {}, {}},
       {0x12, 0x12, 0x12, 255, 0xAB, 0xAB, 0xAB, 255}},
      {"grey with alpha", {1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, {77, 9}, {}, {}}, {77, 77, 77, 9}},
      {"2-bit grey is scaled to 8 bits",
       {4, 1, PNG_COLOR_TYPE_GRAY, 2, false, {0b00011011}, {}, {}},
       {0, 0, 0, 255, 85, 85, 85, 255, 170, 170, 170, 255, 255, 255, 255, 255}},
      {"a palette's transparency becomes alpha",
       {3, 1, PNG_COLOR_TYPE_PALETTE, 8, false, {1, 0, 1}, {{200, 0, 0}, {0, 0, 250}}, {0}},
       {0, 0, 250, 255, 200, 0, 0, 0, 0, 0, 250, 255}},
      {"interlaced rows come out in order",
       {1, 3, PNG_COLOR_TYPE_RGB, 8, true, {1, 2, 3, 4, 5, 6, 7, 8, 9}, {}, {}},
       {1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255}},
  };
  const std::string dir = svtest::ScratchDir();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir + "/any.png";
    WriteAnyPng(path, c.spec);
    const RgbaImage image = ReadAnyPng(path);
    EXPECT_EQ(image.width, c.spec.width);
    EXPECT_EQ(image.height, c.spec.height);
    EXPECT_EQ(image.rgba, c.rgba);
  }
}

TEST(RenderPng, AnImageLargerThanSvhostDrawsIsRefusedFromItsHeader) {
  // 9000 x 8000 one-bit grey: a file of a few kilobytes that would need
  // 288 MB as RGBA.
  const std::string path = svtest::ScratchDir() + "/huge.png";
  // A row of 9000 one-bit pixels packs into 1125 bytes. As RGBA the image would be 9000 * 8000 * 4
  // = 288,000,000 bytes, and the error must name its size.
  WriteAnyPng(path, {9000, 8000, PNG_COLOR_TYPE_GRAY, 1, false, std::vector<uint8_t>(size_t(1125) * 8000), {}, {}});
  try {
    ReadAnyPng(path);
    // Reaching this line means the read did not throw.
    FAIL() << "read";
  } catch (const PngError& e) {
    EXPECT_NE(std::string(e.what()).find("huge.png: the image would be 9000 x 8000 pixels"), std::string::npos)
        << e.what();
  }
}

TEST(RenderPng, WorldRowsArePaddedAndThePaddingIsNotWritten) {
  HostWorld w(3, 2);
  // Each row is 3 pixels of 4 bytes plus kRowPadding, and WorldToRgba copies only the 24 pixel
  // bytes.
  EXPECT_EQ(w.world().rowbytes, 3 * 4 + HostWorld::kRowPadding);
  w.Fill(PF_Pixel{1, 2, 3, 4});
  EXPECT_EQ(WorldToRgba(w.world()).rgba.size(), 3u * 2u * 4u);
  const auto* bytes = reinterpret_cast<const unsigned char*>(w.world().data);
  // The padding keeps the guard bytes that tell a write past a row's end.
  for (A_long i = 12; i < w.world().rowbytes; ++i)
    EXPECT_EQ(bytes[i], GuardedBlock::kGuardPattern) << "padding byte " << i;
}

} // namespace
} // namespace svhost
