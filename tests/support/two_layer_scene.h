// A project for expression tests: composition "main" (1000 x 500, ten
// seconds at 30 frames a second) with two layers of one 200 x 100 solid,
// "A" on top of "B", 3D off.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "expr/engine.h"
#include "project/model.h"

namespace svtest {

struct TwoLayerScene {
  TwoLayerScene() {
    auto c = std::make_unique<svhost::Comp>();
    c->id = "main";
    c->width = 1000;
    c->height = 500;
    c->duration = svhost::SecondsToTime(10.0, 30);
    comp = c.get();
    project.comps.push_back(std::move(c));
    auto item = std::make_unique<svhost::Item>();
    item->id = "plate";
    item->width = 200;
    item->height = 100;
    project.items.push_back(std::move(item));
    b = project.AddLayer(*comp, project.items[0].get(), "B", 0);
    a = project.AddLayer(*comp, project.items[0].get(), "A", 0);
  }

  svhost::Project project;
  svhost::Comp* comp = nullptr;
  svhost::Layer *a = nullptr, *b = nullptr;
};

// The scene with an engine over it: a layer's transform stream, its value
// at a moment, and its expression error ("(no error)" when there is none).
struct EngineScene : TwoLayerScene {
  EngineScene() { engine.SetProject(&project); }
  svhost::Stream& S(svhost::Layer* l, const char* name) { return l->transform.at(name); }
  std::vector<double> Eval(svhost::Layer* l, const char* name, double t) {
    return engine.Value(svhost::StreamRef::Transform(*l, name), t);
  }
  std::string Error(svhost::Layer* l, const char* name) {
    const auto& e = S(l, name).expressionError;
    return e ? *e : std::string("(no error)");
  }

  svhost::ExpressionEngine engine;
};

} // namespace svtest
