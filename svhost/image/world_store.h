// The images the host allocates, for plug-ins (new_world, the World Suite)
// and for itself (checked-out layers): zeroed pixel memory with rows padded
// to 16 bytes with guard bytes around them, and the pixel format of each. A world is recognised by its
// pixel address, so copies of a world record are recognised too.
#pragma once

#include <cstddef>
#include <memory>
#include <unordered_map>

#include "guarded_block.h"
#include "pf_effect.h"

namespace svhost {

class WorldStore {
 public:
  // Fills `world` with a fresh image of the format ('argb', 'bgra', 'ae16'
  // or 'ae32'). A 0 x 0 image has no pixels. Errors: PF_Err_BAD_CALLBACK_PARAM
  // for a negative size or an unknown format, PF_Err_OUT_OF_MEMORY beyond
  // 1 GiB; `world` is then left alone.
  PF_Err Allocate(A_long width, A_long height, A_long format, PF_EffectWorld* world);
  // Frees an image allocated here and clears the record's pixels; false when
  // the pixels are not the host's (a world without pixels is released as is).
  bool Release(PF_EffectWorld* world);

  bool Owns(const void* pixels) const { return blocks_.count(pixels) != 0; }
  // The format the world was allocated with, else the one its flags imply.
  A_long FormatOf(const PF_EffectWorld& world) const;
  size_t LiveCount() const { return blocks_.size(); }

 private:
  struct Block {
    std::unique_ptr<GuardedBlock> bytes; // guarded: writes outside the image are caught
    A_long format;
  };
  std::unordered_map<const void*, Block> blocks_;
};

} // namespace svhost
