// Edits of a composition's layers on the project model alone: new nulls,
// copies, order, parents and removal. Effect instances are the host's part
// (host/layer_edits.cpp): these functions leave them alone.
#pragma once

#include <memory>
#include <string>

#include "model.h"

namespace svhost {

// The composition's selection follows these edits as the host's does: a new
// layer (a null, a copy) becomes the only selected layer; a removed layer
// leaves the selection, and the other selected layers stay selected.

// A null item (100 x 100) and a layer of it on top of `comp`: next layer ID,
// the given name, video on, audio off, 3D off, null on, offset 0, anchor
// point at the null's top-left corner, position at the composition's centre.
// It becomes the selection.
Layer* CreateNullLayer(Project& project, Comp& comp, const std::string& name);

// A copy of `original` (name, source, flags, parent, offset, transform
// streams, masks; no effects) with the next layer ID, inserted directly above
// it. The copy becomes the selection.
Layer* InsertLayerCopy(Project& project, const Layer& original);

// The layer's index in its composition (0 is the top).
size_t LayerIndex(const Layer& layer);

// Takes the layer out and puts it back at `index`; false (nothing changed)
// for an index outside the list.
bool ReorderLayer(Layer& layer, long index);

// Why `parent` cannot be the parent of `child` ("" when it can): the layer
// itself, a layer of another composition, or a parent whose own chain leads
// back to the child.
std::string ParentProblem(const Layer& child, const Layer* parent);

// Takes the layer out of its composition: its children lose their parent
// (values unchanged), it leaves the selection and stops being active. The
// layer is kept in project.removedLayers.
void RemoveLayer(Project& project, Layer& layer);

// Whether `layer` is a layer of some composition of the project now.
bool IsLiveLayer(const Project& project, const Layer* layer);
bool IsLiveItem(const Project& project, const Item* item);

} // namespace svhost
