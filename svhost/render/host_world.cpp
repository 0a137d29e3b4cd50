/*
 * Allocates a guarded pixel block for an 8-bit world and fills in the PF_EffectWorld header that
 * points into it; a world can be moved but not copied. Moving hands over the block and resets the
 * source's header, so a moved-from world reports zero width and height.
 */
#include "host_world.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>

#include "pixel_limit.h"

namespace svhost {

HostWorld::HostWorld(A_long width, A_long height, const std::string& role, A_long rowPadding) {
  if (width < 1 || height < 1) throw std::invalid_argument("a world needs a width and a height of at least 1");
  // Every picture svhost makes passes here: none larger than it draws.
  if (const std::string too_large = ImageSizeProblem(width, height); !too_large.empty())
    throw std::length_error(too_large);
  if (rowPadding < 0) throw std::invalid_argument("a world's row padding cannot be negative");
  // With the default padding, a 96-pixel row takes 96 × 4 + 16 = 400 bytes.
  const A_long rowbytes = width * A_long(sizeof(PF_Pixel)) + rowPadding;
  const std::string size = std::to_string(width) + " x " + std::to_string(height);
  bytes_ = GuardedBlock::NewImage(
      ImageRows{size_t(height), size_t(rowbytes), size_t(width) * sizeof(PF_Pixel), sizeof(PF_Pixel)},
      role.empty() ? "a " + size + " image the host allocated" : "the " + size + " " + role);
  // A null block is treated as running out of memory.
  if (!bytes_) throw std::bad_alloc();
  world_.world_flags = PF_WorldFlag_WRITEABLE;
  world_.data = reinterpret_cast<PF_Pixel*>(bytes_->data());
  world_.rowbytes = rowbytes;
  world_.width = width;
  world_.height = height;
  world_.extent_hint = PF_Rect{0, 0, width, height};
  world_.pix_aspect_ratio = PF_RationalScale{1, 1};
}

HostWorld::HostWorld(HostWorld&& other) noexcept
    : bytes_(std::move(other.bytes_)), world_(std::exchange(other.world_, PF_EffectWorld{})) {}

HostWorld& HostWorld::operator=(HostWorld&& other) noexcept {
  bytes_ = std::move(other.bytes_);
  world_ = std::exchange(other.world_, PF_EffectWorld{});
  return *this;
}

PF_Pixel& HostWorld::At(A_long x, A_long y) {
  // Rows are found by rowbytes, so the padding after each row is stepped over.
  return reinterpret_cast<PF_Pixel*>(bytes_->data() + size_t(y) * size_t(world_.rowbytes))[x];
}

const PF_Pixel& HostWorld::At(A_long x, A_long y) const {
  return reinterpret_cast<const PF_Pixel*>(bytes_->data() + size_t(y) * size_t(world_.rowbytes))[x];
}

void HostWorld::Fill(const PF_Pixel& color) {
  // A moved-from world has zero size and is left alone.
  if (world_.width <= 0 || world_.height <= 0) return;
  PF_Pixel* first = &At(0, 0);
  std::fill(first, first + world_.width, color);
  // The first row is filled once and then copied down, writing only pixel bytes and never the
  // padding.
  for (A_long y = 1; y < world_.height; ++y) std::memcpy(&At(0, y), first, size_t(world_.width) * sizeof(PF_Pixel));
}

} // namespace svhost
