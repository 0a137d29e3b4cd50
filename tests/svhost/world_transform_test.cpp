// World matrices of layers: anchor point, scale, the rotations and
// orientation in their order, 2D layers flat, and parent chains, against
// positions worked out by hand.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "expr/engine.h"
#include "project/layer_transform.h"
#include "world/world_transform.h"

namespace {

using svhost::Vector3;

// Fixture for the cases: a 1000 x 500 composition holding three 3D layers, child, parent and
// grand, with ids 1 to 3, each on the default transform with anchor and position at the origin.
// Every hand-worked result below assumes this start and changes only the streams its case sets.
struct Chain {
  Chain() {
    comp.width = 1000;
    comp.height = 500;
    item.width = 200;
    item.height = 100;
    for (auto* l : {&child, &parent, &grand}) {
      l->comp = &comp;
      l->transform = svhost::DefaultTransform(comp, 0, 0); // anchor [0, 0, 0]
      l->transform["position"].value = {0, 0, 0};
      l->flags.threeD = true;
    }
  }
  // A layer of the composition (expressions find their own layer there), with its id.
  svhost::Layer& Add(A_long id) {
    // Each layer lives behind a unique_ptr, so its address stays put as the vector grows and the
    // references child, parent and grand stay valid.
    comp.layers.push_back(std::make_unique<svhost::Layer>());
    comp.layers.back()->id = id;
    return *comp.layers.back();
  }
  void Set(svhost::Layer& l, const char* stream, std::vector<double> v) { l.transform[stream].value = std::move(v); }
  Vector3 World(svhost::Layer& l, Vector3 p) { return svhost::Apply(svhost::WorldMatrix(engine, l, 0.0), p); }

  svhost::Comp comp;
  svhost::Item item;
  // These initializers run in declaration order, after comp is built, so Add pushes into a live
  // composition; declaring them above comp would use it before construction.
  svhost::Layer& child = Add(1);
  svhost::Layer& parent = Add(2);
  svhost::Layer& grand = Add(3);
  svhost::ExpressionEngine engine;
};

// Rotations go through sines and cosines of degrees, so 90° lands only near the exact values; 1e-9
// per component allows for that.
void ExpectNear(const Vector3& got, const Vector3& want) {
  for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], 1e-9) << "component " << i;
}

TEST(WorldTransform, PointsLandWhereWorkedOutByHand) {
  struct Case {
    const char* name;
    void (*edit)(Chain&);
    Vector3 layerPoint, world;
  } cases[] = {
      {"the anchor point lands on the position",
       [](Chain& c) {
         c.Set(c.child, "anchorPoint", {100, 50, 0});
         c.Set(c.child, "position", {400, 300, 20});
         c.Set(c.child, "rotationZ", {33});
       },
       {100, 50, 0},
       {400, 300, 20}},
      {"scale about the anchor, then Z rotation clockwise",
       [](Chain& c) {
         // Worked: point (0, 0) minus the anchor is (-100, -50); 200% on x gives (-200, -50); 90°
         // clockwise maps (x, y) to (-y, x), giving (50, -200); plus the position, (450, 100).
         c.Set(c.child, "anchorPoint", {100, 50, 0});
         c.Set(c.child, "position", {400, 300, 0});
         c.Set(c.child, "scale", {200, 100, 100});
         c.Set(c.child, "rotationZ", {90});
       },
       {0, 0, 0},
       {450, 100, 0}},
      {"Y rotation turns z toward x", [](Chain& c) { c.Set(c.child, "rotationY", {90}); }, {0, 0, 10}, {10, 0, 0}},
      {"X rotation turns y toward z", [](Chain& c) { c.Set(c.child, "rotationX", {90}); }, {0, 10, 0}, {0, 0, 10}},
      {"X rotation applies before Y",
       [](Chain& c) {
         c.Set(c.child, "rotationX", {90});
         c.Set(c.child, "rotationY", {90});
       },
       {0, 10, 0},
       {10, 0, 0}},
      {"orientation after the rotations",
       [](Chain& c) {
         c.Set(c.child, "orientation", {90, 0, 0});
         c.Set(c.child, "rotationZ", {90});
       },
       {10, 0, 0},
       {0, 0, 10}},
      {"orientation and scale",
       [](Chain& c) {
         // Worked: (20, 0, 0) minus the anchor is (10, 0, 0), halved by the scale to (5, 0, 0),
         // then turned 90° about z by the orientation to (0, 5, 0).
         c.Set(c.child, "anchorPoint", {10, 0, 0});
         c.Set(c.child, "orientation", {0, 0, 90});
         c.Set(c.child, "scale", {50, 50, 50});
       },
       {20, 0, 0},
       {0, 5, 0}},
      {"a 2D layer keeps z at 0 and ignores X and Y rotations",
       [](Chain& c) {
         c.child.flags.threeD = false;
         c.Set(c.child, "position", {10, 20, 500});
         c.Set(c.child, "rotationX", {90});
         c.Set(c.child, "orientation", {90, 90, 0});
       },
       {1, 2, 0},
       {11, 22, 0}},
      {"a 2D layer ignores its anchor point's z and its Y rotation",
       [](Chain& c) {
         // Worked: (5, 6) minus the anchor's x and y is (0, 1), turned 90° to (-1, 0), plus the
         // position, (99, 100); the anchor's z of 300 would otherwise pull z off 0.
         c.child.flags.threeD = false;
         c.Set(c.child, "anchorPoint", {5, 5, 300});
         c.Set(c.child, "position", {100, 100, 0});
         c.Set(c.child, "rotationY", {45});
         c.Set(c.child, "rotationZ", {90});
       },
       {5, 6, 0},
       {99, 100, 0}},
      {"a 2D layer under a 3D parent turned about Y takes the parent's whole matrix",
       [](Chain& c) {
         // The child's own z of 40 is dropped, so this lands exactly where the 3D child at z 0 of
         // the next case does: parent-space (100, 0, 0) turned 90° about Y is (0, 0, -100), plus
         // the parent's position.
         c.child.flags.threeD = false;
         c.child.parent = &c.parent;
         c.Set(c.parent, "position", {960, 540, 0});
         c.Set(c.parent, "rotationY", {90});
         c.Set(c.child, "position", {100, 0, 40});
       },
       {0, 0, 0},
       {960, 540, -100}},
      {"parent turned about Y",
       [](Chain& c) {
         c.child.parent = &c.parent;
         c.Set(c.parent, "position", {960, 540, 0});
         c.Set(c.parent, "rotationY", {90});
         c.Set(c.child, "position", {100, 0, 0});
       },
       {0, 0, 0},
       {960, 540, -100}},
      {"three layers: Z then X rotations up the chain",
       [](Chain& c) {
         // Worked: the child's (0, 100, 0) turned 90° about X is (0, 0, 100), plus the parent's
         // position (100, 0, 100); the grand's 90° about Z gives (0, 100, 100), plus (500, 500,
         // 0).
         c.child.parent = &c.parent;
         c.parent.parent = &c.grand;
         c.Set(c.grand, "position", {500, 500, 0});
         c.Set(c.grand, "rotationZ", {90});
         c.Set(c.parent, "position", {100, 0, 0});
         c.Set(c.parent, "rotationX", {90});
         c.Set(c.child, "position", {0, 100, 0});
       },
       {0, 0, 0},
       {500, 600, 100}},
      {"a scaled parent scales the child's offset",
       [](Chain& c) {
         c.child.parent = &c.parent;
         c.Set(c.parent, "scale", {50, 200, 100});
         c.Set(c.child, "position", {10, 10, 10});
       },
       {0, 0, 0},
       {5, 20, 10}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Chain chain;
    c.edit(chain);
    ExpectNear(chain.World(chain.child, c.layerPoint), c.world);
  }
}

// Two parented 2D layers with rotation and uneven scale: the world matrix must agree with the 2D
// layer-to-composition mapping in x and y and give z exactly 0, not merely near it.
TEST(WorldTransform, TwoDLayersAgreeWithTheTwoDMapping) {
  Chain c;
  for (auto* l : {&c.child, &c.parent}) l->flags.threeD = false;
  c.child.parent = &c.parent;
  c.Set(c.parent, "position", {300, 200, 0});
  c.Set(c.parent, "rotationZ", {30});
  c.Set(c.parent, "scale", {80, 120, 100});
  c.Set(c.child, "anchorPoint", {50, 25, 0});
  c.Set(c.child, "position", {-40, 70, 0});
  c.Set(c.child, "rotationZ", {-75});
  c.Set(c.child, "scale", {150, 60, 100});
  for (const auto& p : {svhost::Point2{0, 0}, svhost::Point2{200, 100}, svhost::Point2{13, -7}}) {
    const svhost::Point2 flat = svhost::LayerToComp(c.child, 0.0, p);
    const Vector3 world = c.World(c.child, {p.x, p.y, 0});
    EXPECT_NEAR(world[0], flat.x, 1e-9);
    EXPECT_NEAR(world[1], flat.y, 1e-9);
    EXPECT_EQ(world[2], 0.0);
  }
}

TEST(WorldTransform, ExpressionsDecideTheValues) {
  Chain c;
  c.child.parent = &c.parent;
  c.parent.transform["rotationZ"].expression = "time * 90";
  c.child.transform["position"].expression = "[100, 0, 0]";
  // At time 1 the parent's expression gives 90° and the child's gives position (100, 0, 0)
  // whatever is stored; turned 90° that is (0, 100, 0).
  const svhost::Matrix4 m = svhost::WorldMatrix(c.engine, c.child, 1.0);
  ExpectNear(svhost::Apply(m, {0, 0, 0}), {0, 100, 0});
}

} // namespace

// A parent chain longer than any limit a walk up the chain might stop at:
// each of 6000 layers sits one pixel right of its parent, so the last one's
// anchor lands 6000 pixels right of the composition's origin. Each layer's
// matrix is computed once for a moment, whatever the order they are asked.
TEST(WorldTransform, LongParentChainsReachTheirTop) {
  constexpr int kLayers = 6000;
  svhost::Comp comp;
  std::vector<std::unique_ptr<svhost::Layer>> layers;
  for (int i = 0; i < kLayers; ++i) {
    auto l = std::make_unique<svhost::Layer>();
    l->comp = &comp;
    l->transform = svhost::DefaultTransform(comp, 0, 0);
    l->transform["position"].value = {1, 0, 0};
    // Layer i's parent is layer i - 1, so its anchor lands at x = i + 1: 6000 for the last, 3000
    // for index 2999, 1 for the top.
    l->parent = i > 0 ? layers.back().get() : nullptr;
    layers.push_back(std::move(l));
  }
  svhost::ExpressionEngine engine;
  // One WorldMatrices for time 0 answers every case; the deepest layer is asked first, then the
  // middle, then the top, each also checked against a matrix built directly.
  svhost::WorldMatrices worlds(engine, 0.0);
  const struct {
    const char* name;
    int index;
    Vector3 world;
  } cases[] = {{"the last", kLayers - 1, {6000, 0, 0}}, {"the middle", 2999, {3000, 0, 0}}, {"the top", 0, {1, 0, 0}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectNear(svhost::Apply(worlds.Of(*layers[size_t(c.index)]), {0, 0, 0}), c.world);
    ExpectNear(svhost::Apply(svhost::WorldMatrix(engine, *layers[size_t(c.index)], 0.0), {0, 0, 0}), c.world);
  }
}
