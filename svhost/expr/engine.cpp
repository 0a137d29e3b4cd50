#include "engine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "engine_impl.h"
#include "evaluation_flow.h"
#include "host/host.h"
#include "prelude.h"
#include "stream_values.h"
#include "project/param_numbers.h"
#include "rewriter.h"

namespace svhost {

namespace {

using expr::kExcerptBytes;
using expr::kMaxResultValues;
using expr::Needed;
using expr::Resolve;

constexpr size_t kMemoryBudget = size_t(64) << 20; // bytes one evaluation may add to the heap
constexpr double kCpuSecondsBudget = 1.0;          // CPU time of one evaluation, nested ones included
constexpr long long kLoopRoundBudget = 1000000;    // loop rounds one evaluation may run

// What the value on top of the stack is, for a message, without converting
// it (a conversion could run expression code or build a huge text): a text
// is quoted as its excerpt (a NUL inside does not end it).
std::string Describe(duk_context* c, duk_idx_t at) {
  switch (duk_get_type(c, at)) {
    case DUK_TYPE_STRING: {
      duk_size_t bytes = 0;
      const char* text = duk_get_lstring(c, at, &bytes);
      const size_t characters = duk_get_length(c, at); // one host byte each
      const std::string head = EngineTextToBytes(std::string(text, std::min<size_t>(bytes, 4 * kExcerptBytes)));
      if (characters <= kExcerptBytes) return head;
      return head.substr(0, kExcerptBytes) + "... (" + std::to_string(characters) + " bytes)";
    }
    case DUK_TYPE_BOOLEAN: return duk_get_boolean(c, at) ? "true" : "false";
    case DUK_TYPE_NULL: return "null";
    case DUK_TYPE_UNDEFINED: return "undefined";
    case DUK_TYPE_NUMBER: return "a number";
    default: return duk_is_function(c, at) ? "a function" : duk_is_array(c, at) ? "an array" : "an object";
  }
}

std::string StopText(expr::HeapBudget::Stop stop, const expr::HeapBudget& b) {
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
  if (!duk_is_error(c, -1)) return Describe(c, -1);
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
  if (n > kMaxResultValues)
    return *error = "the expression gives " + std::to_string(n) + " values, more than any stream has", false;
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
// A two-value result for a three-value stream keeps the stream's own third value.
bool ReadResult(duk_context* c, size_t dims, const std::vector<double>& pre, std::vector<double>* out,
                std::string* error) {
  std::vector<double> v;
  bool array = false;
  if (!ReadNumbers(c, &v, &array, error)) {
    if (!error->empty()) return false;
    if (duk_is_undefined(c, -1)) return *error = "the expression gives no value", false;
    return *error = "the expression gives " + Describe(c, -1) + " where " + Needed(dims), false;
  }
  return expr::ResultNumbers(std::move(v), array, dims, pre, out, error);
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
  e.PushComp(*f.layer->comp);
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

Layer& ExpressionEngine::Impl::LayerById(A_long id) { return LayerWithId(CurrentComp(), comps, id); }

int ExpressionEngine::Impl::IndexOf(const Layer& layer) { return LayerIndexOf(layer); }

std::vector<double> ExpressionEngine::Impl::ValueOfSlot(Layer& layer, int slot, double comp_seconds) {
  return Shown(layer, slot, Evaluate(RefFromSlot(layer, slot), comp_seconds));
}

namespace {

using Impl = ExpressionEngine::Impl;

// The compiled function of a text, or false with the error.
bool CompileText(Impl& e, const std::string& text, const Impl::Compiled** out, std::string* error) {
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
        *error = expr::HostNameNotSupported(name) ? "not supported: " + name : name + " is not defined";
        e.broken[text] = *error;
        return false;
      } else {
        duk_pop(e.ctx);
      }
    source = expr::FunctionSource(program, &entry.lineOffsets); // already the engine's text
  } catch (const expr::SyntaxError& x) {
    *error = "syntax error: " + x.text; // tokens quoted as the host's bytes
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

bool ExpressionEngine::Impl::Compile(const std::string& text, const Compiled** out, std::string* error) {
  return CompileText(*this, text, out, error);
}

expr::CallOutcome ExpressionEngine::Impl::Call(const Compiled& code, double t, const std::vector<double>& shown,
                                               size_t dims, const expr::Resolved& r, bool top) {
  callIndex = code.stashIndex;
  callTime = t;
  callPre = &shown;
  callDims = dims;
  if (top) budget.Begin();
  const duk_idx_t base = duk_get_top(ctx);
  expr::CallOutcome o;
  o.ok = duk_safe_call(ctx, CallCompiled, this, 0, 1) == DUK_EXEC_SUCCESS;
  const expr::HeapBudget::Stop stop = budget.stopped();
  // From here on nothing runs expression code, and reading the result costs
  // a bounded time: the result and the error are plain values, read without
  // converting them.
  if (top) budget.End();
  if (deferring) {
    o.ok = false;
  } else if (stop != expr::HeapBudget::Stop::None) {
    o.ok = false;
    o.stopped = true;
    o.error = StopText(stop, budget);
  } else if (o.ok) {
    o.ok = ReadResult(ctx, r.dims, r.pre, &o.out, &o.error);
  } else {
    o.error = ErrorText(ctx) + Place(code, ErrorLine(ctx));
  }
  duk_set_top(ctx, base);
  return o;
}

std::string ExpressionEngine::Impl::StopReason() const {
  return budget.stopped() == expr::HeapBudget::Stop::None ? std::string() : StopText(budget.stopped(), budget);
}

std::vector<double> ExpressionEngine::Impl::Evaluate(const StreamRef& s, double t) {
  return expr::Evaluate(*this, s, t);
}

std::string ExpressionEngineVersion() {
  const long v = DUK_VERSION; // Duktape's library has no version call: its header's
  return "duktape " + std::to_string(v / 10000) + "." + std::to_string(v / 100 % 100) + "." + std::to_string(v % 100);
}

bool ExpressionEngineRunsModernSyntax() { return false; }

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
void ExpressionEngine::OnDisabled(std::function<void(const std::string&)> sink) { impl_->onDisabled = std::move(sink); }
long long ExpressionEngine::Disabled() const { return impl_->disabled; }
void ExpressionEngine::SetProject(const Project* project) { impl_->project = project; }
long long ExpressionEngine::Evaluations() const { return impl_->evaluations; }
long long ExpressionEngine::Compilations() const { return impl_->compilations; }
size_t ExpressionEngine::PeakHeapBytes() const { return impl_->budget.peakBytes(); }

ExpressionEngine& Host::expressions() {
  if (!expressions_) {
    expressions_ = std::make_shared<ExpressionEngine>();
    expressions_->SetProject(&project_);
    expressions_->OnDisabled([this](const std::string& error) { Warn("expression disabled: " + error); });
  }
  return *expressions_;
}

} // namespace svhost
