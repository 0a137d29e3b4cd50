/*
 * Allocates worlds in GuardedBlocks and keeps each block and its format in a map keyed by the
 * pixel address. Allocate fills the caller's PF_EffectWorld record, Release finds the block again
 * by that address and frees it, and FormatOf looks the address up, falling back to the world flags
 * for pixels the store does not hold.
 */
#include "world_store.h"

#include <cstring>
#include <new>
#include <string>

#include "pf_suites.h"
#include "pixels.h"

namespace svhost {

namespace {

constexpr int64_t kMaxBytes = int64_t(1) << 30;
constexpr int64_t kRowAlignment = 16;

} // namespace

PF_Err WorldStore::Allocate(A_long width, A_long height, A_long format, PF_EffectWorld* world) {
  const int bpp = BytesPerPixel(format);
  if (!world || width < 0 || height < 0 || !bpp) return PF_Err_BAD_CALLBACK_PARAM;
  // Rows round up to 16 bytes. Example: width 10 at 4 bytes is 40, which rounds to 48; the 8
  // padding bytes are guarded.
  const int64_t rowBytes = (int64_t(width) * bpp + kRowAlignment - 1) / kRowAlignment * kRowAlignment;
  const int64_t bytes = rowBytes * height;
  // This limit is checked before the record is touched.
  if (bytes > kMaxBytes) return PF_Err_OUT_OF_MEMORY;

  std::memset(world, 0, sizeof *world);
  // A zero width or height gets no block, and data stays null from the memset.
  if (bytes > 0) {
    std::unique_ptr<GuardedBlock> pixels = GuardedBlock::NewImage(
        ImageRows{size_t(height), size_t(rowBytes), size_t(width) * size_t(bpp), size_t(bpp)},
        "a " + std::to_string(width) + " x " + std::to_string(height) + " image the host allocated");
    if (!pixels) return PF_Err_OUT_OF_MEMORY;
    unsigned char* data = pixels->data();
    // The map key is the address the plug-in sees, so any copy of the record maps back to the
    // block.
    blocks_[data] = Block{std::move(pixels), format};
    world->data = reinterpret_cast<PF_Pixel*>(data);
  }
  world->world_flags = PF_WorldFlag_WRITEABLE | (format == PF_PixelFormat_ARGB64 ? PF_WorldFlag_DEEP : 0);
  world->rowbytes = A_long(rowBytes);
  world->width = width;
  world->height = height;
  world->extent_hint = PF_Rect{0, 0, width, height};
  world->pix_aspect_ratio = PF_RationalScale{1, 1};
  return PF_Err_NONE;
}

bool WorldStore::Release(PF_EffectWorld* world) {
  if (!world) return false;
  // Erasing destroys the GuardedBlock, which also drops it from the guard sweep; unknown pixels
  // return false with the record unchanged.
  if (world->data && !blocks_.erase(world->data)) return false;
  world->data = nullptr;
  return true;
}

A_long WorldStore::FormatOf(const PF_EffectWorld& world) const {
  auto it = blocks_.find(world.data);
  return it == blocks_.end() ? FormatByFlags(world) : it->second.format;
}

} // namespace svhost
