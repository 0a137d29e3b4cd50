// Points between a layer and its composition through anchor point, scale,
// Z rotation, position and parents, at a moment.
#include <gtest/gtest.h>

#include "project/layer_transform.h"

using svhost::Point2;

namespace {

// A 1000 × 500 comp, a 200 × 100 child and a full-size parent; with the default transform the
// child's anchor [100, 50] sits at the comp centre [500, 250].
struct Rig {
  Rig() {
    comp.width = 1000;
    comp.height = 500;
    child.comp = parent.comp = &comp;
    child.transform = svhost::DefaultTransform(comp, 200, 100);
    parent.transform = svhost::DefaultTransform(comp, 1000, 500);
  }
  svhost::Comp comp;
  svhost::Layer child, parent;
};

} // namespace

TEST(LayerTransform, LayerPointsInTheComposition) {
  struct Case {
    const char* name;
    void (*edit)(Rig&);
    Point2 layer, comp;
  } cases[] = {
      {"anchor at the centre, layer centred", [](Rig&) {}, {0, 0}, {400, 200}},
      {"scale about the anchor",
       [](Rig& r) {
         r.child.transform["scale"].value = {200, 50, 100};
       },
       {150, 50},
       {600, 250}},
      {"quarter turn clockwise", [](Rig& r) { r.child.transform["rotationZ"].value = {90}; }, {110, 50}, {500, 260}},
      {"position",
       [](Rig& r) {
         r.child.transform["position"].value = {10, 20, 0};
       },
       {100, 50},
       {10, 20}},
      {"parent moved and scaled",
       [](Rig& r) {
         r.child.parent = &r.parent;
         // The child's position [500, 250] is the parent's anchor, so the parent's 50 % scale
         // leaves the child's anchor at the parent's position [600, 250].
         r.parent.transform["position"].value = {600, 250, 0};
         r.parent.transform["scale"].value = {50, 50, 100};
       },
       {100, 50},
       {600, 250}},
      {"keyframed position, halfway at 1 s of a layer starting at 1 s",
       [](Rig& r) {
         // At comp time 2 s the layer's own time is 1 s, halfway between keyframes at 0 s and 2 s,
         // so the position is [50, 100].
         r.child.offset = A_Time{30, 30};
         r.child.transform["position"].keyframes = {{A_Time{0, 30}, {0, 0, 0}}, {A_Time{60, 30}, {100, 200, 0}}};
       },
       {100, 50},
       {50, 100}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Rig r;
    c.edit(r);
    const Point2 comp = svhost::LayerToComp(r.child, 2.0, c.layer);
    EXPECT_NEAR(comp.x, c.comp.x, 1e-9);
    EXPECT_NEAR(comp.y, c.comp.y, 1e-9);
    Point2 back = comp;
    // The inverse must bring each comp point back to the layer point it came from.
    ASSERT_TRUE(svhost::CompToLayer(r.child, 2.0, &back));
    EXPECT_NEAR(back.x, c.layer.x, 1e-9);
    EXPECT_NEAR(back.y, c.layer.y, 1e-9);
  }
}

TEST(LayerTransform, NoLayerPointUnderAZeroScale) {
  Rig r;
  r.child.parent = &r.parent;
  r.parent.transform["scale"].value = {0, 100, 100};
  Point2 p{3, 4};
  // A zero scale flattens the parent, so no layer point maps back; the call returns false and
  // leaves the point as it was.
  EXPECT_FALSE(svhost::CompToLayer(r.child, 0.0, &p));
  EXPECT_EQ(p.x, 3);
  EXPECT_EQ(p.y, 4);
}
