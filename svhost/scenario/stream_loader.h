// Streams as a scenario sets them: a layer's transform streams, an effect
// parameter's keyframes and expression, and a layer's parent.
//
//   "transform": {"position": [100, 200, 0],
//                 "rotationZ": {"keyframes": [[0, 0], [2, 90]]},
//                 "opacity": {"value": 50, "expression": "value * 2"}}
//   "params": {"8": {"value": 3, "keyframes": [[0, 0], [1, 100]], "expression": "time * 10"}}
//   "parent": "Null 1"
//
// Keyframe times are layer time; values are numbers for one-dimensional
// streams and [x, y] or [x, y, z] otherwise. Expression texts are written in
// UTF-8 and kept as the host keeps them, in its code page (GBK).
#pragma once

#include <string>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "project/model.h"

namespace svhost {

void LoadTransform(const nlohmann::json& spec, const std::string& path, Layer& layer);

// A parameter given as an object ({"value", "keyframes", "expression"}).
void LoadParamStream(const nlohmann::json& spec, const std::string& path, ParamState& param, const Project& project,
                     const FrameRate& rate);

// Sets the parents of a composition's layers from their names, each layer
// once; refuses the layer itself, an unknown name and a chain that would
// loop. Linear in the number of layers however long the chains: names are
// looked up in a table, and the top of each chain built so far is kept in a
// union-find (a new link closes a loop exactly when the parent's top is the
// layer itself, which has no parent yet).
class ParentLinker {
 public:
  explicit ParentLinker(Comp& comp);
  // Makes the layer of `comp` shown under `name` the parent of `layer`.
  void Link(const nlohmann::json& name, const std::string& path, Layer& layer);

 private:
  Layer* Top(Layer* layer);
  std::unordered_map<std::string, Layer*> byName_; // the first layer shown under each name
  std::unordered_map<Layer*, Layer*> up_;          // an ancestor of each linked layer
};

// UTF-8 text in the host's code page; throws ScenarioError when a character
// has no GBK form.
std::string HostTextFromUtf8(const std::string& text, const std::string& path);

// A layer name as the scenario writes it (a UTF-8 string), in the host's
// code page, as layer names are kept; throws ScenarioError as above.
std::string LayerNameFromScenario(const nlohmann::json& v, const std::string& path);

// Why the plug-in interface cannot carry `name` as a layer's or a source's
// name (it hands names over as C strings of at most
// AEGP_MAX_LAYER_NAME_SIZE - 1 bytes: a NUL byte would end it early, a longer
// name would be cut), or "" when it can.
std::string HostNameProblem(const std::string& name);

// A name given to a new layer or item: as LayerNameFromScenario (layers) or
// as written (item ids, `host_text` false), refused with a ScenarioError at
// `path` when the plug-in interface cannot carry it.
std::string NameFromScenario(const nlohmann::json& v, const std::string& path, bool host_text);

} // namespace svhost
