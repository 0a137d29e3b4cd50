// The SpiderMonkey expression engine's state, shared by the engine
// (engine_sm.cpp) and the functions it gives expressions (natives_sm.cpp).
//
// Each ExpressionEngine has its own global object (its own realm) in the
// process's one context. The host objects an expression receives (layers,
// properties, effect groups, the composition) are made once per engine,
// frozen and reused; the host data on them sits in reserved slots that
// expression code cannot reach.
#pragma once

#include <jsapi.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "expr/engine.h"
#include "expr/evaluation_flow.h"
#include "expr/evaluation_state.h"
#include "expr/random.h"
#include "expr/stream_slots.h"

namespace svhost {

// The reserved slots of a host object (a layer, property or composition).
enum HostSlot : uint32_t { kHostLayer, kHostSlot, kHostPart, kHostComp, kHostSlotCount };
// The reserved slots of an effect group (a function).
enum GroupSlot : size_t { kGroupLayer, kGroupEffect };

// The class of host objects: natives know them by it.
extern const JSClass kHostObjectClass;

using RootedObjectPtr = std::unique_ptr<JS::PersistentRootedObject>;

struct ExpressionEngine::Impl {
  using Frame = expr::Frame;
  using Target = expr::Target;
  using MemoKey = expr::MemoKey;
  using MemoHash = expr::MemoHash;

  // A compiled text: its function, and where each line of the rewritten
  // program starts in the text (for error places).
  struct Compiled {
    RootedObjectPtr function;
    std::vector<size_t> lineOffsets;
  };

  Impl();
  ~Impl();

  // The engine whose global is the context's current one.
  static Impl& Of(JSContext* cx);

  Frame& Top() {
    if (stack.empty()) throw std::runtime_error("no expression is being evaluated");
    return stack.back();
  }
  Comp& CurrentComp() { return *Top().layer->comp; }
  // A layer of the current composition or of one an expression has named.
  Layer& LayerById(A_long id);
  static int IndexOf(const Layer& layer);

  std::vector<double> Evaluate(const StreamRef& s, double comp_seconds);
  // What the evaluation order needs of the engine (expr/evaluation_flow.h).
  bool Compile(const std::string& text, const Compiled** out, std::string* error);
  expr::CallOutcome Call(const Compiled& code, double t, const std::vector<double>& shown, size_t dims,
                         const expr::Resolved& r, bool top);
  std::string StopReason() const;
  // The value as expressions see it: 2D layers' spatial streams without z.
  std::vector<double> ValueOfSlot(Layer& layer, int slot, double comp_seconds);

  // The frozen object for a layer, property, composition or effect group,
  // made on first use and kept. Null with the engine's error pending when it
  // cannot be made.
  JSObject* LayerObject(A_long id);
  JSObject* PropObject(A_long layer, int slot, int part = 0);
  JSObject* CompObject(Comp& comp);
  JSObject* EffectGroupObject(A_long layer, size_t effect);

  // A function of the prelude (a global), or null.
  JSObject* PreludeFunction(const char* name);

  ExpressionEngine* owner = nullptr;
  JSContext* cx = nullptr;
  RootedObjectPtr global;
  std::unordered_map<std::string, Compiled> compiled;
  std::unordered_map<std::string, std::string> broken; // texts that do not compile: the error
  std::unordered_map<MemoKey, std::vector<double>, MemoHash> values;
  std::unordered_map<uint64_t, RootedObjectPtr> objects; // host objects by kind and id
  std::vector<Comp*> comps;                              // the compositions expressions have objects for
  const Project* project = nullptr;                      // where comp(name) looks
  std::vector<Frame> stack;
  // Evaluations the outermost one has started and not finished, deepest
  // last: each waits for the value of the one after it.
  std::vector<Target> pending;
  bool deferring = false; // an evaluation is unwinding to let pending.back() run first
  std::string loopError;  // the outermost run ended in a loop: the error of the waiting ones
  std::string stopError;  // why a native ended the run uncatchably (a nested stop)
  std::function<void(const std::string&)> onDisabled;
  long long disabled = 0;
  bool loopUnwinding = false;
  long long evaluations = 0, compilations = 0;
  size_t peakHeapBytes = 0;
};

// Defines the functions the engine gives expressions on the global (natives_sm.cpp).
bool InstallNatives(JSContext* cx, JS::HandleObject global);

// A stream's numbers as a value: a number for one-dimensional streams, else an array.
bool MakeValue(JSContext* cx, const std::vector<double>& v, size_t dims, JS::MutableHandleValue out);

// Host bytes as an engine string and back (see engine_text.h).
JSString* HostString(JSContext* cx, const std::string& bytes);
std::string StringBytes(JSContext* cx, JSString* s, size_t max_chars = size_t(-1));

} // namespace svhost
