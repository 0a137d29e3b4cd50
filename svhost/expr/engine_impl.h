// The expression engine's state, shared by the engine (engine.cpp) and the
// functions it gives expressions (natives.cpp).
//
// Every object an expression receives from the host (layers, properties,
// effect groups, the composition) is made once per engine, frozen, and
// reused: an evaluation allocates only what its own code builds. Host data on
// those objects sits under hidden keys that expression code cannot name.
#pragma once

#include <duktape.h>

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine.h"
#include "heap_budget.h"
#include "evaluation_flow.h"
#include "evaluation_state.h"
#include "random.h"
#include "stream_slots.h"

namespace svhost {

// Hidden keys (a leading 0xFF byte hides a key from expression code).
inline const char* const kLayerKey =
    "\xff"
    "layer";
inline const char* const kSlotKey =
    "\xff"
    "slot";
inline const char* const kEffectKey =
    "\xff"
    "effect";
inline const char* const kPartKey = // a property standing for one element of its stream (xPosition): 1-based
    "\xff"
    "part";
inline const char* const kCompKey = // a composition object: its index in Impl::comps
    "\xff"
    "comp";

struct ExpressionEngine::Impl {
  using Frame = expr::Frame;
  using Target = expr::Target;
  using MemoKey = expr::MemoKey;
  using MemoHash = expr::MemoHash;

  // A compiled text: its function in the stash, and where each line of the
  // rewritten program starts in the text (for error places).
  struct Compiled {
    int stashIndex = -1;
    std::vector<size_t> lineOffsets;
  };

  Impl();
  ~Impl();

  static Impl& Of(duk_context* c);

  Frame& Top() {
    if (stack.empty()) throw std::runtime_error("no expression is being evaluated");
    return stack.back();
  }
  Comp& CurrentComp() { return *Top().layer->comp; }
  // A layer of the current composition or of one an expression has named.
  Layer& LayerById(A_long id);
  static int IndexOf(const Layer& layer);

  std::vector<double> Evaluate(const StreamRef& s, double comp_seconds);
  // What the evaluation order needs of the engine (evaluation_flow.h).
  bool Compile(const std::string& text, const Compiled** out, std::string* error);
  expr::CallOutcome Call(const Compiled& code, double t, const std::vector<double>& shown, size_t dims,
                         const expr::Resolved& r, bool top);
  std::string StopReason() const;
  // The value as expressions see it: 2D layers' spatial streams without z.
  std::vector<double> ValueOfSlot(Layer& layer, int slot, double comp_seconds);

  // The frozen object for a layer, property or effect group, made on first
  // use and kept in the stash; pushed on the value stack.
  void PushLayer(A_long id);
  void PushProp(A_long layer, int slot, int part = 0);
  void PushComp(Comp& comp);
  void PushEffectGroup(A_long layer, size_t effect);

  expr::HeapBudget budget;
  ExpressionEngine* owner = nullptr;
  duk_context* ctx = nullptr;
  std::unordered_map<std::string, Compiled> compiled;
  std::unordered_map<std::string, std::string> broken; // texts that do not compile: the error
  std::unordered_map<MemoKey, std::vector<double>, MemoHash> values;
  std::unordered_map<uint64_t, void*> objects; // cached host objects by kind and id: heap pointers
  std::vector<Comp*> comps;                    // the compositions expressions have objects for
  const Project* project = nullptr;            // where comp(name) looks
  int stashSlots = 0;                          // entries used in the stash's array
  std::vector<Frame> stack;
  // Evaluations the outermost one has started and not finished, deepest
  // last: each waits for the value of the one after it. A chain of
  // expressions as deep as a composition's layers is evaluated from its deep
  // end without the engine's stack growing with it.
  std::vector<Target> pending;
  bool deferring = false; // an evaluation is unwinding to let pending.back() run first
  std::string loopError;  // the outermost run ended in a loop: the error of the waiting ones
  std::function<void(const std::string&)> onDisabled;
  long long disabled = 0;
  std::string nativeError; // engine text of the error a native is about to raise
  bool loopUnwinding = false;
  long long evaluations = 0, compilations = 0;
  // Scratch the natives fill and push from, so that nothing needing a
  // destructor is alive when the engine raises an error.
  std::vector<double> scratch, scratch2;
  // Arguments of the call being made (read by the protected call).
  int callIndex = 0;
  double callTime = 0;
  const std::vector<double>* callPre = nullptr;
  size_t callDims = 0;
};

// The functions the engine gives expressions (natives.cpp).
void InstallNatives(duk_context* c);

// Pushes a stream's numbers: a number for one-dimensional streams, else an array.
void PushValue(duk_context* c, const std::vector<double>& v, size_t dims);

// Keeps the object on top of the stack alive in the stash; returns its heap pointer.
void* KeepInStash(ExpressionEngine::Impl& e, duk_context* c);

} // namespace svhost
