#include "engine.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine_impl.h"
#include "host/host.h"
#include "prelude.h"
#include "project/param_numbers.h"
#include "rewriter.h"

namespace svhost {

namespace {

constexpr size_t kMemoryBudget = size_t(64) << 20; // bytes one evaluation may add to the heap
constexpr double kCpuSecondsBudget = 1.0;          // CPU time of one evaluation, nested ones included
constexpr long long kLoopRoundBudget = 1000000;    // loop rounds one evaluation may run
constexpr size_t kMaxDepth = 64;                   // expressions reading expressions
constexpr size_t kExcerptBytes = 160;              // of a text quoted in an error
constexpr size_t kErrorBytes = 400;                // of an error's reason

// What a stream holds at a moment, before its expression.
struct Resolved {
  std::vector<double> pre;
  const std::optional<std::string>* expression = nullptr;
  std::optional<std::string>* error = nullptr;
  size_t dims = 0;
};

Resolved Resolve(const StreamRef& s, double comp_seconds) {
  Layer& layer = *s.layer;
  const double t = comp_seconds - TimeToSeconds(layer.offset); // streams are keyed in layer time
  if (!s.transform.empty()) {
    auto it = layer.transform.find(s.transform);
    if (it == layer.transform.end()) throw std::invalid_argument("a layer has no stream \"" + s.transform + "\"");
    Stream& st = it->second;
    return {st.ValueAt(t), &st.expression, &st.expressionError, st.value.size()};
  }
  if (s.effect >= layer.effects.size())
    throw std::invalid_argument("the layer has no effect " + std::to_string(s.effect + 1));
  EffectInstance& fx = *layer.effects[s.effect];
  if (s.param < 1 || s.param >= fx.params.size())
    throw std::invalid_argument("the effect has no parameter " + std::to_string(s.param));
  ParamState& p = fx.params[s.param];
  std::vector<double> now = ParamNumbers(p.def, p.layerId);
  const size_t dims = now.size();
  if (!p.keyframes.empty()) now = KeyframedValue(p.keyframes, t, true);
  return {now, &p.expression, &p.expressionError, dims};
}

uint64_t TimeBits(double t) {
  if (t == 0.0) t = 0.0; // -0 and 0 are one moment
  uint64_t b;
  std::memcpy(&b, &t, sizeof b);
  return b;
}

std::string Needed(size_t n) { return n == 1 ? "a number is needed" : std::to_string(n) + " numbers are needed"; }

// The value as text, all of it: a NUL inside (from the expression's own
// bytes) does not end it.
std::string SafeText(duk_context* c, duk_idx_t at) {
  duk_size_t length = 0;
  const char* text = duk_safe_to_lstring(c, at, &length);
  return std::string(text, length);
}

// A text cut to a short excerpt for an error message.
std::string Excerpt(const std::string& text, size_t limit = kExcerptBytes) {
  if (text.size() <= limit) return text;
  return text.substr(0, limit) + "... (" + std::to_string(text.size()) + " bytes)";
}

std::string StreamLabel(const StreamRef& s) {
  const std::string where = "layer \"" + Excerpt(s.layer->DisplayName()) + "\", ";
  if (!s.transform.empty()) return where + s.transform;
  return where + "effect " + std::to_string(s.effect + 1) + " parameter " + std::to_string(s.param);
}

std::string StopReason(expr::HeapBudget::Stop stop, const expr::HeapBudget& b) {
  switch (stop) {
    case expr::HeapBudget::Stop::Memory:
      return "the expression used more than " + std::to_string(b.memoryBudget() >> 20) +
             " MB of memory and was stopped";
    case expr::HeapBudget::Stop::Time: return "the expression ran too long and was stopped (1 s of CPU time)";
    case expr::HeapBudget::Stop::Rounds:
      return "the expression ran too long and was stopped (" + std::to_string(b.roundBudget()) + " loop rounds)";
    case expr::HeapBudget::Stop::None: break;
  }
  return "";
}

// The engine's text of the value on top of the stack, read without running
// expression code: an error's name (unless plain "Error") and message.
std::string ErrorText(duk_context* c) {
  if (!duk_is_error(c, -1)) return EngineTextToBytes(SafeText(c, -1));
  duk_get_prop_string(c, -1, "message");
  duk_size_t n = 0;
  const char* msg = duk_get_lstring(c, -1, &n);
  std::string text = msg ? std::string(msg, n) : std::string();
  duk_pop(c);
  duk_get_prop_string(c, -1, "name");
  const char* name = duk_get_string(c, -1);
  if (name && std::strcmp(name, "Error") != 0) text = std::string(name) + ": " + text;
  duk_pop(c);
  return EngineTextToBytes(text);
}

// The line of the rewritten program the error on top of the stack points at (0: unknown).
size_t ErrorLine(duk_context* c) {
  if (!duk_is_error(c, -1)) return 0;
  duk_get_prop_string(c, -1, "lineNumber");
  const double line = duk_is_number(c, -1) ? duk_get_number(c, -1) : 0;
  duk_pop(c);
  return line >= 1 ? size_t(line) : 0;
}

// The value on top of the stack as numbers: a number, or an array of
// numbers. False when it is neither (the error says why when it can).
bool ReadNumbers(duk_context* c, std::vector<double>* out, bool* array, std::string* error) {
  if (duk_is_number(c, -1)) {
    *array = false;
    *out = {duk_get_number(c, -1)};
    return true;
  }
  if (!duk_is_array(c, -1)) return false;
  *array = true;
  const size_t n = duk_get_length(c, -1);
  out->assign(n, 0.0);
  for (size_t i = 0; i < n; ++i) {
    duk_get_prop_index(c, -1, duk_uarridx_t(i));
    const bool number = duk_is_number(c, -1);
    if (number) (*out)[i] = duk_get_number(c, -1);
    duk_pop(c);
    if (!number) return *error = "element " + std::to_string(i) + " of the expression's result is not a number", false;
  }
  return true;
}

// The expression's result as the stream's numbers, or an error text.
bool ReadResult(duk_context* c, size_t dims, std::vector<double>* out, std::string* error) {
  std::vector<double> v;
  bool array = false;
  if (!ReadNumbers(c, &v, &array, error)) {
    if (!error->empty()) return false;
    if (duk_is_undefined(c, -1)) return *error = "the expression gives no value", false;
    return *error = "the expression gives " + Excerpt(EngineTextToBytes(SafeText(c, -1))) + " where " + Needed(dims),
           false;
  }
  if (!array) {
    if (dims != 1) return *error = "the expression gives a number where " + Needed(dims), false;
  } else {
    if (dims == 1) return *error = "the expression gives an array where a number is needed", false;
    if (v.size() != dims && !(dims == 3 && v.size() == 2))
      return *error = "the expression gives " + std::to_string(v.size()) + " values where " + Needed(dims), false;
    v.resize(dims, 0.0);
  }
  for (size_t i = 0; i < v.size(); ++i)
    if (!std::isfinite(v[i]))
      return *error = array ? "element " + std::to_string(i) + " of the expression's result is not a finite number"
                            : "the expression gives a value that is not a finite number",
             false;
  *out = std::move(v);
  return true;
}

void Fatal(void*, const char* msg) {
  std::fprintf(stderr, "svhost: the JavaScript engine failed: %s\n", msg ? msg : "");
  std::abort();
}

// Calls the compiled function with the evaluation's inputs, inside the
// engine's protection: nothing here needs a destructor.
duk_ret_t CallCompiled(duk_context* c, void* udata) {
  auto& e = *static_cast<ExpressionEngine::Impl*>(udata);
  const ExpressionEngine::Impl::Frame& f = e.stack.back();
  duk_push_global_stash(c);
  duk_get_prop_index(c, -1, duk_uarridx_t(e.callIndex));
  duk_remove(c, -2);
  duk_push_undefined(c); // `this`
  duk_push_number(c, e.callTime);
  PushValue(c, *e.callPre, e.callDims);
  e.PushLayer(f.layer->id);
  duk_get_global_string(c, "$comp");
  e.PushProp(f.layer->id, f.slot);
  duk_call_method(c, 5);
  duk_get_global_string(c, "$result");
  duk_insert(c, -2);
  duk_call(c, 1);
  return 1;
}

} // namespace

ExpressionEngine::Impl::Impl() : budget(kMemoryBudget, kCpuSecondsBudget, kLoopRoundBudget) { budget.owner = this; }

ExpressionEngine::Impl::~Impl() {
  if (ctx) duk_destroy_heap(ctx);
}

ExpressionEngine::Impl& ExpressionEngine::Impl::Of(duk_context* c) {
  duk_memory_functions funcs{};
  duk_get_memory_functions(c, &funcs);
  return *static_cast<Impl*>(static_cast<expr::HeapBudget*>(funcs.udata)->owner);
}

Layer& ExpressionEngine::Impl::LayerById(A_long id) {
  for (auto& l : CurrentComp().layers)
    if (l->id == id) return *l;
  throw std::runtime_error("the layer is no longer in the composition");
}

int ExpressionEngine::Impl::IndexOf(const Layer& layer) {
  const auto& list = layer.comp->layers;
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].get() == &layer) return int(i) + 1;
  return 0;
}

std::vector<double> ExpressionEngine::Impl::ValueOfSlot(Layer& layer, int slot, double comp_seconds) {
  return Evaluate(RefFromSlot(layer, slot), comp_seconds);
}

namespace {

using Impl = ExpressionEngine::Impl;

// The compiled function of a text, or false with the error.
bool Compile(Impl& e, const std::string& text, const Impl::Compiled** out, std::string* error) {
  if (auto it = e.compiled.find(text); it != e.compiled.end()) return *out = &it->second, true;
  if (auto it = e.broken.find(text); it != e.broken.end()) return *error = it->second, false;
  ++e.compilations;
  std::string source;
  Impl::Compiled entry;
  try {
    const expr::Program program = expr::Rewrite(text);
    for (const auto& name : expr::UnboundNames(program))
      if (!duk_get_global_lstring(e.ctx, name.data(), name.size()) || duk_is_undefined(e.ctx, -1)) {
        duk_pop(e.ctx);
        *error = "not supported: " + name;
        e.broken[text] = *error;
        return false;
      } else {
        duk_pop(e.ctx);
      }
    source = BytesToEngineText(expr::FunctionSource(program, &entry.lineOffsets));
  } catch (const expr::SyntaxError& x) {
    *error = "syntax error: " + x.text;
    e.broken[text] = *error;
    return false;
  }
  if (duk_pcompile_lstring(e.ctx, DUK_COMPILE_FUNCTION | DUK_COMPILE_STRICT, source.data(), source.size()) != 0) {
    *error = ErrorText(e.ctx);
    duk_pop(e.ctx);
    e.broken[text] = *error;
    return false;
  }
  KeepInStash(e, e.ctx);
  entry.stashIndex = e.stashSlots - 1;
  duk_pop(e.ctx);
  *out = &(e.compiled[text] = std::move(entry));
  return true;
}

// The place of a run-time error in the text, from the rewritten line.
std::string Place(const Impl::Compiled& code, size_t line) {
  if (line == 0 || line > code.lineOffsets.size()) return "";
  return " (in the statement at character " + std::to_string(code.lineOffsets[line - 1] + 1) + ")";
}

} // namespace

std::vector<double> ExpressionEngine::Impl::Evaluate(const StreamRef& s, double t) {
  Resolved r = Resolve(s, t);
  if (!r.expression->has_value() || r.error->has_value()) return r.pre;
  const int slot = SlotOf(s);
  const MemoKey memo{s.layer->id, slot, TimeBits(t)};
  if (auto it = values.find(memo); it != values.end()) return it->second;
  // A stream that reads itself gets its value before the expression.
  if (!stack.empty() && stack.back().layer == s.layer && stack.back().slot == slot) return r.pre;
  for (const auto& f : stack)
    if (f.layer == s.layer && f.slot == slot)
      throw LoopError("expressions read each other in a loop (" + StreamLabel(s) + ")");
  if (stack.size() >= kMaxDepth) throw std::runtime_error("expressions read each other too deeply");
  const bool top = stack.empty();
  if (!top && budget.stopped() != expr::HeapBudget::Stop::None) throw StopError(StopReason(budget.stopped(), budget));
  std::string error;
  const Compiled* code = nullptr;
  if (!Compile(*this, **r.expression, &code, &error)) {
    *r.error = StreamLabel(s) + ": " + Excerpt(error, kErrorBytes);
    return values[memo] = r.pre;
  }
  const uint64_t streamId = expr::StreamId(s.transform.empty() ? std::to_string(slot) : s.transform);
  Frame f{s.layer, slot, t, {}, IndexOf(*s.layer), streamId, 0};
  f.random.Seed(0, false, f.layerIndex, f.streamId, t);
  stack.push_back(f);
  ++evaluations;
  callIndex = code->stashIndex;
  callTime = t;
  callPre = &r.pre;
  callDims = r.dims;
  if (top) budget.Begin();
  const duk_idx_t base = duk_get_top(ctx);
  bool ok = duk_safe_call(ctx, CallCompiled, this, 0, 1) == DUK_EXEC_SUCCESS;
  const expr::HeapBudget::Stop stop = budget.stopped();
  // From here on nothing runs expression code: the result and the error are plain values.
  if (top) budget.End();
  stack.pop_back();
  std::vector<double> out;
  if (stop != expr::HeapBudget::Stop::None) {
    ok = false;
    error = StopReason(stop, budget);
  } else if (ok) {
    ok = ReadResult(ctx, r.dims, &out, &error);
  } else {
    error = ErrorText(ctx) + Place(*code, ErrorLine(ctx));
  }
  duk_set_top(ctx, base);
  if (ok) return values[memo] = out;
  *r.error = StreamLabel(s) + ": " + Excerpt(error, kErrorBytes);
  values[memo] = r.pre;
  if (!top && stop != expr::HeapBudget::Stop::None) throw StopError(error);
  if (loopUnwinding) {
    if (!top) throw LoopError(error);
    loopUnwinding = false;
  }
  return r.pre;
}

ExpressionEngine::ExpressionEngine() : impl_(std::make_unique<Impl>()) {
  duk_context* c = duk_create_heap(expr::HeapBudget::Alloc, expr::HeapBudget::Realloc, expr::HeapBudget::Free,
                                   &impl_->budget, Fatal);
  if (!c) throw std::runtime_error("the JavaScript engine could not start");
  impl_->ctx = c;
  impl_->owner = this;
  InstallNatives(c);
  if (duk_peval_string(c, expr::kPrelude) != 0) {
    const std::string error = duk_safe_to_string(c, -1);
    throw std::runtime_error("the expression runtime does not load: " + error);
  }
  duk_pop(c);
}

ExpressionEngine::~ExpressionEngine() = default;

std::vector<double> ExpressionEngine::Value(const StreamRef& stream, double comp_seconds) {
  Resolve(stream, comp_seconds); // refuses a stream the layer does not have
  return impl_->Evaluate(stream, comp_seconds);
}

void ExpressionEngine::ForgetValues() { impl_->values.clear(); }
long long ExpressionEngine::Evaluations() const { return impl_->evaluations; }
long long ExpressionEngine::Compilations() const { return impl_->compilations; }
size_t ExpressionEngine::PeakHeapBytes() const { return impl_->budget.peakBytes(); }

namespace {

bool IsGbkLead(unsigned char b) { return b >= 0x81 && b <= 0xFE; }
bool IsGbkTrail(unsigned char b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFE); }

// Bytes of a double-byte character go to the engine as U+0100 plus the
// byte, so that a second byte that reads as ASCII (a backslash, a quote)
// stays part of its character, as the host reads its code page.
constexpr unsigned kPairedByteBase = 0x100;

void AppendCodePoint(std::string& out, unsigned cp) {
  if (cp < 0x80) {
    out += char(cp);
  } else {
    out += char(0xC0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3F));
  }
}

} // namespace

std::string BytesToEngineText(const std::string& bytes) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (size_t i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (IsGbkLead(b) && i + 1 < bytes.size() && IsGbkTrail(static_cast<unsigned char>(bytes[i + 1]))) {
      AppendCodePoint(out, kPairedByteBase + b);
      AppendCodePoint(out, kPairedByteBase + static_cast<unsigned char>(bytes[++i]));
    } else {
      AppendCodePoint(out, b);
    }
  }
  return out;
}

std::string EngineTextToBytes(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    size_t len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    if (len == 1)
      out += char(b);
    else {
      const unsigned cp = len == 2 && i + 1 < text.size()
                              ? ((b & 0x1Fu) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3Fu)
                              : 0x800u; // longer: no host byte
      out += cp <= 0xFF ? char(cp) : cp < kPairedByteBase + 0x100 ? char(cp - kPairedByteBase) : '?';
    }
    i += len;
  }
  return out;
}

ExpressionEngine& Host::expressions() {
  if (!expressions_) expressions_ = std::make_shared<ExpressionEngine>();
  return *expressions_;
}

} // namespace svhost
