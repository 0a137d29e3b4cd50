/*
 * Edits a composition's layer list, which owns its layers through unique_ptr, and keeps the
 * selection, parent links and the project's active layer in step with it. New layers take IDs from
 * project.nextLayerId. TakeOut moves a layer's ownership out of a list, either back into it at a
 * new place or into project.removedLayers, so a removed layer's address stays valid. The liveness
 * checks tell whether a pointer still refers to something in the project.
 */
#include "layer_ops.h"

#include <algorithm>

namespace svhost {

namespace {

constexpr A_long kNullSize = 100;

// Tries "Null 1", "Null 2" and so on, returning the first ID no item has; with "Null 1" taken, it
// yields "Null 2".
std::string NewNullItemId(const Project& project) {
  for (int n = 1;; ++n) {
    std::string id = "Null " + std::to_string(n);
    if (!project.FindItem(id)) return id;
  }
}

template <typename T>
std::unique_ptr<T> TakeOut(std::vector<std::unique_ptr<T>>& list, const T* which) {
  auto it = std::find_if(list.begin(), list.end(), [&](const std::unique_ptr<T>& p) { return p.get() == which; });
  // A pointer not in the list gives null and leaves the list unchanged.
  if (it == list.end()) return nullptr;
  std::unique_ptr<T> taken = std::move(*it);
  list.erase(it);
  return taken;
}

} // namespace

Layer* CreateNullLayer(Project& project, Comp& comp, const std::string& name) {
  auto item = std::make_unique<Item>();
  item->id = NewNullItemId(project);
  item->kind = Item::Kind::Null;
  item->width = kNullSize;
  item->height = kNullSize;
  Item* source = item.get();
  project.items.push_back(std::move(item));
  Layer* layer = project.AddLayer(comp, source, name, 0);
  // AddLayer's default anchor is the null's centre (50, 50); this moves it to the corner, while
  // position stays at the composition's centre.
  layer->transform["anchorPoint"].value = {0.0, 0.0, 0.0};
  comp.selection = {layer};
  return layer;
}

Layer* InsertLayerCopy(Project& project, const Layer& original) {
  Comp& comp = *original.comp;
  auto copy = std::make_unique<Layer>();
  copy->id = project.nextLayerId++;
  copy->name = original.name;
  copy->source = original.source;
  copy->flags = original.flags;
  // The parent pointer is shared, so the copy hangs from the same parent; effects are not carried
  // over.
  copy->parent = original.parent;
  copy->offset = original.offset;
  copy->transform = original.transform;
  copy->masks = original.masks;
  copy->comp = &comp;
  Layer* raw = copy.get();
  // Inserting at the original's index puts the copy directly above it and moves the original down
  // by one.
  comp.layers.insert(comp.layers.begin() + long(LayerIndex(original)), std::move(copy));
  comp.selection = {raw};
  return raw;
}

size_t LayerIndex(const Layer& layer) {
  const auto& layers = layer.comp->layers;
  for (size_t i = 0; i < layers.size(); ++i)
    if (layers[i].get() == &layer) return i;
  // A layer missing from its composition's list gives layers.size(), one past the end.
  return layers.size();
}

bool ReorderLayer(Layer& layer, long index) {
  auto& layers = layer.comp->layers;
  // Checked before TakeOut so that a bad index changes nothing; with n layers, index n-1 still
  // fits the shortened list and lands the layer at the bottom.
  if (index < 0 || size_t(index) >= layers.size()) return false;
  std::unique_ptr<Layer> taken = TakeOut(layers, &layer);
  layers.insert(layers.begin() + index, std::move(taken));
  return true;
}

std::string ParentProblem(const Layer& child, const Layer* parent) {
  if (!parent) return "";
  if (parent == &child) return "a layer cannot be its own parent";
  if (parent->comp != child.comp) return "the parent is a layer of another composition";
  // Walks up from the parent; reaching the child means a cycle, as when A would become B's parent
  // while B is already A's parent.
  for (const Layer* up = parent->parent; up; up = up->parent)
    if (up == &child) return "the parent hangs from the child: the chain would close a loop";
  return "";
}

void RemoveLayer(Project& project, Layer& layer) {
  Comp& comp = *layer.comp;
  // Children lose their link first, so that no layer left in the composition points at the removed
  // one.
  for (auto& other : comp.layers)
    if (other->parent == &layer) other->parent = nullptr;
  comp.selection.erase(std::remove(comp.selection.begin(), comp.selection.end(), &layer), comp.selection.end());
  if (project.activeLayer == &layer) project.activeLayer = nullptr;
  // Ownership moves to removedLayers instead of freeing the layer, so pointers to it stay valid.
  if (std::unique_ptr<Layer> taken = TakeOut(comp.layers, &layer)) project.removedLayers.push_back(std::move(taken));
}

// A linear search over every composition's layers; a layer held in removedLayers is not live.
bool IsLiveLayer(const Project& project, const Layer* layer) {
  for (const auto& comp : project.comps)
    for (const auto& l : comp->layers)
      if (l.get() == layer) return true;
  return false;
}

bool IsLiveItem(const Project& project, const Item* item) {
  for (const auto& i : project.items)
    if (i.get() == item) return true;
  return false;
}

} // namespace svhost
