// Pictures of the composition at a moment, drawn with Cairo: every layer
// with video on as its image (a solid its colour, the effect output where the
// layer has effects), placed by its world matrix and blended by its opacity
// over the composition's background (opaque black, or none for a picture
// with alpha).
//
// In the camera view 3D layers are in perspective and drawn farthest first
// within each run of adjacent 3D layers; 2D layers are flat, in stacking
// order (the bottom layer first). In the top view each layer shows as its
// outline seen from above, with axes in composition pixels and the default
// camera marked. With guides, nulls are a small cross with their name, names
// never overlapping (see preview_marks.h), and in the camera view a layer that
// carries Wavecrest gets a cross at each active range's band edges, named in
// hertz (see spectrum_guides.h). Unless turned off, each picture
// is stamped with its frame number and time in the lower left corner.
#pragma once

#include <memory>
#include <string>

#include "project/model.h"
#include "render/png_file.h"

typedef struct _cairo_surface cairo_surface_t;

namespace svhost {

class Host;

enum class PreviewView { Camera, Top };

struct PreviewOptions {
  PreviewView view = PreviewView::Camera;
  bool guides = false;
  bool stamp = true;
  bool transparent = false; // no background: where no layer covers, the picture is clear
};

// A drawn picture of the composition: opaque (unless drawn transparent,
// when its colours are premultiplied by its alpha), 32 bits a pixel in Cairo's
// ARGB32 (native-endian words 0xAARRGGBB; the bytes B, G, R, A on
// little-endian machines), rows `stride` bytes apart.
class CompPicture {
 public:
  explicit CompPicture(cairo_surface_t* surface);
  int width() const;
  int height() const;
  int stride() const;
  const unsigned char* data() const;

 private:
  std::shared_ptr<cairo_surface_t> surface_;
};

// Draws `comp` at `comp_time` as described above.
CompPicture DrawPreview(Host& host, Comp& comp, const A_Time& comp_time, const PreviewOptions& options);

// The picture as RGBA bytes, the form PNG files take.
RgbaImage PictureToRgba(const CompPicture& picture);

// Draws `comp` at `comp_time` and writes the picture as a PNG at `path`
// (through a temporary file). Throws std::runtime_error naming the file.
void WritePreview(Host& host, Comp& comp, const A_Time& comp_time, const PreviewOptions& options,
                  const std::string& path);

} // namespace svhost
