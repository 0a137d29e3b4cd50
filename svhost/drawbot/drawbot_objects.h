// The Drawbot objects of one draw event. Plug-ins hold them by reference; a
// reference is the object's number, unique across all events of a host, so a
// reference kept from an earlier event or released already is recognised
// rather than followed.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "canvas_image.h"
#include "drawbot_path.h"
#include "drawbot_suites.h"

namespace svhost {

enum class DrawbotKind { Draw, Supplier, Surface, Pen, Brush, Path, Font, Image };

// "pen", "path", ...
const char* DrawbotKindName(DrawbotKind kind);

struct DrawbotObject {
  DrawbotKind kind = DrawbotKind::Pen;
  bool released = false;
  DRAWBOT_ColorRGBA color{}; // pens and brushes
  float size = 0.0f;         // pen width, font size
  DrawbotPath path;          // paths
  CanvasImage image;         // images
};

class DrawbotObjects {
 public:
  // `nextNumber` is the host's counter, shared by all events.
  explicit DrawbotObjects(uintptr_t* nextNumber) : next_(nextNumber) {}

  // Adds an object; returns its reference.
  void* Add(DrawbotObject object);

  // The live object of that reference and kind, or null.
  DrawbotObject* Find(const void* ref, DrawbotKind kind);

  enum class Release { Done, AlreadyReleased, Unknown, NotReleasable };
  // Releases what a supplier made (pens, brushes, paths, fonts, images); the
  // drawing reference, supplier and surface belong to the host.
  Release ReleaseObject(const void* ref, DrawbotKind* kind);

  // What was made and never released, as "2 path(s), 1 pen(s)"; "" for nothing.
  std::string Unreleased() const;

 private:
  uintptr_t* next_;
  std::map<uintptr_t, DrawbotObject> objects_;
};

} // namespace svhost
