// The order of evaluations, the same for both engines: an outermost
// evaluation runs the evaluations it waits for deepest first, a stream that
// reads itself gets its pre-expression value, values are remembered per
// stream and time, loops of expressions fail every stream of the loop, and a
// failing expression is disabled.
//
// An engine's Impl gives the state (stack, pending, values, deferring,
// loopUnwinding, loopError, disabled, onDisabled, evaluations) and three
// members: Compile(text, &code, &error), the compiled code of a text or
// false with its error; Call(code, time, shown value, dims, resolved, top),
// one call of compiled code as a CallOutcome (the budgets begin and end
// with the outermost call, `top`); and StopReason(), why the running
// evaluation's budget is spent (empty while it is not).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "evaluation_state.h"
#include "stream_slots.h"
#include "stream_values.h"

namespace svhost::expr {

constexpr size_t kMaxDepth = 32;         // expressions reading expressions on the engine's stack
constexpr size_t kMaxPending = 1024;     // evaluations waiting for deeper ones (kMaxDepth levels each)
constexpr size_t kMemoEntries = 1 << 16; // values kept before they are dropped

// What one call of compiled code gave.
struct CallOutcome {
  bool ok = false;      // `out` holds the stream's numbers
  bool stopped = false; // a budget ended the run: nested runs unwind with it
  std::vector<double> out;
  std::string error; // when not ok (and not deferring)
};

// Disables the stream's expression with its error, and tells the sink.
template <typename Impl>
void Disable(Impl& e, const Resolved& r, const StreamRef& s, const std::string& error) {
  *r.error = OneLine(StreamLabel(s) + ": " + Excerpt(error, kErrorBytes));
  ++e.disabled;
  if (e.onDisabled) e.onDisabled(**r.error);
}

inline bool Same(const StreamRef& s, int slot, const Frame& f) { return f.layer == s.layer && f.slot == slot; }

// One run of a stream's expression (the stream not remembered, not on the
// stack). The value, or nothing when the run unwound so that a deeper value
// is computed first (the outermost run only; inner ones throw DeferError).
template <typename Impl>
std::optional<std::vector<double>> Run(Impl& e, const StreamRef& s, double t, const Resolved& r, int slot) {
  const bool top = e.stack.empty();
  const MemoKey memo{s.layer->id, slot, TimeBits(t)};
  std::string error;
  const typename Impl::Compiled* code = nullptr;
  if (!e.Compile(**r.expression, &code, &error)) {
    Disable(e, r, s, error);
    return e.values[memo] = r.pre;
  }
  const uint64_t streamId = StreamId(s.transform.empty() ? std::to_string(slot) : s.transform);
  Frame f{s.layer, slot, t, {}, Impl::IndexOf(*s.layer), streamId, 0, false};
  f.random.Seed(0, false, f.layerIndex, f.streamId, t);
  e.stack.push_back(f);
  ++e.evaluations;
  const std::vector<double> shown = Shown(*s.layer, slot, r.pre);
  CallOutcome call = e.Call(*code, t, shown, DimsOf(s), r, top);
  e.stack.pop_back();
  if (e.deferring) {
    if (!top) throw DeferError("the value is needed from deeper than the stack goes");
    e.deferring = false;
    e.loopUnwinding = false;
    return std::nullopt;
  }
  if (call.ok) {
    ClampAsTheHost(s, &call.out);
    return e.values[memo] = call.out;
  }
  Disable(e, r, s, call.error);
  e.values[memo] = r.pre;
  if (!top && call.stopped) throw StopError(call.error);
  if (e.loopUnwinding) {
    if (!top) throw LoopError(call.error);
    e.loopUnwinding = false;
    e.loopError = call.error; // the evaluations waiting for this one are in the loop too
  }
  return r.pre;
}

// The outermost evaluation: runs the pending evaluations deepest first
// until the one asked for is done.
template <typename Impl>
std::vector<double> EvaluateOutermost(Impl& e, const StreamRef& s, double t) {
  // The values kept are dropped when they grow past a limit: each is computed again alike.
  if (e.values.size() > kMemoEntries) e.values.clear();
  e.pending.push_back({s, t});
  while (!e.pending.empty()) {
    const Target next = e.pending.back();
    e.pending.pop_back(); // on the stack while it runs; back among the pending when it must wait
    Resolved r = Resolve(next.stream, next.time);
    const int slot = SlotOf(next.stream);
    const MemoKey memo{next.stream.layer->id, slot, TimeBits(next.time)};
    if (!r.expression->has_value() || r.error->has_value() || e.values.count(memo)) continue;
    if (e.pending.size() >= kMaxPending) {
      Disable(e, r, next.stream,
              "expressions read each other more than " + std::to_string(kMaxPending * kMaxDepth) + " deep");
      e.values[memo] = r.pre;
      continue;
    }
    const size_t depth = e.pending.size();
    if (!Run(e, next.stream, next.time, r, slot))
      e.pending.insert(e.pending.begin() + std::ptrdiff_t(depth), next); // waits for what it deferred to
    if (!e.loopError.empty()) {
      // A loop unwinds every evaluation on the way, as it does on the stack.
      for (const Target& waiting : e.pending) {
        Resolved w = Resolve(waiting.stream, waiting.time);
        if (w.error->has_value()) continue;
        Disable(e, w, waiting.stream, e.loopError);
        e.values[{waiting.stream.layer->id, SlotOf(waiting.stream), TimeBits(waiting.time)}] = w.pre;
      }
      e.pending.clear();
      e.loopError.clear();
    }
  }
  Resolved r = Resolve(s, t);
  if (!r.expression->has_value()) return r.pre;
  const auto it = e.values.find({s.layer->id, SlotOf(s), TimeBits(t)});
  return it != e.values.end() ? it->second : r.pre;
}

// A stream's value at a composition time, from the outermost evaluation or
// from one an expression runs.
template <typename Impl>
std::vector<double> Evaluate(Impl& e, const StreamRef& s, double t) {
  Resolved r = Resolve(s, t);
  if (!r.expression->has_value() || r.error->has_value()) return r.pre;
  const int slot = SlotOf(s);
  // A stream that reads itself, at any time, gets its value before the
  // expression: checked before the remembered values, which hold values
  // after it.
  if (!e.stack.empty() && Same(s, slot, e.stack.back())) return r.pre;
  const MemoKey memo{s.layer->id, slot, TimeBits(t)};
  if (auto it = e.values.find(memo); it != e.values.end()) return it->second;
  for (const auto& f : e.stack)
    if (Same(s, slot, f)) throw LoopError("expressions read each other in a loop (" + StreamLabel(s) + ")");
  for (const auto& p : e.pending)
    if (p.stream.layer == s.layer && SlotOf(p.stream) == slot)
      throw LoopError("expressions read each other in a loop (" + StreamLabel(s) + ")");
  if (e.stack.empty()) return EvaluateOutermost(e, s, t);
  if (const std::string stop = e.StopReason(); !stop.empty()) throw StopError(stop);
  if (e.stack.size() >= kMaxDepth) {
    // Deeper than the engine's stack goes: this value is computed first, by the outermost evaluation.
    e.pending.push_back({s, t});
    e.deferring = true;
    throw DeferError("the value is needed from deeper than the stack goes");
  }
  return *Run(e, s, t, r, slot);
}

} // namespace svhost::expr
