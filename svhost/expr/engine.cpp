#include "engine.h"

#include <duktape.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <unordered_map>

#include "host/host.h"
#include "plugin/plugin.h"
#include "prelude.h"
#include "project/param_numbers.h"
#include "random.h"
#include "rewriter.h"

namespace svhost {

namespace {

constexpr long long kLoopRoundBudget = 1000000; // loop rounds one evaluation may run
constexpr double kSecondsBudget = 1.0;          // wall time of one evaluation, nested ones included
constexpr size_t kMaxDepth = 64;                // expressions reading expressions
const char* const kEngineKey =
    "\xff"
    "engine";

struct LoopError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// What a stream holds at a moment, before its expression.
struct Resolved {
  std::vector<double> pre;
  const std::optional<std::string>* expression = nullptr;
  std::optional<std::string>* error = nullptr;
  size_t dims = 0;
};

std::string StreamKey(const StreamRef& s) {
  if (!s.transform.empty()) return s.transform;
  return "fx:" + std::to_string(s.effect) + ":" + std::to_string(s.param);
}

StreamRef RefFromKey(Layer& layer, const std::string& key) {
  if (key.compare(0, 3, "fx:") != 0) return StreamRef::Transform(layer, key);
  const size_t colon = key.find(':', 3);
  return StreamRef::Param(layer, std::stoul(key.substr(3, colon - 3)), std::stoul(key.substr(colon + 1)));
}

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

std::string TimeBits(double t) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%a", t);
  return buf;
}

void PushValue(duk_context* c, const std::vector<double>& v, size_t dims) {
  if (dims == 1 && v.size() == 1) {
    duk_push_number(c, v[0]);
    return;
  }
  const duk_idx_t arr = duk_push_array(c);
  for (size_t i = 0; i < v.size(); ++i) {
    duk_push_number(c, v[i]);
    duk_put_prop_index(c, arr, duk_uarridx_t(i));
  }
}

std::string NumberText(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.15g", v);
  return buf;
}

std::string Needed(size_t n) { return n == 1 ? "a number is needed" : std::to_string(n) + " numbers are needed"; }

// The value as text, all of it: a NUL inside (from the expression's own
// bytes) does not end it.
std::string SafeText(duk_context* c, duk_idx_t at) {
  duk_size_t length = 0;
  const char* text = duk_safe_to_lstring(c, at, &length);
  return std::string(text, length);
}

// The expression's result as the stream's numbers, or an error text.
bool ReadResult(duk_context* c, size_t dims, std::vector<double>* out, std::string* error) {
  if (duk_is_number(c, -1)) {
    const double v = duk_get_number(c, -1);
    if (dims != 1) return *error = "the expression gives a number where " + Needed(dims), false;
    if (!std::isfinite(v)) return *error = "the expression gives a value that is not a finite number", false;
    *out = {v};
    return true;
  }
  if (duk_is_array(c, -1)) {
    const size_t n = duk_get_length(c, -1);
    if (dims == 1) return *error = "the expression gives an array where a number is needed", false;
    if (n != dims && !(dims == 3 && n == 2))
      return *error = "the expression gives " + std::to_string(n) + " values where " + Needed(dims), false;
    out->assign(dims, 0.0);
    for (size_t i = 0; i < n; ++i) {
      duk_get_prop_index(c, -1, duk_uarridx_t(i));
      const bool number = duk_is_number(c, -1);
      const double v = number ? duk_get_number(c, -1) : 0.0;
      duk_pop(c);
      if (!number || !std::isfinite(v))
        return *error = "element " + std::to_string(i) + " of the expression's result is not a finite number", false;
      (*out)[i] = v;
    }
    return true;
  }
  if (duk_is_undefined(c, -1)) return *error = "the expression gives no value", false;
  return *error = "the expression gives " + EngineTextToBytes(SafeText(c, -1)) + " where " + Needed(dims), false;
}

void Fatal(void*, const char* msg) {
  std::fprintf(stderr, "svhost: the JavaScript engine failed: %s\n", msg ? msg : "");
  std::abort();
}

} // namespace

struct ExpressionEngine::Impl {
  struct Frame {
    Layer* layer;
    std::string key;
    double time;
    expr::RandomGenerator random;
    int layerIndex;
    uint64_t streamId;
  };

  duk_context* ctx = nullptr;
  std::unordered_map<std::string, int> slots;          // compiled texts: slot in the stash
  std::unordered_map<std::string, std::string> broken; // texts that do not compile: the error
  std::unordered_map<std::string, std::vector<double>> values;
  std::vector<Frame> stack;
  std::string nativeError; // engine text of the error a native is about to raise
  bool loopUnwinding = false;
  long long rounds = 0;
  std::chrono::steady_clock::time_point started;
  long long evaluations = 0, compilations = 0;

  static Impl& Of(duk_context* c) {
    duk_push_global_stash(c);
    duk_get_prop_string(c, -1, kEngineKey);
    auto* impl = static_cast<Impl*>(duk_get_pointer(c, -1));
    duk_pop_2(c);
    return *impl;
  }

  Frame& Top() {
    if (stack.empty()) throw std::runtime_error("no expression is being evaluated");
    return stack.back();
  }

  Comp& CurrentComp() { return *Top().layer->comp; }

  Layer& LayerById(double id) {
    for (auto& l : CurrentComp().layers)
      if (double(l->id) == id) return *l;
    throw std::runtime_error("the layer is no longer in the composition");
  }

  static int IndexOf(const Layer& layer) {
    const auto& list = layer.comp->layers;
    for (size_t i = 0; i < list.size(); ++i)
      if (list[i].get() == &layer) return int(i) + 1;
    return 0;
  }

  // The compiled function's slot, or false with the error.
  bool Compile(const std::string& text, int* slot, std::string* error) {
    if (auto it = slots.find(text); it != slots.end()) return *slot = it->second, true;
    if (auto it = broken.find(text); it != broken.end()) return *error = it->second, false;
    ++compilations;
    std::string source;
    try {
      source = BytesToEngineText(expr::FunctionSource(expr::Rewrite(text)));
    } catch (const expr::SyntaxError& e) {
      *error = "syntax error: " + e.text;
      broken[text] = *error;
      return false;
    }
    if (duk_pcompile_lstring(ctx, DUK_COMPILE_FUNCTION, source.data(), source.size()) != 0) {
      *error = EngineTextToBytes(SafeText(ctx, -1));
      duk_pop(ctx);
      broken[text] = *error;
      return false;
    }
    *slot = int(slots.size());
    duk_push_global_stash(ctx);
    duk_dup(ctx, -2);
    duk_put_prop_index(ctx, -2, duk_uarridx_t(*slot));
    duk_pop_2(ctx);
    slots[text] = *slot;
    return true;
  }

  bool Run(int slot, const Frame& f, const std::vector<double>& pre, size_t dims, std::vector<double>* out,
           std::string* error) {
    const duk_idx_t base = duk_get_top(ctx);
    duk_get_global_string(ctx, "$run");
    duk_push_global_stash(ctx);
    duk_get_prop_index(ctx, -1, duk_uarridx_t(slot));
    duk_remove(ctx, -2);
    duk_push_number(ctx, f.time);
    PushValue(ctx, pre, dims);
    duk_push_number(ctx, double(f.layer->id));
    duk_push_string(ctx, f.key.c_str());
    bool ok = duk_pcall(ctx, 5) == DUK_EXEC_SUCCESS;
    if (ok)
      ok = ReadResult(ctx, dims, out, error);
    else
      *error = EngineTextToBytes(SafeText(ctx, -1));
    duk_set_top(ctx, base);
    return ok;
  }

  std::vector<double> Evaluate(const StreamRef& s, double t) {
    Resolved r = Resolve(s, t);
    if (!r.expression->has_value() || r.error->has_value()) return r.pre;
    const std::string key = StreamKey(s);
    const std::string memo = std::to_string(s.layer->id) + "|" + key + "|" + TimeBits(t);
    if (auto it = values.find(memo); it != values.end()) return it->second;
    for (const auto& f : stack)
      if (f.layer == s.layer && f.key == key)
        throw LoopError("expressions read each other in a loop (layer \"" + s.layer->DisplayName() + "\", " + key +
                        ")");
    if (stack.size() >= kMaxDepth) throw std::runtime_error("expressions read each other too deeply");
    std::string error;
    int slot = 0;
    if (!Compile(**r.expression, &slot, &error)) {
      *r.error = error;
      return values[memo] = r.pre;
    }
    const bool top = stack.empty();
    if (top) {
      rounds = 0;
      started = std::chrono::steady_clock::now();
    }
    Frame f{s.layer, key, t, {}, IndexOf(*s.layer), expr::StreamId(key)};
    f.random.Seed(0, false, f.layerIndex, f.streamId, t);
    stack.push_back(f);
    ++evaluations;
    std::vector<double> out;
    const bool ok = Run(slot, stack.back(), r.pre, r.dims, &out, &error);
    stack.pop_back();
    if (ok) return values[memo] = out;
    *r.error = error;
    values[memo] = r.pre;
    if (loopUnwinding) {
      if (!top) throw LoopError(error);
      loopUnwinding = false;
    }
    return r.pre;
  }

  void Tick() {
    ++rounds;
    const bool late =
        (rounds & 4095) == 0 &&
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count() > kSecondsBudget;
    if (rounds > kLoopRoundBudget || late) throw std::runtime_error("the expression ran too long and was stopped");
  }
};

namespace {

using Impl = ExpressionEngine::Impl;

// Runs a native's body; a C++ exception becomes a JavaScript error, raised
// after every C++ object of the body is gone.
template <typename Body>
duk_ret_t Native(duk_context* c, Body body) {
  Impl& e = Impl::Of(c);
  bool failed = false;
  duk_ret_t result = 0;
  try {
    result = body(e, c);
  } catch (const LoopError& x) {
    e.loopUnwinding = true;
    e.nativeError = BytesToEngineText(x.what());
    failed = true;
  } catch (const std::exception& x) {
    e.nativeError = BytesToEngineText(x.what());
    failed = true;
  }
  if (failed) return duk_error(c, DUK_ERR_ERROR, "%s", e.nativeError.c_str());
  return result;
}

std::string ArgText(duk_context* c, duk_idx_t i) {
  duk_size_t n = 0;
  const char* s = duk_get_lstring(c, i, &n);
  return s ? EngineTextToBytes(std::string(s, n)) : std::string();
}

// A 1-based index argument, or 0 when the argument is not a number.
long WholeArg(duk_context* c, duk_idx_t i, long count, const char* what) {
  const double v = duk_get_number(c, i);
  if (std::floor(v) != v || v < 1 || v > double(count))
    throw std::runtime_error(std::string("no ") + what + " at index " + NumberText(v));
  return long(v);
}

duk_ret_t NativeValue(duk_context* c) {
  return Native(c, [](Impl& e, duk_context* c) -> duk_ret_t {
    Layer& layer = e.LayerById(duk_get_number(c, 0));
    const std::string key = ArgText(c, 1);
    const double t = duk_is_number(c, 2) ? duk_get_number(c, 2) : e.Top().time;
    const StreamRef ref = RefFromKey(layer, key);
    const std::vector<double> v = e.Evaluate(ref, t);
    PushValue(c, v, Resolve(ref, t).dims);
    return 1;
  });
}

duk_ret_t NativeFindLayer(duk_context* c) {
  return Native(c, [](Impl& e, duk_context* c) -> duk_ret_t {
    Comp& comp = e.CurrentComp();
    if (duk_is_number(c, 0)) {
      const long i = WholeArg(c, 0, long(comp.layers.size()), "layer");
      duk_push_number(c, double(comp.layers[size_t(i - 1)]->id));
      return 1;
    }
    const std::string name = ArgText(c, 0);
    for (const auto& l : comp.layers)
      if (l->DisplayName() == name) {
        duk_push_number(c, double(l->id));
        return 1;
      }
    throw std::runtime_error("no layer named \"" + name + "\" in the composition");
  });
}

duk_ret_t NativeFindEffect(duk_context* c) {
  return Native(c, [](Impl& e, duk_context* c) -> duk_ret_t {
    Layer& layer = e.LayerById(duk_get_number(c, 0));
    if (duk_is_number(c, 1)) {
      duk_push_number(c, double(WholeArg(c, 1, long(layer.effects.size()), "effect") - 1));
      return 1;
    }
    const std::string name = ArgText(c, 1);
    for (size_t i = 0; i < layer.effects.size(); ++i) {
      const LoadedPlugin* p = layer.effects[i]->plugin;
      if (p && (p->MatchName() == name || p->pipl.Text("name") == name)) {
        duk_push_number(c, double(i));
        return 1;
      }
    }
    throw std::runtime_error("no effect named \"" + name + "\" on layer \"" + layer.DisplayName() + "\"");
  });
}

duk_ret_t NativeFindParam(duk_context* c) {
  return Native(c, [](Impl& e, duk_context* c) -> duk_ret_t {
    Layer& layer = e.LayerById(duk_get_number(c, 0));
    const size_t fx = size_t(duk_get_number(c, 1));
    if (fx >= layer.effects.size()) throw std::runtime_error("the effect is no longer on the layer");
    const auto& params = layer.effects[fx]->params;
    if (duk_is_number(c, 2)) {
      duk_push_number(c, double(WholeArg(c, 2, long(params.size()) - 1, "parameter")));
      return 1;
    }
    const std::string label = ArgText(c, 2);
    for (size_t i = 1; i < params.size(); ++i)
      if (params[i].nameBytes == label) {
        duk_push_number(c, double(i));
        return 1;
      }
    throw std::runtime_error("no parameter named \"" + label + "\" on the effect");
  });
}

duk_ret_t NativeLayerIndex(duk_context* c) {
  return Native(c, [](Impl& e, duk_context* c) -> duk_ret_t {
    duk_push_int(c, Impl::IndexOf(e.LayerById(duk_get_number(c, 0))));
    return 1;
  });
}

duk_ret_t NativeLayerName(duk_context* c) {
  return Native(c, [](Impl& e, duk_context* c) -> duk_ret_t {
    const std::string text = BytesToEngineText(e.LayerById(duk_get_number(c, 0)).DisplayName());
    duk_push_lstring(c, text.data(), text.size());
    return 1;
  });
}

duk_ret_t NativeCompInfo(duk_context* c) {
  return Native(c, [](Impl& e, duk_context* c) -> duk_ret_t {
    const Comp& comp = e.CurrentComp();
    const std::string key = ArgText(c, 0);
    double v = 0;
    if (key == "width")
      v = comp.width;
    else if (key == "height")
      v = comp.height;
    else if (key == "numLayers")
      v = double(comp.layers.size());
    else if (key == "duration")
      v = TimeToSeconds(comp.duration);
    else
      v = 1.0 / comp.rate.PerSecond();
    duk_push_number(c, v);
    return 1;
  });
}

duk_ret_t NativeRandom(duk_context* c) {
  return Native(c, [](Impl& e, duk_context* c) -> duk_ret_t {
    duk_push_number(c, e.Top().random.Next());
    return 1;
  });
}

duk_ret_t NativeSeedRandom(duk_context* c) {
  return Native(c, [](Impl& e, duk_context* c) -> duk_ret_t {
    Impl::Frame& f = e.Top();
    f.random.Seed(duk_get_number(c, 0), duk_get_boolean(c, 1) != 0, f.layerIndex, f.streamId, f.time);
    return 0;
  });
}

duk_ret_t NativeTick(duk_context* c) {
  return Native(c, [](Impl& e, duk_context* c) -> duk_ret_t {
    e.Tick();
    duk_push_true(c);
    return 1;
  });
}

} // namespace

ExpressionEngine::ExpressionEngine() : impl_(std::make_unique<Impl>()) {
  duk_context* c = duk_create_heap(nullptr, nullptr, nullptr, nullptr, Fatal);
  if (!c) throw std::runtime_error("the JavaScript engine could not start");
  impl_->ctx = c;
  duk_push_global_stash(c);
  duk_push_pointer(c, impl_.get());
  duk_put_prop_string(c, -2, kEngineKey);
  duk_pop(c);
  const struct {
    const char* name;
    duk_c_function fn;
    duk_idx_t args;
  } natives[] = {{"$value", NativeValue, 3},           {"$findLayer", NativeFindLayer, 1},
                 {"$findEffect", NativeFindEffect, 2}, {"$findParam", NativeFindParam, 3},
                 {"$layerIndex", NativeLayerIndex, 1}, {"$layerName", NativeLayerName, 1},
                 {"$compInfo", NativeCompInfo, 1},     {"$random", NativeRandom, 0},
                 {"$seedRandom", NativeSeedRandom, 2}, {"$tick", NativeTick, 0}};
  for (const auto& n : natives) {
    duk_push_c_function(c, n.fn, n.args);
    duk_put_global_string(c, n.name);
  }
  if (duk_peval_string(c, expr::kPrelude) != 0) {
    const std::string error = duk_safe_to_string(c, -1);
    duk_destroy_heap(c);
    impl_->ctx = nullptr;
    throw std::runtime_error("the expression runtime does not load: " + error);
  }
  duk_pop(c);
}

ExpressionEngine::~ExpressionEngine() {
  if (impl_->ctx) duk_destroy_heap(impl_->ctx);
}

std::vector<double> ExpressionEngine::Value(const StreamRef& stream, double comp_seconds) {
  Resolve(stream, comp_seconds); // refuses a stream the layer does not have
  return impl_->Evaluate(stream, comp_seconds);
}

void ExpressionEngine::ForgetValues() { impl_->values.clear(); }
long long ExpressionEngine::Evaluations() const { return impl_->evaluations; }
long long ExpressionEngine::Compilations() const { return impl_->compilations; }

std::string BytesToEngineText(const std::string& bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (unsigned char b : bytes) {
    if (b < 0x80) {
      out += char(b);
    } else {
      out += char(0xC0 | (b >> 6));
      out += char(0x80 | (b & 0x3F));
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
                              : 0x100u;
      out += cp <= 0xFF ? char(cp) : '?';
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
