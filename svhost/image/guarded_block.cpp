/*
 * Allocates zeroed memory between guard regions filled with kGuardPattern, and also guards an
 * image's row padding. Every block registers itself in a process-wide set under a mutex when made
 * and unregisters in its destructor. Intact tests the guards, and Damage turns any overwritten
 * guard into a sentence in pixels for images or bytes otherwise. DamagedGuardedBlocks sweeps all
 * live blocks, collects their Damage text and rearms each damaged one.
 */
#include "guarded_block.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <set>

namespace svhost {

namespace {

// The registry is process-wide; the mutex serialises makers, destructors and sweeps, which may run
// on different threads.
struct LiveBlocks {
  std::mutex mutex;
  std::set<GuardedBlock*> blocks;
};

LiveBlocks& Live() {
  // A function-local static is built on first use, so blocks made during static initialisation
  // still find it.
  static LiveBlocks live;
  return live;
}

bool Holds(const unsigned char* from, size_t count) {
  return std::all_of(from, from + count, [](unsigned char b) { return b == GuardedBlock::kGuardPattern; });
}

// The first and the last byte in [from, from + count) that lost the
// pattern; false when none did.
bool DamagedSpan(const unsigned char* from, size_t count, size_t* first, size_t* last) {
  // first is set once, at the first damaged byte; last moves to every later one.
  bool any = false;
  for (size_t i = 0; i < count; ++i) {
    if (from[i] == GuardedBlock::kGuardPattern) continue;
    if (!any) *first = i;
    *last = i;
    any = true;
  }
  return any;
}

// Appends "s" unless n is 1: "1 pixel", "2 pixels".
std::string Count(size_t n, const char* unit) { return std::to_string(n) + " " + unit + (n == 1 ? "" : "s"); }

// Bytes as whole pixels, rounded up: a pixel partly written counts.
size_t Pixels(size_t bytes, size_t bytes_per_pixel) { return (bytes + bytes_per_pixel - 1) / bytes_per_pixel; }

} // namespace

// Registers a fresh block of `size` bytes with `guard` bytes on each side.
std::unique_ptr<GuardedBlock> GuardedBlock::Make(size_t size, size_t guard, const ImageRows& image, std::string what) {
  const size_t total = size + 2 * guard;
  // std::nothrow gives null instead of throwing, and the trailing () zero-fills the bytes.
  std::unique_ptr<unsigned char[]> bytes(new (std::nothrow) unsigned char[total]());
  if (!bytes) return nullptr;
  std::unique_ptr<GuardedBlock> block(new GuardedBlock(std::move(bytes), size, guard, image, std::move(what)));
  // Guards are written before the block is registered, so a sweep never sees an unarmed block.
  block->Rearm();
  LiveBlocks& live = Live();
  const std::lock_guard<std::mutex> lock(live.mutex);
  live.blocks.insert(block.get());
  return block;
}

std::unique_ptr<GuardedBlock> GuardedBlock::New(size_t size, std::string what) {
  return Make(size, kGuardBytes, ImageRows{}, std::move(what));
}

std::unique_ptr<GuardedBlock> GuardedBlock::NewImage(const ImageRows& image, std::string what) {
  // pixelBytes > rowBytes would make the padding size underflow, and a bytesPerPixel of 0 would
  // divide by zero in Pixels.
  if (image.pixelBytes > image.rowBytes || image.bytesPerPixel == 0) return nullptr;
  // A whole row on each side, in steps of the plain guard.
  const size_t guard = std::max(kGuardBytes, (image.rowBytes + kGuardBytes - 1) / kGuardBytes * kGuardBytes);
  return Make(image.rows * image.rowBytes, guard, image, std::move(what));
}

GuardedBlock::GuardedBlock(std::unique_ptr<unsigned char[]> bytes, size_t size, size_t guard, const ImageRows& image,
                           std::string what)
    : bytes_(std::move(bytes)), size_(size), guard_(guard), image_(image), what_(std::move(what)) {}

GuardedBlock::~GuardedBlock() {
  LiveBlocks& live = Live();
  const std::lock_guard<std::mutex> lock(live.mutex);
  live.blocks.erase(this);
}

bool GuardedBlock::Intact() const {
  if (!Holds(bytes_.get(), guard_) || !Holds(data() + size_, guard_)) return false;
  // Non-image memory has both widths 0, so there is no padding and the loop never runs.
  const size_t padding = image_.rowBytes - image_.pixelBytes;
  for (size_t y = 0; padding > 0 && y < image_.rows; ++y)
    if (!Holds(data() + y * image_.rowBytes + image_.pixelBytes, padding)) return false;
  return true;
}

void GuardedBlock::Rearm() {
  std::memset(bytes_.get(), kGuardPattern, guard_);
  std::memset(data() + size_, kGuardPattern, guard_);
  const size_t padding = image_.rowBytes - image_.pixelBytes;
  for (size_t y = 0; padding > 0 && y < image_.rows; ++y)
    std::memset(data() + y * image_.rowBytes + image_.pixelBytes, kGuardPattern, padding);
}

std::string GuardedBlock::Damage() const {
  const bool is_image = image_.rows > 0;
  const size_t bpp = image_.bytesPerPixel;
  std::vector<std::string> parts;
  size_t first = 0, last = 0;
  if (DamagedSpan(bytes_.get(), guard_, &first, &last)) {
    // Bytes from the first damaged byte to the data's start. Example: guard 256, first 250 gives 6
    // bytes, which is 2 pixels at 4 bytes each.
    const size_t before = guard_ - first;
    parts.push_back(std::string("wrote before the ") + (is_image ? "first row" : "start") + " of " + what_ +
                    ", as far as " + (is_image ? Count(Pixels(before, bpp), "pixel") : Count(before, "byte")) +
                    " before it");
  }
  const size_t padding = image_.rowBytes - image_.pixelBytes;
  size_t damaged_rows = 0, first_row = 0, past = 0;
  for (size_t y = 0; padding > 0 && y < image_.rows; ++y) {
    if (!DamagedSpan(data() + y * image_.rowBytes + image_.pixelBytes, padding, &first, &last)) continue;
    if (damaged_rows++ == 0) {
      first_row = y;
      // Only the first damaged row's extent is reported; later damaged rows are just counted.
      past = Pixels(last + 1, bpp);
    }
  }
  if (damaged_rows > 0)
    parts.push_back("wrote " + Count(past, "pixel") + " past the end of row " + std::to_string(first_row) + " of " +
                    what_ +
                    (damaged_rows > 1 ? " (and past the end of " + Count(damaged_rows - 1, "more row") + ")" : ""));
  if (DamagedSpan(data() + size_, guard_, &first, &last)) {
    if (is_image) {
      // The trailing guard may span several row lengths. Example: rows 22, rowBytes 192, first 200
      // gives row 23, pixel 8 / 4 = 2.
      const size_t row = image_.rows + first / image_.rowBytes;
      parts.push_back("wrote pixel " + std::to_string(first % image_.rowBytes / bpp) + " of row " +
                      std::to_string(row) + ", past the last row (row " + std::to_string(image_.rows - 1) + ") of " +
                      what_);
    } else {
      parts.push_back("wrote past the end of " + what_ + ", as far as " + Count(last + 1, "byte") + " after it");
    }
  }
  std::string text;
  // Parts are joined with "; ", so an intact block gives "".
  for (const std::string& part : parts) text += (text.empty() ? "" : "; ") + part;
  return text;
}

std::vector<std::string> DamagedGuardedBlocks() {
  LiveBlocks& live = Live();
  const std::lock_guard<std::mutex> lock(live.mutex);
  std::vector<std::string> damaged;
  // The lock is held through Damage and Rearm, so a block being destroyed elsewhere waits in its
  // destructor until the sweep ends.
  for (GuardedBlock* block : live.blocks) {
    if (block->Intact()) continue;
    damaged.push_back(block->Damage());
    block->Rearm();
  }
  return damaged;
}

} // namespace svhost
