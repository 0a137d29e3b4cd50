#include "guarded_block.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <set>

namespace svhost {

namespace {

struct LiveBlocks {
  std::mutex mutex;
  std::set<GuardedBlock*> blocks;
};

LiveBlocks& Live() {
  static LiveBlocks live;
  return live;
}

} // namespace

std::unique_ptr<GuardedBlock> GuardedBlock::New(size_t size, std::string what) {
  const size_t total = size + 2 * kGuardBytes;
  std::unique_ptr<unsigned char[]> bytes(new (std::nothrow) unsigned char[total]());
  if (!bytes) return nullptr;
  std::unique_ptr<GuardedBlock> block(new GuardedBlock(std::move(bytes), size, std::move(what)));
  block->Rearm();
  LiveBlocks& live = Live();
  const std::lock_guard<std::mutex> lock(live.mutex);
  live.blocks.insert(block.get());
  return block;
}

GuardedBlock::GuardedBlock(std::unique_ptr<unsigned char[]> bytes, size_t size, std::string what)
    : bytes_(std::move(bytes)), size_(size), what_(std::move(what)) {}

GuardedBlock::~GuardedBlock() {
  LiveBlocks& live = Live();
  const std::lock_guard<std::mutex> lock(live.mutex);
  live.blocks.erase(this);
}

bool GuardedBlock::Intact() const {
  const unsigned char* before = bytes_.get();
  const unsigned char* after = before + kGuardBytes + size_;
  auto holds = [](const unsigned char* guard) {
    return std::all_of(guard, guard + kGuardBytes, [](unsigned char b) { return b == kGuardPattern; });
  };
  return holds(before) && holds(after);
}

void GuardedBlock::Rearm() {
  std::memset(bytes_.get(), kGuardPattern, kGuardBytes);
  std::memset(bytes_.get() + kGuardBytes + size_, kGuardPattern, kGuardBytes);
}

std::vector<std::string> DamagedGuardedBlocks() {
  LiveBlocks& live = Live();
  const std::lock_guard<std::mutex> lock(live.mutex);
  std::vector<std::string> damaged;
  for (GuardedBlock* block : live.blocks) {
    if (block->Intact()) continue;
    damaged.push_back(block->what());
    block->Rearm();
  }
  return damaged;
}

} // namespace svhost
