// A render as a sequence of PNG files, one per composition frame, named by
// the frame's number in the composition (so that sequences rendered in
// parts by "from" and "to" join into one): RGBA, the composition's empty
// areas transparent. Each file is written through svhost's safe output, so
// none is ever left half-written.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frame_sink.h"
#include "render/image_name_pattern.h"

namespace svhost {

class PngSequence : public FrameSink {
 public:
  // Files `folder`/pattern.Name(frame) from composition frame `first` on.
  PngSequence(std::string folder, ImageNamePattern pattern, int64_t first);

  // The file of composition frame `frame`.
  std::string PathOf(int64_t frame) const;

  // Writes the next frame's file. Throws OutputError naming it.
  void AddPicture(const unsigned char* argb, int stride, int width, int height) override;
  void AddSound(const int32_t*, int64_t) override {} // a sequence has no sound

 private:
  std::string folder_;
  ImageNamePattern pattern_;
  int64_t next_;
};

} // namespace svhost
