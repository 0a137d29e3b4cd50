/*
 * Keeps the table of Drawbot objects for one draw event, keyed by numbers drawn from a counter the
 * host shares across events. Add hands out the number as an opaque reference. Find and
 * ReleaseObject look it up again. Released entries stay in the map, so a stale reference is told
 * apart from an unknown one. Unreleased summarises what the plug-in made and never gave back.
 */
#include "drawbot_objects.h"

namespace svhost {

const char* DrawbotKindName(DrawbotKind kind) {
  switch (kind) {
    case DrawbotKind::Draw: return "drawing reference";
    case DrawbotKind::Supplier: return "supplier";
    case DrawbotKind::Surface: return "surface";
    case DrawbotKind::Pen: return "pen";
    case DrawbotKind::Brush: return "brush";
    case DrawbotKind::Path: return "path";
    case DrawbotKind::Font: return "font";
    case DrawbotKind::Image: return "image";
  }
  // Reached only for a value outside the listed kinds.
  return "object";
}

void* DrawbotObjects::Add(DrawbotObject object) {
  // Post-increment: the reference is the counter's value before this call, and the next Add gets
  // one more.
  const uintptr_t number = (*next_)++;
  objects_.emplace(number, std::move(object));
  return reinterpret_cast<void*>(number);
}

DrawbotObject* DrawbotObjects::Find(const void* ref, DrawbotKind kind) {
  auto it = objects_.find(reinterpret_cast<uintptr_t>(ref));
  // A released entry stays in the map but is no longer found, so a use after release gets null.
  if (it == objects_.end() || it->second.kind != kind || it->second.released) return nullptr;
  return &it->second;
}

DrawbotObjects::Release DrawbotObjects::ReleaseObject(const void* ref, DrawbotKind* kind) {
  auto it = objects_.find(reinterpret_cast<uintptr_t>(ref));
  if (it == objects_.end()) return Release::Unknown;
  DrawbotObject& object = it->second;
  *kind = object.kind;
  // The kind is reported before this check so the caller can name what the plug-in tried to
  // release.
  if (object.kind == DrawbotKind::Draw || object.kind == DrawbotKind::Supplier || object.kind == DrawbotKind::Surface)
    return Release::NotReleasable;
  if (object.released) return Release::AlreadyReleased;
  object.released = true;
  // Frees the bulky path and pixel data but keeps the entry, so a second release is reported as
  // such.
  object.path.ops.clear();
  object.image.argb.clear();
  return Release::Done;
}

std::string DrawbotObjects::Unreleased() const {
  // Kinds are ordered by their place in the enum, so pens come before paths in the text.
  std::map<DrawbotKind, int> counts;
  for (const auto& [number, object] : objects_) {
    const bool ownedByHost =
        object.kind == DrawbotKind::Draw || object.kind == DrawbotKind::Supplier || object.kind == DrawbotKind::Surface;
    if (!ownedByHost && !object.released) ++counts[object.kind];
  }
  std::string text;
  for (const auto& [kind, count] : counts)
    text += (text.empty() ? "" : ", ") + std::to_string(count) + " " + DrawbotKindName(kind) + "(s)";
  return text;
}

} // namespace svhost
