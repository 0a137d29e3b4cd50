// Expression texts: the rewriter turns any text into JavaScript or refuses
// it with a SyntaxError, and the engine evaluates what it accepts on a
// layer's position (a failing expression is disabled, never a crash).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "expr/engine.h"
#include "expr/rewriter.h"
#include "project/model.h"

namespace {

// A composition with two solid layers, "A" on top of "B".
struct Scene {
  Scene() {
    auto c = std::make_unique<svhost::Comp>();
    c->id = "main";
    c->width = 640;
    c->height = 360;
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    svhost::expr::FunctionSource(svhost::expr::Rewrite(text));
  } catch (const svhost::expr::SyntaxError&) {
    return 0;
  }
  Scene scene;
  scene.a->transform.at("position").expression = text;
  svhost::ExpressionEngine engine;
  engine.Value(svhost::StreamRef::Transform(*scene.a, "position"), 1.0);
  return 0;
}
