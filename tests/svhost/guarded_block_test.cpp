// Guard bytes around the images the host allocates: a write just outside an
// image is reported once (after which the guards hold again), a write
// anywhere inside is not, and the host reports it after the command as a
// warning naming the command and the image.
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
  } kCases[] = {
      {"first byte", 0, false},    {"last byte", kSize - 1, false},
      {"byte before", -1, true},   {"first guard byte before", -long(GuardedBlock::kGuardBytes), true},
      {"byte after", kSize, true}, {"last guard byte after", kSize + long(GuardedBlock::kGuardBytes) - 1, true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    auto block = GuardedBlock::New(kSize, "a test block");
    ASSERT_TRUE(block);
    ASSERT_TRUE(DamagedGuardedBlocks().empty());
    block->data()[c.offset] = 0x5A;
    EXPECT_EQ(block->Intact(), !c.reported);
    const std::vector<std::string> expected =
        c.reported ? std::vector<std::string>{"a test block"} : std::vector<std::string>{};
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
  EXPECT_EQ(DamagedGuardedBlocks(), std::vector<std::string>{"a 3 x 2 image the host allocated"});
  EXPECT_TRUE(store.Release(&world));
}

} // namespace
