/*
 * Turns a scenario's streams into the project model: transform values, keyframes and expressions,
 * effect parameters through ParamFromJson, layer names the plug-in interface can carry, and parent
 * links. Each reader throws ScenarioError at the key path it is given. UTF-8 texts pass through
 * HostTextFromUtf8 into GBK before they are stored or compared with layer names. A ParentLinker is
 * built once per composition and keeps its name table and chain tops across its Link calls.
 */
#include "stream_loader.h"

#include <cerrno>
#include <iconv.h>

#include "aegp_suites.h"
#include "json_check.h"
#include "project/param_numbers.h"
#include "plugin/plugin.h"
#include "param_json.h"

namespace svhost {

using nlohmann::json;

namespace {

std::vector<double> ReadStreamValue(const json& v, const std::string& path, size_t dims) {
  if (dims == 1) return {ReadNumber(v, path, -1e12, 1e12)};
  if (!v.is_array() || v.size() < 2 || v.size() > dims)
    throw ScenarioError(path, dims == 3 ? "[x, y] or [x, y, z] is expected" : "[x, y] is expected", v);
  // Missing trailing components stay 0: for dims 3, [10, 20] becomes [10, 20, 0].
  std::vector<double> out(dims, 0.0);
  for (size_t i = 0; i < v.size(); ++i) out[i] = ReadNumber(v[i], IndexPath(path, i), -1e12, 1e12);
  return out;
}

// [[time, value], ...] in layer time; `read` checks and converts each value.
template <typename Read>
std::vector<Keyframe> ReadKeyframes(const json& list, const std::string& path, const FrameRate& rate, Read read) {
  RequireArray(list, path);
  // An empty list is accepted and yields no keyframes, which replaces any the stream had.
  std::vector<Keyframe> keys;
  for (size_t i = 0; i < list.size(); ++i) {
    const std::string kp = IndexPath(path, i);
    if (!list[i].is_array() || list[i].size() != 2) throw ScenarioError(kp, "a keyframe is [time, value]", list[i]);
    SetKeyframe(keys,
                Keyframe{ReadTime(list[i][0], IndexPath(kp, 0), rate, false), read(list[i][1], IndexPath(kp, 1))});
  }
  return keys;
}

std::string ReadExpression(const json& v, const std::string& path) {
  return HostTextFromUtf8(ReadString(v, path), path);
}

} // namespace

std::string HostTextFromUtf8(const std::string& text, const std::string& path) {
  iconv_t cd = iconv_open("GBK", "UTF-8");
  // When the converter cannot be opened, the text is returned unconverted.
  if (cd == iconv_t(-1)) return text;
  std::string in = text, out;
  char* src = in.data();
  size_t left = in.size();
  char buffer[256];
  bool bad = false;
  while (left > 0 && !bad) {
    char* dst = buffer;
    size_t room = sizeof buffer;
    // Output goes through a 256-byte buffer. E2BIG only means the buffer filled, so the bytes
    // produced are kept and the loop goes on. Any other failure, such as a character with no GBK
    // form, ends it.
    const size_t r = iconv(cd, &src, &left, &dst, &room);
    out.append(buffer, size_t(dst - buffer));
    bad = r == size_t(-1) && errno != E2BIG;
  }
  iconv_close(cd);
  if (bad) throw ScenarioError(path, "the text has a character the host's code page (GBK) cannot hold", text);
  return out;
}

void LoadTransform(const json& spec, const std::string& path, Layer& layer) {
  RequireObject(spec, path);
  const FrameRate rate = layer.comp->rate;
  for (const auto& [name, v] : spec.items()) {
    const std::string sp = KeyPath(path, name);
    auto it = layer.transform.find(name);
    if (it == layer.transform.end()) throw ScenarioError(sp, "not a transform stream");
    Stream& stream = it->second;
    // The stream's current value decides its shape: a stream holding three numbers accepts [x, y]
    // or [x, y, z].
    const size_t dims = stream.value.size();
    // A bare value sets the static value and leaves keyframes and expression as they were. In the
    // object form, only the keys given are replaced.
    if (!v.is_object()) {
      stream.value = ReadStreamValue(v, sp, dims);
      continue;
    }
    CheckKeys(v, sp, {"value", "keyframes", "expression"});
    if (const Member m = FindMember(v, sp, "value")) stream.value = ReadStreamValue(*m, m.path, dims);
    if (const Member m = FindMember(v, sp, "keyframes"))
      stream.keyframes = ReadKeyframes(
          *m, m.path, rate, [dims](const json& k, const std::string& p) { return ReadStreamValue(k, p, dims); });
    if (const Member m = FindMember(v, sp, "expression")) stream.expression = ReadExpression(*m, m.path);
  }
}

void LoadParamStream(const json& spec, const std::string& path, ParamState& param, const Project& project,
                     const FrameRate& rate) {
  CheckKeys(spec, path, {"value", "keyframes", "expression"});
  // Each value is converted into a fresh PF_ParamDef and layer id. A non-empty problem from
  // ParamFromJson becomes a ScenarioError at that value's path.
  auto read = [&](const json& v, const std::string& p, PF_ParamDef* def, A_long* layer_id) {
    const std::string problem = ParamFromJson(v, param, project, def, layer_id);
    if (!problem.empty()) throw ScenarioError(p, problem, v);
  };
  if (const Member m = FindMember(spec, path, "value")) {
    PF_ParamDef def;
    A_long layer_id = 0;
    read(*m, m.path, &def, &layer_id);
    // Only the value union is copied, so the rest of the parameter's definition stays as it was.
    // RepointParamTexts then runs on the updated state.
    param.def.u = def.u;
    param.layerId = layer_id;
    RepointParamTexts(param);
  }
  if (const Member m = FindMember(spec, path, "keyframes"))
    param.keyframes = ReadKeyframes(*m, m.path, rate, [&](const json& k, const std::string& p) {
      PF_ParamDef def;
      A_long layer_id = 0;
      read(k, p, &def, &layer_id);
      // Keyframe values are kept as ParamNumbers built from the converted definition and layer id.
      return ParamNumbers(def, layer_id);
    });
  if (const Member m = FindMember(spec, path, "expression")) param.expression = ReadExpression(*m, m.path);
}

std::string LayerNameFromScenario(const json& v, const std::string& path) {
  return HostTextFromUtf8(ReadString(v, path), path);
}

std::string HostNameProblem(const std::string& name) {
  // One byte is left for the C string's terminating NUL.
  constexpr size_t kMaxBytes = AEGP_MAX_LAYER_NAME_SIZE - 1;
  if (name.find('\0') != std::string::npos)
    return "a name holds a NUL byte, which would end it early where plug-ins read it";
  if (name.size() > kMaxBytes)
    return "a name of " + std::to_string(name.size()) + " bytes would be cut where plug-ins read it (at most " +
           std::to_string(kMaxBytes) + ")";
  return "";
}

std::string NameFromScenario(const json& v, const std::string& path, bool host_text) {
  // For layers the limit is checked on the GBK bytes after conversion, which can number fewer than
  // the UTF-8 bytes of the same name.
  const std::string name = host_text ? LayerNameFromScenario(v, path) : ReadString(v, path);
  const std::string problem = HostNameProblem(name);
  if (!problem.empty()) throw ScenarioError(path, problem, v);
  return name;
}

ParentLinker::ParentLinker(Comp& comp) {
  // emplace keeps the first layer under a name, so a later layer with the same display name is
  // never found as a parent.
  for (auto& l : comp.layers) byName_.emplace(l->DisplayName(), l.get());
}

Layer* ParentLinker::Top(Layer* layer) {
  Layer* top = layer;
  for (auto it = up_.find(top); it != up_.end(); it = up_.find(top)) top = it->second;
  // Every layer on the way now points at the top directly.
  while (layer != top) {
    const auto it = up_.find(layer);
    layer = it->second;
    it->second = top;
  }
  return top;
}

void ParentLinker::Link(const json& name_value, const std::string& path, Layer& layer) {
  const std::string name = LayerNameFromScenario(name_value, path);
  const auto found = byName_.find(name);
  if (found == byName_.end()) throw ScenarioError(path, "no layer of this composition has this name", name_value);
  Layer* parent = found->second;
  // Example: after B is linked under C, linking C under B finds Top(B) == C and is refused. A
  // layer naming itself is caught the same way, since an unlinked layer is its own top.
  if (Top(parent) == &layer)
    throw ScenarioError(path, "a layer cannot be its own parent, directly or through others", name_value);
  layer.parent = parent;
  up_[&layer] = parent;
}

} // namespace svhost
