// The project the host keeps in memory: footage and solid items,
// compositions, layers with their transform streams, and effect instances
// with their parameter streams.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pf_effect.h"
#include "sample_spool.h"
#include "time.h"
#include "transform_streams.h"

namespace svhost {

class AudioSource;
struct LoadedPlugin;

struct Item {
  enum class Kind { Audio, Solid, Null, Pattern, Image };
  std::string id;
  Kind kind = Kind::Solid;
  std::string path;                   // audio and images: the file, absolute
  std::shared_ptr<AudioSource> audio; // audio: the opened source
  A_long width = 0, height = 0;       // solids, nulls, patterns and images
  PF_Pixel color{255, 0, 0, 0};       // solids
  // images: width * height pixels, row by row, alpha not premultiplied
  std::shared_ptr<const std::vector<PF_Pixel>> pixels;
  double durationSeconds = 0.0; // audio: the source's length
};

// The value of non-empty keyframes at a moment, in seconds: linear between the
// keyframes around it (or the earlier one's value when not interpolating),
// holding before the first and after the last.
std::vector<double> KeyframedValue(const std::vector<Keyframe>& keys, double seconds, bool interpolate);

// Adds or replaces the keyframe at `time` (same moment: the value is replaced).
void SetKeyframe(std::vector<Keyframe>& keys, const Keyframe& key);

struct LayerFlags {
  bool video = true;
  bool audio = true;
  bool threeD = false;
  bool shy = false;
  bool null = false;
};

// One vertex of a mask, in layer pixels; the tangents are offsets from the
// vertex.
struct MaskVertex {
  double x = 0, y = 0;
  double inX = 0, inY = 0;
  double outX = 0, outY = 0;
};

// A mask drawn on a layer: a path through its vertices, open or closed. Its
// id names it to effects (PF_PathID), unique within the layer.
struct Mask {
  A_u_long id = 0;
  bool closed = true;
  std::vector<MaskVertex> vertices;
};

struct Layer;

// One parameter of an effect instance: the declared definition (with
// host-owned copies of its texts), its current value, keyframes and UI flags.
struct ParamState {
  PF_ParamDef def{};           // value fields hold the current static value
  std::string nameBytes;       // the label as declared
  std::string popupItems;      // popups: the item list
  std::string checkboxText;    // checkboxes: the text beside the box
  PF_ParamUIFlags uiFlags = 0; // as declared or last set by the effect
  A_long layerId = 0;          // layer parameters: the chosen layer, 0 for none
  std::vector<Keyframe> keyframes;
  std::optional<std::string> expression;      // host bytes, as the user typed it
  std::optional<std::string> expressionError; // why the expression was disabled
};

struct EffectInstance {
  LoadedPlugin* plugin = nullptr;
  Layer* layer = nullptr;
  std::vector<ParamState> params; // index 0 is the input layer
  PF_Handle sequenceData = nullptr;
  A_long installedKey = 0;
  int uiRefreshes = 0; // commands that asked the panel to refresh (PF_OutFlag_REFRESH_UI)
  int serial = 0;      // unique per host, names the instance in messages
};

struct Layer {
  A_long id = 0;
  std::string name;
  Item* source = nullptr;
  LayerFlags flags;
  Layer* parent = nullptr;
  A_Time offset{0, 1};
  TransformStreams transform; // shared defaults until changed
  std::vector<std::unique_ptr<EffectInstance>> effects;
  std::vector<Mask> masks;
  struct Comp* comp = nullptr;

  // The name shown: the layer's own, else its source's.
  std::string DisplayName() const;
};

struct Comp {
  std::string id;
  A_long width = 1920, height = 1080;
  A_Ratio pixelAspect{1, 1};
  FrameRate rate;
  A_Time duration{0, 30};
  A_Time workAreaStart{0, 30};
  A_Time workAreaDuration{0, 30};
  std::vector<std::unique_ptr<Layer>> layers; // index 0 is the top
  std::vector<Layer*> selection;              // the selected layers, in the order selected
};

// The custom control's frame in the effect panel.
struct PanelFrame {
  A_long left = 0, top = 0, right = 300, bottom = 15;
};

// What effects last showed in the Info panel.
struct InfoPanel {
  std::string last;
  int count = 0;
  std::function<void(const std::string&)> onText; // told each new text (progress displays)
};

struct Project {
  std::vector<std::unique_ptr<Item>> items;
  SampleSpool samples; // what "sample" actions recorded, in order
  InfoPanel info;
  std::vector<std::unique_ptr<Comp>> comps;
  PanelFrame panel;
  A_long nextLayerId = 1;
  Layer* activeLayer = nullptr; // the layer the user works on, none until one is activated
  // What was deleted: kept (out of the project) until the host ends, so that
  // a command still running on a deleted instance never touches freed memory
  // and a handle to a deleted object is never mistaken for a new one.
  std::vector<std::unique_ptr<Layer>> removedLayers;
  std::vector<std::unique_ptr<Item>> removedItems;
  std::vector<std::unique_ptr<EffectInstance>> removedEffects;

  Item* FindItem(const std::string& id) const;
  Layer* FindLayer(const std::string& name) const; // first layer of that display name, any comp
  Layer* FindLayerById(A_long id) const;

  // Adds a layer on top of `comp`'s layers... or below, at `index`.
  Layer* AddLayer(Comp& comp, Item* source, const std::string& name, size_t index);
};

// The transform streams a new layer starts with, for a source of the given size.
TransformStreams DefaultTransform(const Comp& comp, A_long width, A_long height);

// The order in which transform streams are listed.
const std::vector<std::string>& TransformStreamNames();

} // namespace svhost
