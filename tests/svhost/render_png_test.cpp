// PNG files of worlds: the bytes read back are the world's, pixel for pixel,
// and the file carries nothing that would make a viewer change them.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "render/host_world.h"
#include "render/png_file.h"
#include "test_paths.h"

namespace svhost {
namespace {

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The chunk types of a PNG file, in order.
std::vector<std::string> ChunkTypes(const std::string& png) {
  std::vector<std::string> types;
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
  ASSERT_GT(png.size(), 33u);
  EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
  const std::vector<std::string> types = ChunkTypes(png);
  ASSERT_GE(types.size(), 3u);
  EXPECT_EQ(types.front(), "IHDR");
  EXPECT_EQ(types.back(), "IEND");
  for (size_t i = 1; i + 1 < types.size(); ++i) EXPECT_EQ(types[i], "IDAT");
  EXPECT_EQ(png[24], 8); // bit depth
  EXPECT_EQ(png[25], 6); // colour type RGBA
}

TEST(RenderPng, WritingReplacesTheFileAndLeavesNoTemporary) {
  const std::string dir = svtest::ScratchDir();
  const std::string path = dir + "/frame.png";
  std::ofstream(path) << "old contents";
  WritePng(SampleWorld().world(), path);
  EXPECT_EQ(ReadPng(path).rgba, WorldToRgba(SampleWorld().world()).rgba);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 1);
}

TEST(RenderPng, DamagedOrForeignFilesAreRefused) {
  const std::string dir = svtest::ScratchDir();
  WritePng(SampleWorld().world(), dir + "/good.png");
  const std::string good = ReadBytes(dir + "/good.png");
  std::ofstream(dir + "/cut.png", std::ios::binary) << good.substr(0, good.size() / 2);
  std::ofstream(dir + "/text.png") << "not a picture at all";
  EXPECT_THROW(ReadPng(dir + "/cut.png"), PngError);
  EXPECT_THROW(ReadPng(dir + "/text.png"), PngError);
  EXPECT_THROW(ReadPng(dir + "/missing.png"), PngError);
}

TEST(RenderPng, WorldRowsArePaddedAndThePaddingIsNotWritten) {
  HostWorld w(3, 2);
  EXPECT_EQ(w.world().rowbytes, 3 * 4 + HostWorld::kRowPadding);
  w.Fill(PF_Pixel{1, 2, 3, 4});
  EXPECT_EQ(WorldToRgba(w.world()).rgba.size(), 3u * 2u * 4u);
  const auto* bytes = reinterpret_cast<const unsigned char*>(w.world().data);
  for (A_long i = 12; i < w.world().rowbytes; ++i) EXPECT_EQ(bytes[i], 0) << "padding byte " << i;
}

} // namespace
} // namespace svhost
