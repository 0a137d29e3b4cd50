/*
 * Reads a scenario layer's "masks" array into Mask values. Each entry's keys are checked and its
 * vertices are read as [x, y] pairs first. The optional tangent lists are then written into those
 * same vertices, one pair per vertex. LoadMasks numbers the masks from 1 in array order. Any
 * malformed entry throws ScenarioError naming its key path, so no partly read list is ever
 * returned.
 */
#include "mask_loader.h"

#include "json_check.h"

namespace svhost {

using nlohmann::json;

namespace {

// Each coordinate of a vertex or tangent is checked against ±kFar through ReadNumber, so a pair
// such as [2e6, 0] is refused at its index path.
constexpr double kFar = 1e6; // pixels; farther coordinates are refused

// An [x, y] pair.
std::pair<double, double> ReadPair(const json& v, const std::string& path) {
  // Only an array of exactly two entries passes; [1, 2, 3] or a bare number is refused with the
  // whole value shown.
  if (!v.is_array() || v.size() != 2) throw ScenarioError(path, "a pair [x, y] is expected", v);
  return {ReadNumber(v[0], IndexPath(path, 0), -kFar, kFar), ReadNumber(v[1], IndexPath(path, 1), -kFar, kFar)};
}

// Reads one pair per vertex from spec[key] into the vertices through `store`.
template <typename Store>
void ReadPerVertex(const json& spec, const std::string& path, const char* key, std::vector<MaskVertex>& vertices,
                   Store store) {
  // An absent list is not an error: every vertex keeps the tangent values MaskVertex starts with.
  const Member m = FindMember(spec, path, key);
  if (!m) return;
  const std::string& p = m.path;
  const json& list = RequireArray(*m, p);
  // Counts must match exactly: with 4 vertices, an "inTangents" of 3 entries is refused and the
  // message names 4.
  if (list.size() != vertices.size())
    throw ScenarioError(p, "one entry per vertex is expected (" + std::to_string(vertices.size()) + ")");
  for (size_t i = 0; i < list.size(); ++i) store(vertices[i], ReadPair(list[i], IndexPath(p, i)));
}

Mask LoadMask(const json& spec, const std::string& path, A_u_long id) {
  CheckKeys(spec, path, {"closed", "vertices", "inTangents", "outTangents"}, {"vertices"});
  Mask mask;
  mask.id = id;
  ReadOptional(spec, path, "closed", &mask.closed);
  // The vertices must be read before either tangent list, because ReadPerVertex checks each list's
  // length against mask.vertices and writes into those entries.
  const Member vertices_key = RequireMember(spec, path, "vertices");
  const std::string& vp = vertices_key.path;
  const json& vertices = RequireArray(*vertices_key, vp);
  // An empty "vertices" array is refused here, so every loaded mask has at least one vertex.
  if (vertices.empty()) throw ScenarioError(vp, "a mask needs at least one vertex");
  for (size_t i = 0; i < vertices.size(); ++i) {
    const auto [x, y] = ReadPair(vertices[i], IndexPath(vp, i));
    MaskVertex v;
    v.x = x;
    v.y = y;
    mask.vertices.push_back(v);
  }
  ReadPerVertex(spec, path, "inTangents", mask.vertices, [](MaskVertex& v, std::pair<double, double> t) {
    v.inX = t.first;
    v.inY = t.second;
  });
  ReadPerVertex(spec, path, "outTangents", mask.vertices, [](MaskVertex& v, std::pair<double, double> t) {
    v.outX = t.first;
    v.outY = t.second;
  });
  return mask;
}

} // namespace

std::vector<Mask> LoadMasks(const json& spec, const std::string& path) {
  const json& list = RequireArray(spec, path);
  std::vector<Mask> masks;
  // The id is the 1-based position: the third entry of the array gets id 3.
  for (size_t i = 0; i < list.size(); ++i) masks.push_back(LoadMask(list[i], IndexPath(path, i), A_u_long(i + 1)));
  return masks;
}

} // namespace svhost
