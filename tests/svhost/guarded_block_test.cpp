// Guard bytes around the images the host allocates: a write just outside an
// image, or into the padding at a row's end, is reported once (after which
// the guards hold again) saying where it went, a write anywhere inside is
// not, and the host reports it after the command as a warning naming the
// command and the image.
#include <gtest/gtest.h>

#include "image/guarded_block.h"
#include "image/world_store.h"

namespace {

using svhost::DamagedGuardedBlocks;
using svhost::GuardedBlock;

TEST(GuardedBlock, AWriteJustOutsideIsReportedOnce) {
  constexpr long kSize = 40;
  const struct {
    const char* name;
    long offset; // from the first byte of the block
    bool reported;
    const char* damage;
  } kCases[] = {
      {"first byte", 0, false, ""},
      {"last byte", kSize - 1, false, ""},
      {"byte before", -1, true, "wrote before the start of a test block, as far as 1 byte before it"},
      {"first guard byte before", -long(GuardedBlock::kGuardBytes), true,
       "wrote before the start of a test block, as far as 64 bytes before it"},
      {"byte after", kSize, true, "wrote past the end of a test block, as far as 1 byte after it"},
      {"last guard byte after", kSize + long(GuardedBlock::kGuardBytes) - 1, true,
       "wrote past the end of a test block, as far as 64 bytes after it"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    auto block = GuardedBlock::New(kSize, "a test block");
    ASSERT_TRUE(block);
    ASSERT_TRUE(DamagedGuardedBlocks().empty());
    block->data()[c.offset] = 0x5A;
    EXPECT_EQ(block->Intact(), !c.reported);
    const std::vector<std::string> expected =
        c.reported ? std::vector<std::string>{c.damage} : std::vector<std::string>{};
    EXPECT_EQ(DamagedGuardedBlocks(), expected);
    EXPECT_TRUE(block->Intact());
    EXPECT_TRUE(DamagedGuardedBlocks().empty());
  }
}

TEST(GuardedBlock, NewBytesAreZeroAndGoneBlocksAreNotChecked) {
  auto block = GuardedBlock::New(16, "a test block");
  ASSERT_TRUE(block);
  for (size_t i = 0; i < block->size(); ++i) EXPECT_EQ(block->data()[i], 0) << i;
  block->data()[16] = 0;
  block.reset();
  EXPECT_TRUE(DamagedGuardedBlocks().empty());
}

TEST(GuardedBlock, WorldsOfTheStoreAreGuarded) {
  svhost::WorldStore store;
  PF_EffectWorld world{};
  ASSERT_EQ(store.Allocate(3, 2, PF_FourCC("argb"), &world), PF_Err_NONE);
  // Rows of 3 pixels are padded to 16 bytes: the block is 32 bytes.
  reinterpret_cast<unsigned char*>(world.data)[2 * world.rowbytes] = 1;
  EXPECT_EQ(DamagedGuardedBlocks(), std::vector<std::string>{"wrote pixel 0 of row 2, past the last row (row 1) of a "
                                                             "3 x 2 image the host allocated"});
  // Pixel 3 of row 0 is in the row's padding.
  reinterpret_cast<unsigned char*>(world.data)[3 * 4] = 1;
  EXPECT_EQ(DamagedGuardedBlocks(),
            std::vector<std::string>{"wrote 1 pixel past the end of row 0 of a 3 x 2 image the host allocated"});
  EXPECT_TRUE(store.Release(&world));
}

// An image of 3 pixels of 4 bytes a row, rows of 16 bytes, 2 rows: bytes 12
// to 15 and 28 to 31 are padding. Each write is said by where it lies.
TEST(GuardedBlock, AWriteIntoAnImagesPaddingOrGuardsSaysWhere) {
  const struct {
    const char* name;
    std::vector<long> offsets; // from the first pixel
    const char* damage;        // "" for none
  } kCases[] = {
      {"pixels only", {0, 11, 16, 27}, ""},
      {"one pixel past row 0", {12}, "wrote 1 pixel past the end of row 0 of the 3 x 2 output"},
      {"the padding's last byte", {15}, "wrote 1 pixel past the end of row 0 of the 3 x 2 output"},
      {"one pixel past row 1", {28}, "wrote 1 pixel past the end of row 1 of the 3 x 2 output"},
      {"past both rows",
       {12, 28},
       "wrote 1 pixel past the end of row 0 of the 3 x 2 output (and past the end of 1 more row)"},
      {"the row below the last", {32}, "wrote pixel 0 of row 2, past the last row (row 1) of the 3 x 2 output"},
      {"two rows below, pixel 1", {52}, "wrote pixel 1 of row 3, past the last row (row 1) of the 3 x 2 output"},
      {"a byte before", {-1}, "wrote before the first row of the 3 x 2 output, as far as 1 pixel before it"},
      {"five bytes before", {-5}, "wrote before the first row of the 3 x 2 output, as far as 2 pixels before it"},
      {"before and past a row",
       {-1, 12},
       "wrote before the first row of the 3 x 2 output, as far as 1 pixel before it; wrote 1 pixel past the end of "
       "row 0 of the 3 x 2 output"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    auto block = GuardedBlock::NewImage(svhost::ImageRows{2, 16, 12, 4}, "the 3 x 2 output");
    ASSERT_TRUE(block);
    ASSERT_TRUE(DamagedGuardedBlocks().empty());
    for (long offset : c.offsets) block->data()[offset] = 0x5A;
    EXPECT_EQ(block->Damage(), c.damage);
    const std::vector<std::string> expected =
        *c.damage ? std::vector<std::string>{c.damage} : std::vector<std::string>{};
    EXPECT_EQ(DamagedGuardedBlocks(), expected);
    EXPECT_TRUE(block->Intact());
  }
}

// The guards of an image are at least a whole row: an effect that writes a
// row too many is caught, not left to damage the memory after the image.
TEST(GuardedBlock, AnImagesGuardsHoldAWholeRow) {
  auto block = GuardedBlock::NewImage(svhost::ImageRows{2, 400, 384, 4}, "the 96 x 2 output");
  ASSERT_TRUE(block);
  EXPECT_GE(block->guardBytes(), 400u);
  for (long x = 0; x < 400; ++x) block->data()[800 + x] = 0x5A;
  EXPECT_EQ(DamagedGuardedBlocks(),
            std::vector<std::string>{"wrote pixel 0 of row 2, past the last row (row 1) of the 96 x 2 output"});
}

} // namespace
