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
#include "expr/random.h"
#include "expr/stream_slots.h"

namespace svhost {

// Stops the evaluation that reached a loop of expressions, a budget or a
// nested failure, up to the outermost evaluation.
struct LoopError : std::runtime_error {
  using std::runtime_error::runtime_error;
};
struct StopError : std::runtime_error {
  using std::runtime_error::runtime_error;
};
// Unwinds an evaluation that needs a stream's value from deeper than the
// engine's stack may go: the outermost evaluation computes that value first
// (it is remembered) and then runs again (see Impl::pending).
struct DeferError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The reserved slots of a host object (a layer, property or composition).
enum HostSlot : uint32_t { kHostLayer, kHostSlot, kHostPart, kHostComp, kHostSlotCount };
// The reserved slots of an effect group (a function).
enum GroupSlot : size_t { kGroupLayer, kGroupEffect };

// The class of host objects: natives know them by it.
extern const JSClass kHostObjectClass;

using RootedObjectPtr = std::unique_ptr<JS::PersistentRootedObject>;

struct ExpressionEngine::Impl {
  struct Frame {
    Layer* layer;
    int slot;
    double time;
    expr::RandomGenerator random;
    int layerIndex;
    uint64_t streamId;
    double seed;
    bool timeless; // seedRandom's second argument: the draws do not depend on the time
  };

  // A stream at a composition time.
  struct Target {
    StreamRef stream;
    double time;
  };

  // A compiled text: its function, and where each line of the rewritten
  // program starts in the text (for error places).
  struct Compiled {
    RootedObjectPtr function;
    std::vector<size_t> lineOffsets;
  };

  struct MemoKey {
    A_long layer;
    int slot;
    uint64_t timeBits;
    bool operator==(const MemoKey& o) const { return layer == o.layer && slot == o.slot && timeBits == o.timeBits; }
  };
  struct MemoHash {
    size_t operator()(const MemoKey& k) const {
      uint64_t h = k.timeBits * 0x9E3779B97F4A7C15ull;
      h ^= (uint64_t(uint32_t(k.layer)) << 20) ^ uint64_t(uint32_t(k.slot));
      return size_t(h ^ (h >> 29));
    }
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
