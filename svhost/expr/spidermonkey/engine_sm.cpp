// The expression engine on SpiderMonkey: the same evaluation rules as the
// Duktape engine (expr/engine.cpp), with time, memory and isolation from the
// engine's own mechanisms (runtime.h) instead of guards in the rewritten text.
#include "engine_sm.h"

#include <js/Array.h>
#include <js/CompilationAndEvaluation.h>
#include <js/Conversions.h>
#include <js/ErrorReport.h>
#include <js/Exception.h>
#include <js/GlobalObject.h>
#include <js/Object.h>
#include <js/Realm.h>
#include <js/SourceText.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "expr/engine_text.h"
#include "expr/evaluation_flow.h"
#include "expr/prelude.h"
#include "expr/rewriter.h"
#include "expr/stream_values.h"
#include "host/host.h"
#include "project/param_numbers.h"
#include "runtime.h"

namespace svhost {

namespace {

using expr::kExcerptBytes;
using expr::kMaxResultValues;
using expr::Needed;
using expr::Resolve;

constexpr double kCpuSecondsBudget = 1.0; // CPU time of one evaluation, nested ones included

// The global's reserved slot that holds its engine.
constexpr uint32_t kGlobalEngineSlot = 0;

const JSClass kGlobalClass = {"global", JSCLASS_GLOBAL_FLAGS, &JS::DefaultGlobalClassOps, nullptr, nullptr, nullptr};

using Impl = ExpressionEngine::Impl;

// What a value is, for a message, without converting it (a conversion could
// run expression code or build a huge text): a text is quoted as its excerpt.
std::string Describe(JSContext* cx, JS::HandleValue v) {
  if (v.isString()) {
    const size_t characters = JS_GetStringLength(v.toString()); // one host byte each
    const std::string head = StringBytes(cx, v.toString(), kExcerptBytes);
    if (characters <= kExcerptBytes) return head;
    return head + "... (" + std::to_string(characters) + " bytes)";
  }
  if (v.isBoolean()) return v.toBoolean() ? "true" : "false";
  if (v.isNull()) return "null";
  if (v.isUndefined()) return "undefined";
  if (v.isNumber()) return "a number";
  if (!v.isObject()) return "a value of another kind";
  JS::RootedObject o(cx, &v.toObject());
  bool array = false;
  if (JS_ObjectIsFunction(o)) return "a function";
  if (JS::IsArrayObject(cx, o, &array) && array) return "an array";
  JS_ClearPendingException(cx);
  return "an object";
}

const char* const kTimeStop = "the expression ran too long and was stopped (1 s of CPU time)";

std::string MemoryStop() {
  return "the expression used more than " + std::to_string(expr::sm::kHeapBytes >> 20) +
         " MB of memory and was stopped";
}

// The pending exception's text (an error's name, unless plain "Error", and
// message) and the line of the rewritten program it points at (0: unknown),
// read without running expression code. Without a pending exception the run
// was ended uncatchably: by the time budget, by a nested stop or for lack of memory.
std::string TakeError(Impl& e, size_t* line) {
  JSContext* cx = e.cx;
  *line = 0;
  if (!JS_IsExceptionPending(cx)) {
    if (expr::sm::Expired()) return kTimeStop;
    if (expr::sm::MemorySpent()) return MemoryStop();
    if (!e.stopError.empty()) return e.stopError;
    return MemoryStop();
  }
  JS::ExceptionStack stack(cx);
  if (!JS::StealPendingExceptionStack(cx, &stack)) return MemoryStop();
  // The engine throws the text "out of memory" when its heap is full.
  if (stack.exception().isString() && StringBytes(cx, stack.exception().toString(), 32) == "out of memory")
    return MemoryStop();
  JS::ErrorReportBuilder report(cx);
  if (!report.init(cx, stack, JS::ErrorReportBuilder::NoSideEffects) || !report.report()) {
    JS_ClearPendingException(cx);
    return Describe(cx, stack.exception());
  }
  *line = report.report()->lineno;
  if (!stack.exception().isObject()) return Describe(cx, stack.exception());
  const char* text = report.toStringResult().c_str();
  std::string out = text ? text : "";
  if (out.rfind("Error: ", 0) == 0) out = out.substr(7);
  if (out == "out of memory") return MemoryStop();
  return EngineTextToBytes(out);
}

// The value as numbers: a number, or an array of numbers. False when it is
// neither (the error says why when it can).
bool ReadNumbers(JSContext* cx, JS::HandleValue v, std::vector<double>* out, bool* array, std::string* error) {
  if (v.isNumber()) {
    *array = false;
    *out = {v.toNumber()};
    return true;
  }
  if (!v.isObject()) return false;
  JS::RootedObject o(cx, &v.toObject());
  bool isArray = false;
  if (!JS::IsArrayObject(cx, o, &isArray) || !isArray) return JS_ClearPendingException(cx), false;
  *array = true;
  uint32_t n = 0;
  if (!JS::GetArrayLength(cx, o, &n)) return JS_ClearPendingException(cx), false;
  if (n > kMaxResultValues)
    return *error = "the expression gives " + std::to_string(n) + " values, more than any stream has", false;
  out->assign(n, 0.0);
  JS::RootedValue item(cx);
  for (uint32_t i = 0; i < n; ++i) {
    if (!JS_GetElement(cx, o, i, &item) || !item.isNumber()) {
      JS_ClearPendingException(cx);
      return *error = "element " + std::to_string(i) + " of the expression's result is not a number", false;
    }
    (*out)[i] = item.toNumber();
  }
  return true;
}

// The expression's result as the stream's numbers, or an error text.
// A two-value result for a three-value stream keeps the stream's own third value.
bool ReadResult(JSContext* cx, JS::HandleValue result, size_t dims, const std::vector<double>& pre,
                std::vector<double>* out, std::string* error) {
  std::vector<double> v;
  bool array = false;
  if (!ReadNumbers(cx, result, &v, &array, error)) {
    if (!error->empty()) return false;
    if (result.isUndefined()) return *error = "the expression gives no value", false;
    return *error = "the expression gives " + Describe(cx, result) + " where " + Needed(dims), false;
  }
  return expr::ResultNumbers(std::move(v), array, dims, pre, out, error);
}

// Runs engine text (UTF-8, see engine_text.h) in the current global; its
// value in `out`.
bool EvaluateText(JSContext* cx, const std::string& text, const char* file, JS::MutableHandleValue out) {
  const std::u16string chars = EngineTextToUtf16(text);
  JS::SourceText<char16_t> source;
  if (!source.init(cx, chars.data(), chars.size(), JS::SourceOwnership::Borrowed)) return false;
  JS::CompileOptions options(cx);
  options.setFileAndLine(file, 1);
  return JS::Evaluate(cx, options, source, out);
}

// The compiled function of a text, or false with the error.
bool CompileText(Impl& e, const std::string& text, const Impl::Compiled** out, std::string* error) {
  if (auto it = e.compiled.find(text); it != e.compiled.end()) return *out = &it->second, true;
  if (auto it = e.broken.find(text); it != e.broken.end()) return *error = it->second, false;
  ++e.compilations;
  std::string source;
  Impl::Compiled entry;
  JSContext* cx = e.cx;
  try {
    expr::RewriteOptions options;
    options.loopGuards = false;  // the engine's interrupt bounds loops and calls
    options.modernSyntax = true; // let/const, arrow functions and templates are its own
    const expr::Program program = expr::Rewrite(text, options);
    JS::RootedValue bound(cx);
    for (const auto& name : expr::UnboundNames(program)) {
      bool found = false;
      const std::u16string chars = EngineTextToUtf16(name);
      if (!JS_HasUCProperty(cx, *e.global, chars.data(), chars.size(), &found)) JS_ClearPendingException(cx);
      if (!found) {
        *error = expr::HostNameNotSupported(name) ? "not supported: " + name : name + " is not defined";
        e.broken[text] = *error;
        return false;
      }
    }
    // Strict: assigning to what is frozen fails, and a plain call's `this` is
    // undefined, not the global object. One line, so that lines keep their places.
    source = "'use strict';(" + expr::FunctionSource(program, &entry.lineOffsets) + ")"; // the engine's text
  } catch (const expr::SyntaxError& x) {
    *error = "syntax error: " + x.text; // tokens quoted as the host's bytes
    e.broken[text] = *error;
    return false;
  }
  JS::RootedValue fn(cx);
  if (!EvaluateText(cx, source, "expression", &fn) || !fn.isObject()) {
    size_t line = 0;
    *error = TakeError(e, &line);
    e.broken[text] = *error;
    return false;
  }
  entry.function = std::make_unique<JS::PersistentRootedObject>(cx, &fn.toObject());
  *out = &(e.compiled[text] = std::move(entry));
  return true;
}

// The place of a run-time error in the text, from the rewritten line.
std::string Place(const Impl::Compiled& code, size_t line) {
  if (line == 0 || line > code.lineOffsets.size()) return "";
  return " (in the statement at character " + std::to_string(code.lineOffsets[line - 1] + 1) + ")";
}

// Calls the compiled function with the evaluation's inputs; the result, as
// plain numbers ($result), in `out`.
bool CallCompiled(Impl& e, const Impl::Compiled& code, double t, const std::vector<double>& shown, size_t dims,
                  JS::MutableHandleValue out) {
  JSContext* cx = e.cx;
  const Impl::Frame& f = e.stack.back();
  JS::RootedValueArray<5> args(cx);
  args[0].setNumber(t);
  if (!MakeValue(cx, shown, dims, args[1])) return false;
  JSObject* layer = e.LayerObject(f.layer->id);
  JSObject* comp = layer ? e.CompObject(*f.layer->comp) : nullptr;
  JSObject* prop = comp ? e.PropObject(f.layer->id, f.slot) : nullptr;
  if (!prop) return false;
  args[2].setObject(*layer);
  args[3].setObject(*comp);
  args[4].setObject(*prop);
  JS::RootedValue fn(cx, JS::ObjectValue(**code.function)), value(cx);
  if (!JS_CallFunctionValue(cx, nullptr, fn, args, &value)) return false;
  JS::RootedValue result(cx, JS::ObjectOrNullValue(e.PreludeFunction("$result")));
  if (result.isNull()) return false;
  return JS_CallFunctionValue(cx, nullptr, result, JS::HandleValueArray(value), out);
}

void NotePeak(Impl& e) { e.peakHeapBytes = std::max<size_t>(e.peakHeapBytes, JS_GetGCParameter(e.cx, JSGC_BYTES)); }

} // namespace

ExpressionEngine::Impl::Impl() = default;

ExpressionEngine::Impl::~Impl() {
  // The rooted objects go before the global that holds them.
  compiled.clear();
  objects.clear();
  if (global) JS::SetReservedSlot(*global, kGlobalEngineSlot, JS::UndefinedValue());
  global.reset();
}

ExpressionEngine::Impl& ExpressionEngine::Impl::Of(JSContext* cx) {
  JSObject* g = JS::CurrentGlobalOrNull(cx);
  return *static_cast<Impl*>(JS::GetReservedSlot(g, kGlobalEngineSlot).toPrivate());
}

JSObject* ExpressionEngine::Impl::PreludeFunction(const char* name) {
  JS::RootedValue v(cx);
  if (!JS_GetProperty(cx, *global, name, &v)) return nullptr;
  if (!v.isObject()) {
    JS_ReportErrorASCII(cx, "the expression runtime has no %s", name);
    return nullptr;
  }
  return &v.toObject();
}

Layer& ExpressionEngine::Impl::LayerById(A_long id) { return LayerWithId(CurrentComp(), comps, id); }

int ExpressionEngine::Impl::IndexOf(const Layer& layer) { return LayerIndexOf(layer); }

std::vector<double> ExpressionEngine::Impl::ValueOfSlot(Layer& layer, int slot, double comp_seconds) {
  return Shown(layer, slot, Evaluate(RefFromSlot(layer, slot), comp_seconds));
}

bool ExpressionEngine::Impl::Compile(const std::string& text, const Compiled** out, std::string* error) {
  return CompileText(*this, text, out, error);
}

expr::CallOutcome ExpressionEngine::Impl::Call(const Compiled& code, double t, const std::vector<double>& shown,
                                               size_t dims, const expr::Resolved& r, bool top) {
  if (top) {
    stopError.clear();
    expr::sm::Arm(kCpuSecondsBudget);
  }
  JS::RootedValue result(cx);
  expr::CallOutcome o;
  o.ok = CallCompiled(*this, code, t, shown, dims, &result);
  o.stopped = !o.ok && !JS_IsExceptionPending(cx);
  // From here on nothing runs expression code, and reading the result costs
  // a bounded time: the result and the error are plain values, read without
  // converting them.
  size_t line = 0;
  if (deferring) {
    JS_ClearPendingException(cx);
    o.ok = false;
  } else if (o.ok) {
    o.ok = ReadResult(cx, result, r.dims, r.pre, &o.out, &o.error);
  } else {
    o.error = TakeError(*this, &line);
    if (!o.stopped) o.error += Place(code, line);
  }
  if (top) {
    expr::sm::Disarm();
    NotePeak(*this);
    // What a stopped run left is garbage: collected now, so that the next
    // evaluation (of any engine in the process) has the whole heap.
    if (o.stopped) JS_GC(cx);
  }
  return o;
}

std::string ExpressionEngine::Impl::StopReason() const {
  if (expr::sm::Expired()) return kTimeStop;
  if (expr::sm::MemorySpent()) return MemoryStop();
  return "";
}

std::vector<double> ExpressionEngine::Impl::Evaluate(const StreamRef& s, double t) {
  return expr::Evaluate(*this, s, t);
}

std::string ExpressionEngineVersion() { return std::string("spidermonkey ") + JS_GetImplementationVersion(); }

bool ExpressionEngineRunsModernSyntax() { return true; }

ExpressionEngine::ExpressionEngine() : impl_(std::make_unique<Impl>()) {
  JSContext* cx = expr::sm::Context();
  impl_->cx = cx;
  impl_->owner = this;
  JS::RealmOptions options;
  JS::RootedObject global(cx, JS_NewGlobalObject(cx, &kGlobalClass, nullptr, JS::FireOnNewGlobalHook, options));
  if (!global) { // the heap may be full of what engines gone before left
    JS_ClearPendingException(cx);
    JS_GC(cx);
    global = JS_NewGlobalObject(cx, &kGlobalClass, nullptr, JS::FireOnNewGlobalHook, options);
  }
  if (!global) throw std::runtime_error("the JavaScript engine could not make a global object");
  impl_->global = std::make_unique<JS::PersistentRootedObject>(cx, global);
  JS::SetReservedSlot(global, kGlobalEngineSlot, JS::PrivateValue(impl_.get()));
  JSAutoRealm realm(cx, global);
  JS::RootedValue ignored(cx);
  // Every standard name defined now (not on first use), so that the
  // prelude's seal covers them all.
  if (!JS::InitRealmStandardClasses(cx) || !InstallNatives(cx, global) ||
      !EvaluateText(cx, expr::kPrelude, "prelude", &ignored)) {
    size_t line = 0;
    const std::string error = TakeError(*impl_, &line);
    throw std::runtime_error("the expression runtime does not load: " + error + " (line " + std::to_string(line) + ")");
  }
}

ExpressionEngine::~ExpressionEngine() = default;

std::vector<double> ExpressionEngine::Value(const StreamRef& stream, double comp_seconds) {
  Resolve(stream, comp_seconds); // refuses a stream the layer does not have
  JSAutoRealm realm(impl_->cx, *impl_->global);
  return impl_->Evaluate(stream, comp_seconds);
}

void ExpressionEngine::ForgetValues() { impl_->values.clear(); }
void ExpressionEngine::OnDisabled(std::function<void(const std::string&)> sink) { impl_->onDisabled = std::move(sink); }
long long ExpressionEngine::Disabled() const { return impl_->disabled; }
void ExpressionEngine::SetProject(const Project* project) { impl_->project = project; }
long long ExpressionEngine::Evaluations() const { return impl_->evaluations; }
long long ExpressionEngine::Compilations() const { return impl_->compilations; }
size_t ExpressionEngine::PeakHeapBytes() const { return impl_->peakHeapBytes; }

ExpressionEngine& Host::expressions() {
  if (!expressions_) {
    expressions_ = std::make_shared<ExpressionEngine>();
    expressions_->SetProject(&project_);
    expressions_->OnDisabled([this](const std::string& error) { Warn("expression disabled: " + error); });
  }
  return *expressions_;
}

} // namespace svhost
