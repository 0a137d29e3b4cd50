// What a host that keeps children in place does when a parent layer is
// deleted: each child's position is moved to where the parent chain put it
// at the current time, so that it stays there without its parent. Here,
// beside the world transforms, so that a build without the expression
// engine (svhost.exe) needs none of it.
#include "expr/engine.h"
#include "host/deleted_parent.h"
#include "host/host.h"
#include "project/time.h"
#include "world_transform.h"

namespace svhost {

namespace {

// The point `p` (2 or 3 numbers) through `m`; a 2D point keeps 2 numbers.
void MovePoint(const Matrix4& m, std::vector<double>& p) {
  if (p.size() < 2) return;
  const Vector3 moved = Apply(m, Vector3{p[0], p[1], p.size() > 2 ? p[2] : 0.0});
  for (size_t i = 0; i < p.size() && i < 3; ++i) p[i] = moved[i];
}

} // namespace

void KeepChildrenInPlace(Host& host, Layer& parent) {
  ExpressionEngine& engine = host.expressions();
  engine.ForgetValues(); // the effect may have changed the project since the last evaluation
  const Matrix4 world = WorldMatrix(engine, parent, TimeToSeconds(host.CurrentTime()));
  for (auto& child : parent.comp->layers) {
    if (child->parent != &parent) continue;
    Stream& position = child->transform["position"];
    MovePoint(world, position.value);
    for (Keyframe& key : position.keyframes) MovePoint(world, key.value);
  }
  engine.ForgetValues();
}

} // namespace svhost
