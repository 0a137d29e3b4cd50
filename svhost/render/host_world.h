// An 8-bit image owned by the host: the worlds it hands effects as their
// input layer and output.
#pragma once

#include <memory>
#include <string>

#include "image/guarded_block.h"
#include "pf_effect.h"

namespace svhost {

class HostWorld {
 public:
  // Every row carries this many spare bytes after its pixels, as the worlds
  // of a real host often do: an effect that steps from row to row by width
  // instead of by rowbytes draws visibly wrong. The padding holds guard
  // bytes: a write one pixel past a row's end is caught.
  static constexpr A_long kRowPadding = 16;

  // A transparent black world (every pixel 0), writable, 8 bits per channel.
  // `role` names it in the report of a write outside it ("output" gives
  // "the 96 x 64 output"); without one it is "a 96 x 64 image the host
  // allocated". `rowPadding` bytes follow each row's pixels (0: rows lie
  // back to back, rowbytes = width * 4, as some hosts hand them).
  HostWorld(A_long width, A_long height, const std::string& role = "", A_long rowPadding = kRowPadding);
  HostWorld(HostWorld&& other) noexcept;
  HostWorld& operator=(HostWorld&& other) noexcept;
  HostWorld(const HostWorld&) = delete;
  HostWorld& operator=(const HostWorld&) = delete;

  PF_EffectWorld& world() { return world_; }
  const PF_EffectWorld& world() const { return world_; }
  A_long width() const { return world_.width; }
  A_long height() const { return world_.height; }

  PF_Pixel& At(A_long x, A_long y);
  const PF_Pixel& At(A_long x, A_long y) const;

  // Sets every pixel (the row padding stays 0).
  void Fill(const PF_Pixel& color);

 private:
  std::unique_ptr<GuardedBlock> bytes_; // guarded: writes outside the world are caught
  PF_EffectWorld world_{};
};

} // namespace svhost
