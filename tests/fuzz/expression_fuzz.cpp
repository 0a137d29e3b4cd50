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
#include "two_layer_scene.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    svhost::expr::FunctionSource(svhost::expr::Rewrite(text));
  } catch (const svhost::expr::SyntaxError&) {
    return 0;
  }
  svtest::TwoLayerScene scene;
  scene.a->transform.at("position").expression = text;
  svhost::ExpressionEngine engine;
  engine.Value(svhost::StreamRef::Transform(*scene.a, "position"), 1.0);
  return 0;
}
