// Pictures of the composition at a moment, drawn with Cairo: every layer
// with video on as its image (a solid its colour, the effect output where the
// layer has effects), placed by its world matrix and blended by its opacity
// over the composition's background (opaque black).
//
// In the camera view 3D layers are in perspective and drawn farthest first
// within each run of adjacent 3D layers; 2D layers are flat, in stacking
// order (the bottom layer first). In the top view each layer shows as its
// outline seen from above, with axes in composition pixels and the default
// camera marked. With guides, nulls are a small cross with their name, names
// never overlapping (see preview_marks.h). Unless turned off, each picture
// is stamped with its frame number and time in the lower left corner.
#pragma once

#include <string>

#include "project/model.h"

namespace svhost {

class Host;

enum class PreviewView { Camera, Top };

struct PreviewOptions {
  PreviewView view = PreviewView::Camera;
  bool guides = false;
  bool stamp = true;
};

// Draws `comp` at `comp_seconds` and writes the picture as a PNG at `path`
// (through a temporary file). Throws std::runtime_error naming the file.
void WritePreview(Host& host, Comp& comp, const A_Time& comp_time, const PreviewOptions& options,
                  const std::string& path);

} // namespace svhost
