// The functions and host objects the SpiderMonkey engine gives expressions:
// layers, properties, effect groups and the composition as frozen objects
// whose members are C functions, the arithmetic helpers the rewriter turns
// + - * / into, random numbers and noise. The same members, with the same
// meaning and error texts, as the Duktape engine's (expr/natives.cpp).
//
// Every native runs its body under Native(): a C++ exception becomes an
// engine error (a nested stop ends the run uncatchably), and nothing the
// body allocates is sized by an array's length.
#include <jsfriendapi.h>
#include <js/Array.h>
#include <js/CallAndConstruct.h>
#include <js/Object.h>
#include <js/PropertyAndElement.h>
#include <js/Proxy.h>
#include <js/String.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine_sm.h"
#include "expr/engine_text.h"
#include "expr/noise.h"
#include "plugin/plugin.h"
#include "project/param_names.h"
#include "project/param_numbers.h"
#include "world/world_transform.h"

namespace svhost {

const JSClass kHostObjectClass = {"HostObject", JSCLASS_HAS_RESERVED_SLOTS(kHostSlotCount), nullptr, nullptr, nullptr,
                                  nullptr};

namespace {

using Impl = ExpressionEngine::Impl;

constexpr size_t kMaxEffects = 2048;
constexpr size_t kNativeArrayLength = 64; // the longest array the native helpers copy

// Runs a native's body: true with args.rval() set, or false with the engine's
// error pending (or none: an uncatchable stop).
template <typename Body>
bool Native(JSContext* cx, unsigned argc, JS::Value* vp, Body body) noexcept {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  std::string error;
  try {
    Impl& e = Impl::Of(cx);
    try {
      return body(e, cx, args);
    } catch (const LoopError& x) {
      e.loopUnwinding = true;
      error = x.what();
    } catch (const StopError& x) {
      e.stopError = x.what();
      return false; // the run is over, whatever the expression catches
    } catch (const DeferError&) {
      return false; // unwinds to the outermost evaluation (Impl::deferring)
    }
  } catch (const std::exception& x) {
    error = x.what();
  } catch (...) {
    error = "the host failed";
  }
  const std::string text = BytesToEngineText(error);
  JS_ReportErrorUTF8(cx, "%s", text.c_str());
  return false;
}

double NumberArg(const JS::CallArgs& args, unsigned i, double otherwise = std::nan("")) {
  return args.get(i).isNumber() ? args.get(i).toNumber() : otherwise;
}

std::string ArgText(JSContext* cx, const JS::CallArgs& args, unsigned i) {
  return args.get(i).isString() ? StringBytes(cx, args.get(i).toString()) : std::string();
}

std::string NumberText(double v) {
  char buf[32];
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
  std::snprintf(buf, sizeof buf, "%.15g", v);
  return buf;
}

// A 1-based index argument within 1..count.
long WholeArg(const JS::CallArgs& args, unsigned i, long count, const char* what) {
  const double v = NumberArg(args, i);
  if (std::floor(v) != v || v < 1 || v > double(count))
    throw std::runtime_error(std::string("no ") + what + " at index " + NumberText(v));
  return long(v);
}

// The host object a value stands for (a guard's target for a guarded
// layer or composition), or null.
JSObject* HostObject(const JS::Value& v) {
  if (!v.isObject()) return nullptr;
  JSObject* o = &v.toObject();
  if (js::IsProxy(o)) o = js::GetProxyTargetObject(o);
  return JS::GetClass(o) == &kHostObjectClass ? o : nullptr;
}

double HostNumber(JSObject* o, HostSlot slot) {
  const JS::Value& v = JS::GetReservedSlot(o, slot);
  return v.isNumber() ? v.toNumber() : 0;
}

JSObject* ThisHost(const JS::CallArgs& args) {
  JSObject* o = HostObject(args.thisv());
  if (!o) throw std::runtime_error("a member of a layer or property was called on something else");
  return o;
}

// `this`'s layer (a layer or property object).
Layer& ThisLayer(Impl& e, const JS::CallArgs& args) {
  return e.LayerById(A_long(HostNumber(ThisHost(args), kHostLayer)));
}
int ThisSlot(const JS::CallArgs& args) { return int(HostNumber(ThisHost(args), kHostSlot)); }
int ThisPart(const JS::CallArgs& args) { return int(HostNumber(ThisHost(args), kHostPart)); }

bool IsProp(JSObject* o) { return o && JS::GetReservedSlot(o, kHostSlot).isNumber(); }

// A property's numbers at a time, as expressions see them, and how many
// dimensions they have (MakeValue's `dims`).
std::vector<double> PropNumbers(Impl& e, Layer& layer, int slot, int part, double t, size_t* dims) {
  std::vector<double> v = e.ValueOfSlot(layer, slot, t);
  *dims = DimsOf(RefFromSlot(layer, slot));
  if (part == 0) return v;
  *dims = 1;
  return {size_t(part) <= v.size() ? v[size_t(part) - 1] : 0.0};
}

// A time argument, or the evaluation's time when it is left out.
double TimeArg(Impl& e, const JS::CallArgs& args, unsigned i) {
  if (args.get(i).isUndefined()) return e.Top().time;
  if (!args.get(i).isNumber()) throw std::runtime_error("a time must be a number");
  const double t = args.get(i).toNumber();
  if (!std::isfinite(t)) throw std::runtime_error("a time must be a finite number, not " + NumberText(t));
  return t;
}

bool SetNumbers(JSContext* cx, const JS::CallArgs& args, const std::vector<double>& v, size_t dims) {
  return MakeValue(cx, v, dims, args.rval());
}

bool SetText(JSContext* cx, const JS::CallArgs& args, const std::string& bytes) {
  JSString* s = HostString(cx, bytes);
  if (!s) return false;
  args.rval().setString(s);
  return true;
}

bool SetObject(const JS::CallArgs& args, JSObject* o) {
  if (!o) return false;
  args.rval().setObject(*o);
  return true;
}

// An operand of the arithmetic helpers as numbers; false for other kinds
// (texts, objects, long arrays), which the prelude's own helpers handle.
bool Operand(Impl& e, JSContext* cx, JS::HandleValue value, std::vector<double>* v, bool* array) {
  if (value.isNumber()) return *array = false, *v = {value.toNumber()}, true;
  JSObject* host = HostObject(value);
  if (IsProp(host)) {
    const A_long id = A_long(HostNumber(host, kHostLayer));
    size_t dims = 0;
    *v = PropNumbers(e, e.LayerById(id), int(HostNumber(host, kHostSlot)), int(HostNumber(host, kHostPart)),
                     e.Top().time, &dims);
    *array = dims != 1;
    return true;
  }
  if (!value.isObject()) return false;
  JS::RootedObject o(cx, &value.toObject());
  bool isArray = false;
  uint32_t n = 0;
  if (!JS::IsArrayObject(cx, o, &isArray) || !isArray || !JS::GetArrayLength(cx, o, &n)) {
    JS_ClearPendingException(cx);
    return false;
  }
  *array = true;
  // Longer arrays go to the prelude's helpers, whose memory and time the
  // engine bounds: nothing here is sized by an array's length.
  if (n > kNativeArrayLength) return false;
  v->assign(n, 0.0);
  JS::RootedValue item(cx);
  for (uint32_t k = 0; k < n; ++k) {
    if (!JS_GetElement(cx, o, k, &item) || !item.isNumber()) {
      JS_ClearPendingException(cx);
      return false; // elements other than numbers: the prelude's helpers decide
    }
    (*v)[k] = item.toNumber();
  }
  return true;
}

// Hands the call to a function of the prelude with the same arguments.
bool CallPrelude(Impl& e, JSContext* cx, const JS::CallArgs& args, const char* name) {
  JS::RootedValue fn(cx, JS::ObjectOrNullValue(e.PreludeFunction(name)));
  if (fn.isNull()) return false;
  return JS_CallFunctionValue(cx, nullptr, fn, JS::HandleValueArray(args), args.rval());
}

enum class Op { Add, Sub, Mul, Div };

double Apply(Op op, double a, double b) {
  return op == Op::Add ? a + b : op == Op::Sub ? a - b : op == Op::Mul ? a * b : a / b;
}

template <Op op>
bool NativeArithmetic(JSContext* cx, unsigned argc, JS::Value* vp) noexcept {
  static const char* const fallbacks[] = {"$jsAdd", "$jsSub", "$jsMul", "$jsDiv"};
  return Native(cx, argc, vp, [](Impl& e, JSContext* cx, const JS::CallArgs& args) {
    if (args.get(0).isNumber() && args.get(1).isNumber()) {
      args.rval().setNumber(Apply(op, args[0].toNumber(), args[1].toNumber()));
      return true;
    }
    std::vector<double> a, b;
    bool aa = false, ba = false;
    if (!Operand(e, cx, args.get(0), &a, &aa) || !Operand(e, cx, args.get(1), &b, &ba))
      return CallPrelude(e, cx, args, fallbacks[int(op)]);
    if (!aa && !ba) {
      args.rval().setNumber(Apply(op, a[0], b[0]));
      return true;
    }
    std::vector<double> r;
    if (op == Op::Add || op == Op::Sub) {
      r.assign(std::max(a.size(), b.size()), 0.0);
      for (size_t i = 0; i < r.size(); ++i) r[i] = Apply(op, i < a.size() ? a[i] : 0.0, i < b.size() ? b[i] : 0.0);
    } else if (op == Op::Mul) {
      if (aa && ba) throw std::runtime_error("cannot multiply an array by an array");
      const std::vector<double>& v = aa ? a : b;
      const double k = aa ? b[0] : a[0];
      for (double x : v) r.push_back(x * k);
    } else {
      if (ba) throw std::runtime_error("cannot divide by an array");
      for (double x : a) r.push_back(x / b[0]);
    }
    return SetNumbers(cx, args, r, 0);
  });
}

// A property's value at the evaluation's time (`value`, a getter) or at a
// time (`valueAtTime(t)`).
template <bool kAtTime>
bool NativePropValue(JSContext* cx, unsigned argc, JS::Value* vp) noexcept {
  return Native(cx, argc, vp, [](Impl& e, JSContext* cx, const JS::CallArgs& args) {
    const double t = kAtTime ? TimeArg(e, args, 0) : e.Top().time;
    Layer& layer = ThisLayer(e, args);
    size_t dims = 0;
    const std::vector<double> v = PropNumbers(e, layer, ThisSlot(args), ThisPart(args), t, &dims);
    return SetNumbers(cx, args, v, dims);
  });
}

// position[0]: an element of the value.
template <size_t kIndex>
bool NativePropElement(JSContext* cx, unsigned argc, JS::Value* vp) noexcept {
  return Native(cx, argc, vp, [](Impl& e, JSContext*, const JS::CallArgs& args) {
    Layer& layer = ThisLayer(e, args);
    size_t dims = 0;
    const std::vector<double> v = PropNumbers(e, layer, ThisSlot(args), ThisPart(args), e.Top().time, &dims);
    if (kIndex >= v.size() || dims == 1)
      args.rval().setUndefined();
    else
      args.rval().setNumber(v[kIndex]);
    return true;
  });
}

// The property's keyframes as [width, time, value..., time, value...], times
// in composition seconds; the prelude splits the list in rows of `width`.
bool NativePropKeys(JSContext* cx, unsigned argc, JS::Value* vp) noexcept {
  return Native(cx, argc, vp, [](Impl& e, JSContext* cx, const JS::CallArgs& args) {
    Layer& layer = ThisLayer(e, args);
    const StreamRef ref = RefFromSlot(layer, ThisSlot(args));
    const std::vector<Keyframe>& keys = ref.transform.empty()
                                            ? layer.effects.at(ref.effect)->params.at(ref.param).keyframes
                                            : layer.transform.at(ref.transform).keyframes;
    std::vector<double> flat;
    const double offset = TimeToSeconds(layer.offset);
    const size_t part = size_t(ThisPart(args));
    const size_t dims = DimsOf(ref);
    size_t width = 0;
    for (const auto& k : keys) {
      const size_t from = part > 0 ? std::min(part - 1, k.value.size()) : 0;
      const size_t to = part > 0 ? std::min(part, k.value.size()) : std::min(dims, k.value.size());
      width = to - from + 1;
      flat.push_back(TimeToSeconds(k.time) + offset);
      flat.insert(flat.end(), k.value.begin() + std::ptrdiff_t(from), k.value.begin() + std::ptrdiff_t(to));
    }
    flat.insert(flat.begin(), double(width));
    return SetNumbers(cx, args, flat, 0);
  });
}

bool NativeLayerIndex(JSContext* cx, unsigned argc, JS::Value* vp) noexcept {
  return Native(cx, argc, vp, [](Impl& e, JSContext*, const JS::CallArgs& args) {
    args.rval().setNumber(Impl::IndexOf(ThisLayer(e, args)));
    return true;
  });
}

bool NativeLayerName(JSContext* cx, unsigned argc, JS::Value* vp) noexcept {
  return Native(cx, argc, vp, [](Impl& e, JSContext* cx, const JS::CallArgs& args) {
    return SetText(cx, args, ThisLayer(e, args).DisplayName());
  });
}

bool NativeLayerHasParent(JSContext* cx, unsigned argc, JS::Value* vp) noexcept {
  return Native(cx, argc, vp, [](Impl& e, JSContext*, const JS::CallArgs& args) {
    args.rval().setBoolean(ThisLayer(e, args).parent != nullptr);
    return true;
  });
}

bool NativeLayerParent(JSContext* cx, unsigned argc, JS::Value* vp) noexcept {
  return Native(cx, argc, vp, [](Impl& e, JSContext*, const JS::CallArgs& args) {
    Layer* parent = ThisLayer(e, args).parent;
    if (!parent) throw std::runtime_error("the layer has no parent");
    return SetObject(args, e.LayerObject(parent->id));
  });
}

// toWorld/toComp and fromWorld/fromComp (kInverse): a point in the layer's
// space to the composition's and back, by the layer's world matrix at a time
// (parents included).
template <bool kInverse>
bool NativeLayerSpace(JSContext* cx, unsigned argc, JS::Value* vp) noexcept {
  return Native(cx, argc, vp, [](Impl& e, JSContext* cx, const JS::CallArgs& args) {
    std::vector<double> p;
    bool array = false;
    if (!Operand(e, cx, args.get(0), &p, &array) || !array || p.size() < 2 || p.size() > 3)
      throw std::runtime_error("a point is [x, y] or [x, y, z]");
    const double t = TimeArg(e, args, 1);
    Layer& layer = ThisLayer(e, args);
    Matrix4 m = WorldMatrix(*e.owner, layer, t);
    if (kInverse && !Invert(m, &m)) throw std::runtime_error("the layer's matrix cannot be inverted (a scale of 0)");
    const Vector3 r = svhost::Apply(m, {p[0], p[1], p.size() > 2 ? p[2] : 0.0});
    return SetNumbers(cx, args, {r[0], r[1], r[2]}, 0);
  });
}

// The effect's name as expressions call it.
std::string EffectName(const EffectInstance& fx) {
  return fx.plugin ? fx.plugin->pipl.Text("name") : "effect " + std::to_string(fx.serial);
}

// A label the effect does not have, with the labels it has.
std::string NoParameter(const std::string& label, const EffectInstance& fx) {
  constexpr size_t kListBytes = 300;
  std::string list;
  for (size_t i = 1; i < fx.params.size(); ++i) {
    if (fx.params[i].nameBytes.empty()) continue;
    const std::string item = "\"" + fx.params[i].nameBytes + "\"";
    if (list.size() + item.size() > kListBytes) {
      list += ", ...";
      break;
    }
    list += (list.empty() ? "" : ", ") + item;
  }
  return "no parameter named \"" + label + "\" on effect \"" + EffectName(fx) + "\"" +
         (list.empty() ? std::string(" (it has no named parameters)") : "; it has " + list);
}

// A parameter of the effect group being called (by label, English name or
// 1-based index).
bool NativeGroupParam(JSContext* cx, unsigned argc, JS::Value* vp) noexcept {
  return Native(cx, argc, vp, [](Impl& e, JSContext* cx, const JS::CallArgs& args) {
    JSObject* group = &args.callee();
    const A_long id = A_long(js::GetFunctionNativeReserved(group, kGroupLayer).toNumber());
    const size_t fx = size_t(js::GetFunctionNativeReserved(group, kGroupEffect).toNumber());
    Layer& layer = e.LayerById(id);
    if (fx >= layer.effects.size()) throw std::runtime_error("the effect is no longer on the layer");
    const auto& params = layer.effects[fx]->params;
    size_t index = 0;
    if (args.get(0).isNumber()) {
      index = size_t(WholeArg(args, 0, long(params.size()) - 1, "parameter"));
    } else {
      const std::string label = ArgText(cx, args, 0);
      for (size_t i = 1; i < params.size() && index == 0; ++i)
        if (params[i].nameBytes == label) index = i;
      // Or its English name, as scenarios write it ("range2Output").
      const LoadedPlugin* plugin = layer.effects[fx]->plugin;
      const int named = index == 0 && plugin ? ParamIndexNamed(plugin->MatchName(), label) : 0;
      if (named > 0 && size_t(named) < params.size()) index = size_t(named);
      if (index == 0) throw std::runtime_error(NoParameter(label, *layer.effects[fx]));
    }
    if (index >= size_t(kParamsPerEffect)) throw std::runtime_error("the effect has too many parameters");
    return SetObject(args, e.PropObject(id, kParamSlots + int(fx) * kParamsPerEffect + int(index)));
  });
}

bool NativeLayerEffect(JSContext* cx, unsigned argc, JS::Value* vp) noexcept {
  return Native(cx, argc, vp, [](Impl& e, JSContext* cx, const JS::CallArgs& args) {
    Layer& layer = ThisLayer(e, args);
    size_t fx = layer.effects.size();
    if (args.get(0).isNumber()) {
      fx = size_t(WholeArg(args, 0, long(layer.effects.size()), "effect") - 1);
    } else {
      const std::string name = ArgText(cx, args, 0);
      for (size_t i = 0; i < layer.effects.size() && fx == layer.effects.size(); ++i) {
        const LoadedPlugin* p = layer.effects[i]->plugin;
        if (p && (p->MatchName() == name || p->pipl.Text("name") == name)) fx = i;
      }
      if (fx == layer.effects.size())
        throw std::runtime_error("no effect named \"" + name + "\" on layer \"" + layer.DisplayName() + "\"");
    }
    if (fx >= kMaxEffects) throw std::runtime_error("the layer has too many effects");
    return SetObject(args, e.EffectGroupObject(layer.id, fx));
  });
}

// The composition `this` stands for (the current one for plain calls).
Comp& ThisComp(Impl& e, const JS::CallArgs& args) {
  JSObject* o = HostObject(args.thisv());
  if (o && JS::GetReservedSlot(o, kHostComp).isNumber()) {
    const size_t index = size_t(HostNumber(o, kHostComp));
    if (index < e.comps.size()) return *e.comps[index];
  }
  return e.CurrentComp();
}

// layer(index), layer(name), or layer(otherLayer, relIndex): the layer
// relIndex places below otherLayer (above when negative).
bool NativeCompLayer(JSContext* cx, unsigned argc, JS::Value* vp) noexcept {
  return Native(cx, argc, vp, [](Impl& e, JSContext* cx, const JS::CallArgs& args) {
    Comp& comp = ThisComp(e, args);
    A_long id = 0;
    JSObject* other_object = HostObject(args.get(0));
    if (other_object && !IsProp(other_object) && JS::GetReservedSlot(other_object, kHostLayer).isNumber()) {
      Layer& other = e.LayerById(A_long(HostNumber(other_object, kHostLayer)));
      const double rel = args.get(1).isUndefined() ? 0.0 : NumberArg(args, 1);
      if (!std::isfinite(rel) || std::floor(rel) != rel)
        throw std::runtime_error("layer(otherLayer, relIndex) takes a whole relIndex");
      const double index = Impl::IndexOf(other) + rel;
      if (other.comp != &comp || index < 1 || index > double(comp.layers.size()))
        throw std::runtime_error("no layer at index " + NumberText(index) + " (layer \"" + other.DisplayName() +
                                 "\" is at " + std::to_string(Impl::IndexOf(other)) + ", the composition has " +
                                 std::to_string(comp.layers.size()) + ")");
      id = comp.layers[size_t(index) - 1]->id;
    } else if (args.get(0).isNumber()) {
      id = comp.layers[size_t(WholeArg(args, 0, long(comp.layers.size()), "layer") - 1)]->id;
    } else {
      const std::string name = ArgText(cx, args, 0);
      for (const auto& l : comp.layers)
        if (id == 0 && l->DisplayName() == name) id = l->id;
      if (id == 0) throw std::runtime_error("no layer named \"" + name + "\" in the composition");
    }
    return SetObject(args, e.LayerObject(id));
  });
}

enum class CompInfo { Width, Height, NumLayers, Duration, FrameDuration, Name };

// thisComp's width, height, numLayers, duration, frameDuration and name.
template <CompInfo kWhat>
bool NativeCompInfo(JSContext* cx, unsigned argc, JS::Value* vp) noexcept {
  return Native(cx, argc, vp, [](Impl& e, JSContext* cx, const JS::CallArgs& args) {
    const Comp& comp = ThisComp(e, args);
    switch (kWhat) {
      case CompInfo::Width: args.rval().setNumber(comp.width); break;
      case CompInfo::Height: args.rval().setNumber(comp.height); break;
      case CompInfo::NumLayers: args.rval().setNumber(double(comp.layers.size())); break;
      case CompInfo::Duration: args.rval().setNumber(TimeToSeconds(comp.duration)); break;
      case CompInfo::FrameDuration: args.rval().setNumber(1.0 / comp.rate.PerSecond()); break;
      case CompInfo::Name: return SetText(cx, args, comp.id);
    }
    return true;
  });
}

// comp(name): a composition of the project by its name.
bool NativeCompByName(JSContext* cx, unsigned argc, JS::Value* vp) noexcept {
  return Native(cx, argc, vp, [](Impl& e, JSContext* cx, const JS::CallArgs& args) {
    const std::string name = ArgText(cx, args, 0);
    Comp* found = e.CurrentComp().id == name ? &e.CurrentComp() : nullptr;
    if (!found && e.project)
      for (const auto& comp : e.project->comps)
        if (!found && comp->id == name) found = comp.get();
    if (!found) throw std::runtime_error("no composition named \"" + name + "\" in the project");
    return SetObject(args, e.CompObject(*found));
  });
}

// What a layer's source gives it.
struct SourceFacts {
  double width = 0, height = 0; // pixels; 0 for sound only
  double duration = 0;          // seconds: a sound's length; 0 for stills
  bool still = true;            // lasts as long as its composition
};

SourceFacts FactsOf(const Layer& layer) {
  SourceFacts f;
  const Item* item = layer.source;
  if (!item) {
    f.width = layer.comp->width;
    f.height = layer.comp->height;
    return f;
  }
  if (item->kind == Item::Kind::Audio) {
    f.duration = item->durationSeconds;
    f.still = false;
    return f;
  }
  f.width = item->width;
  f.height = item->height;
  return f;
}

enum class LayerFact { InPoint, OutPoint, StartTime, Width, Height, SourceDuration, HasSource };

// The layer's times and size: svhost's layers are not trimmed, a layer
// begins at its start time and lasts as long as its source (a still, as
// long as its composition).
template <LayerFact kWhat>
bool NativeLayerFacts(JSContext* cx, unsigned argc, JS::Value* vp) noexcept {
  return Native(cx, argc, vp, [](Impl& e, JSContext*, const JS::CallArgs& args) {
    const Layer& layer = ThisLayer(e, args);
    const SourceFacts f = FactsOf(layer);
    const double start = TimeToSeconds(layer.offset);
    switch (kWhat) {
      case LayerFact::InPoint:
      case LayerFact::StartTime: args.rval().setNumber(start); break;
      case LayerFact::OutPoint:
        args.rval().setNumber(start + (f.still ? TimeToSeconds(layer.comp->duration) : f.duration));
        break;
      case LayerFact::Width: args.rval().setNumber(f.width); break;
      case LayerFact::Height: args.rval().setNumber(f.height); break;
      case LayerFact::SourceDuration: args.rval().setNumber(f.duration); break;
      case LayerFact::HasSource: args.rval().setBoolean(layer.source != nullptr); break;
    }
    return true;
  });
}

bool NativeRandom(JSContext* cx, unsigned argc, JS::Value* vp) noexcept {
  return Native(cx, argc, vp, [](Impl& e, JSContext*, const JS::CallArgs& args) {
    args.rval().setNumber(e.Top().random.Next());
    return true;
  });
}

bool NativeNow(JSContext* cx, unsigned argc, JS::Value* vp) noexcept {
  return Native(cx, argc, vp, [](Impl& e, JSContext*, const JS::CallArgs& args) {
    args.rval().setNumber(e.Top().time);
    return true;
  });
}

bool NativeSeedRandom(JSContext* cx, unsigned argc, JS::Value* vp) noexcept {
  return Native(cx, argc, vp, [](Impl& e, JSContext*, const JS::CallArgs& args) {
    Impl::Frame& f = e.Top();
    f.seed = NumberArg(args, 0);
    f.timeless = args.get(1).isBoolean() && args.get(1).toBoolean();
    f.random.Seed(f.seed, f.timeless, f.layerIndex, f.streamId, f.time);
    args.rval().setUndefined();
    return true;
  });
}

// posterizeTime(fps): the evaluation's time from now on, held for 1/fps.
bool NativePosterize(JSContext* cx, unsigned argc, JS::Value* vp) noexcept {
  return Native(cx, argc, vp, [](Impl& e, JSContext*, const JS::CallArgs& args) {
    const double fps = NumberArg(args, 0);
    if (!(fps > 0) || !std::isfinite(fps)) throw std::runtime_error("posterizeTime needs a rate above 0");
    Impl::Frame& f = e.Top();
    f.time = std::floor(f.time * fps + 1e-9) / fps;
    // Random numbers drawn from here on are those of the held time.
    f.random.Seed(f.seed, f.timeless, f.layerIndex, f.streamId, f.time);
    args.rval().setNumber(f.time);
    return true;
  });
}

// noise(x, y, z): the same everywhere for the same point.
bool NativeNoise(JSContext* cx, unsigned argc, JS::Value* vp) noexcept {
  return Native(cx, argc, vp, [](Impl&, JSContext*, const JS::CallArgs& args) {
    args.rval().setNumber(
        expr::Noise3(expr::kNoiseSeed, NumberArg(args, 0, 0), NumberArg(args, 1, 0), NumberArg(args, 2, 0)));
    return true;
  });
}

// The noise wiggle draws for one dimension and octave at a time (its first argument).
bool NativeWiggleNoise(JSContext* cx, unsigned argc, JS::Value* vp) noexcept {
  return Native(cx, argc, vp, [](Impl& e, JSContext*, const JS::CallArgs& args) {
    const Impl::Frame& f = e.Top();
    const double draw = NumberArg(args, 0, 0);
    args.rval().setNumber(
        expr::WiggleNoise(f.streamId, f.layerIndex, f.seed, std::isfinite(draw) ? int(draw) : 0, NumberArg(args, 1)));
    return true;
  });
}

// The loop guard of the rewritten text: the engine's interrupt bounds runs,
// so a guard (left by a text rewritten for another engine) always passes.
bool NativeTick(JSContext*, unsigned argc, JS::Value* vp) noexcept {
  JS::CallArgsFromVp(argc, vp).rval().setBoolean(true);
  return true;
}

// Transform stream names an expression may use, and the stream each stands for.
const struct {
  const char* name;
  const char* stream;
} kLayerStreams[] = {{"anchorPoint", "anchorPoint"}, {"position", "position"},   {"scale", "scale"},
                     {"orientation", "orientation"}, {"rotationX", "rotationX"}, {"rotationY", "rotationY"},
                     {"rotationZ", "rotationZ"},     {"rotation", "rotationZ"},  {"xRotation", "rotationX"},
                     {"yRotation", "rotationY"},     {"zRotation", "rotationZ"}, {"opacity", "opacity"}};

uint64_t ObjectKey(int kind, A_long layer, int slot) {
  return (uint64_t(kind) << 60) | (uint64_t(uint32_t(layer)) << 26) | uint64_t(uint32_t(slot));
}

JSObject* Cached(Impl& e, uint64_t key) {
  auto it = e.objects.find(key);
  return it == e.objects.end() ? nullptr : it->second->get();
}

JSObject* Keep(Impl& e, uint64_t key, JSObject* o) {
  if (o) e.objects[key] = std::make_unique<JS::PersistentRootedObject>(e.cx, o);
  return o;
}

// A new host object of the prelude's prototype `proto` ($PropProto, ...).
JSObject* NewHostObject(Impl& e, const char* proto) {
  JS::RootedObject p(e.cx, e.PreludeFunction(proto));
  return p ? JS_NewObjectWithGivenProto(e.cx, &kHostObjectClass, p) : nullptr;
}

// The prelude's guard of an object: a view that refuses to read a member
// the object does not have, naming it.
JSObject* Guarded(Impl& e, JS::HandleObject o, const char* guard) {
  JS::RootedValue fn(e.cx, JS::ObjectOrNullValue(e.PreludeFunction(guard))), out(e.cx);
  JS::RootedValue arg(e.cx, JS::ObjectValue(*o));
  if (fn.isNull() || !JS_CallFunctionValue(e.cx, nullptr, fn, JS::HandleValueArray(arg), &out) || !out.isObject())
    return nullptr;
  return &out.toObject();
}

} // namespace

bool MakeValue(JSContext* cx, const std::vector<double>& v, size_t dims, JS::MutableHandleValue out) {
  if (dims == 1 && v.size() == 1) {
    out.setNumber(v[0]);
    return true;
  }
  JS::RootedObject arr(cx, JS::NewArrayObject(cx, v.size()));
  if (!arr) return false;
  for (size_t i = 0; i < v.size(); ++i)
    if (!JS_SetElement(cx, arr, uint32_t(i), v[i])) return false;
  out.setObject(*arr);
  return true;
}

JSString* HostString(JSContext* cx, const std::string& bytes) {
  const std::u16string chars = EngineTextToUtf16(BytesToEngineText(bytes));
  return JS_NewUCStringCopyN(cx, chars.data(), chars.size());
}

std::string StringBytes(JSContext* cx, JSString* s, size_t max_chars) {
  const size_t n = std::min(JS_GetStringLength(s), max_chars);
  std::u16string chars(n, u'?');
  for (size_t i = 0; i < n; ++i)
    if (!JS_GetStringCharAt(cx, s, i, &chars[i])) {
      JS_ClearPendingException(cx);
      break;
    }
  return Utf16ToBytes(chars.data(), chars.size());
}

JSObject* ExpressionEngine::Impl::PropObject(A_long layer, int slot, int part) {
  const uint64_t key = ObjectKey(part == 0 ? 2 : 5, layer, slot * 4 + part);
  if (JSObject* o = Cached(*this, key)) return o;
  JS::RootedObject o(cx, NewHostObject(*this, "$PropProto"));
  if (!o) return nullptr;
  JS::SetReservedSlot(o, kHostLayer, JS::NumberValue(layer));
  JS::SetReservedSlot(o, kHostSlot, JS::NumberValue(slot));
  JS::SetReservedSlot(o, kHostPart, JS::NumberValue(part));
  if (!JS_FreezeObject(cx, o)) return nullptr;
  return Keep(*this, key, o);
}

JSObject* ExpressionEngine::Impl::LayerObject(A_long id) {
  const uint64_t key = ObjectKey(1, id, 0);
  if (JSObject* o = Cached(*this, key)) return o;
  Layer& layer = LayerById(id);
  JS::RootedObject o(cx, NewHostObject(*this, "$LayerProto"));
  if (!o) return nullptr;
  JS::SetReservedSlot(o, kHostLayer, JS::NumberValue(id));
  const auto& names = TransformStreamNames();
  JS::RootedObject prop(cx);
  auto put = [&](const char* name, int slot, int part) {
    prop = PropObject(id, slot, part);
    return prop && JS_DefineProperty(cx, o, name, prop, JSPROP_ENUMERATE);
  };
  for (const auto& s : kLayerStreams) {
    if (!layer.transform.count(s.stream)) continue;
    if (!put(s.name, int(std::find(names.begin(), names.end(), s.stream) - names.begin()), 0)) return nullptr;
  }
  // Separated dimensions: the elements of the position stream.
  const int position = int(std::find(names.begin(), names.end(), "position") - names.begin());
  const char* const parts[] = {"xPosition", "yPosition", "zPosition"};
  for (int i = 0; i < 3 && layer.transform.count("position"); ++i)
    if (!put(parts[i], position, i + 1)) return nullptr;
  // The transform group is the layer's guarded view itself, so that a
  // misspelt member of it is named as on the layer.
  JS::RootedObject guarded(cx, Guarded(*this, o, "$guardLayer"));
  if (!guarded || !JS_DefineProperty(cx, o, "transform", guarded, JSPROP_ENUMERATE) || !JS_FreezeObject(cx, o))
    return nullptr;
  return Keep(*this, key, guarded);
}

JSObject* ExpressionEngine::Impl::CompObject(Comp& comp) {
  size_t index = std::find(comps.begin(), comps.end(), &comp) - comps.begin();
  if (index == comps.size()) comps.push_back(&comp);
  const uint64_t key = ObjectKey(4, 0, int(index));
  if (JSObject* o = Cached(*this, key)) return o;
  JS::RootedObject o(cx, NewHostObject(*this, "$CompProto"));
  if (!o) return nullptr;
  JS::SetReservedSlot(o, kHostComp, JS::NumberValue(double(index)));
  if (!JS_FreezeObject(cx, o)) return nullptr;
  return Keep(*this, key, Guarded(*this, o, "$guardComp"));
}

JSObject* ExpressionEngine::Impl::EffectGroupObject(A_long layer, size_t effect) {
  const uint64_t key = ObjectKey(3, layer, int(effect));
  if (JSObject* o = Cached(*this, key)) return o;
  JSFunction* fn = js::NewFunctionWithReserved(cx, NativeGroupParam, 1, 0, "effect");
  if (!fn) return nullptr;
  JS::RootedObject o(cx, JS_GetFunctionObject(fn));
  js::SetFunctionNativeReserved(o, kGroupLayer, JS::NumberValue(layer));
  js::SetFunctionNativeReserved(o, kGroupEffect, JS::NumberValue(double(effect)));
  if (!JS_DefineProperty(cx, o, "param", o, JSPROP_ENUMERATE) || !JS_FreezeObject(cx, o)) return nullptr;
  return Keep(*this, key, o);
}

bool InstallNatives(JSContext* cx, JS::HandleObject global) {
  const struct {
    const char* name;
    JSNative fn;
    unsigned args;
  } natives[] = {
      {"$add", NativeArithmetic<Op::Add>, 2},
      {"$sub", NativeArithmetic<Op::Sub>, 2},
      {"$mul", NativeArithmetic<Op::Mul>, 2},
      {"$div", NativeArithmetic<Op::Div>, 2},
      {"$propValue", NativePropValue<false>, 0},
      {"$propValueAtTime", NativePropValue<true>, 1},
      {"$propElement0", NativePropElement<0>, 0},
      {"$propElement1", NativePropElement<1>, 0},
      {"$propElement2", NativePropElement<2>, 0},
      {"$propElement3", NativePropElement<3>, 0},
      {"$propKeys", NativePropKeys, 0},
      {"$layerIndex", NativeLayerIndex, 0},
      {"$layerName", NativeLayerName, 0},
      {"$layerHasParent", NativeLayerHasParent, 0},
      {"$layerParent", NativeLayerParent, 0},
      {"$layerEffect", NativeLayerEffect, 1},
      {"$toWorld", NativeLayerSpace<false>, 2},
      {"$fromWorld", NativeLayerSpace<true>, 2},
      {"$compLayer", NativeCompLayer, 2},
      {"$compWidth", NativeCompInfo<CompInfo::Width>, 0},
      {"$compHeight", NativeCompInfo<CompInfo::Height>, 0},
      {"$compNumLayers", NativeCompInfo<CompInfo::NumLayers>, 0},
      {"$compDuration", NativeCompInfo<CompInfo::Duration>, 0},
      {"$compFrameDuration", NativeCompInfo<CompInfo::FrameDuration>, 0},
      {"$compName", NativeCompInfo<CompInfo::Name>, 0},
      {"$compByName", NativeCompByName, 1},
      {"$layerInPoint", NativeLayerFacts<LayerFact::InPoint>, 0},
      {"$layerOutPoint", NativeLayerFacts<LayerFact::OutPoint>, 0},
      {"$layerStartTime", NativeLayerFacts<LayerFact::StartTime>, 0},
      {"$layerWidth", NativeLayerFacts<LayerFact::Width>, 0},
      {"$layerHeight", NativeLayerFacts<LayerFact::Height>, 0},
      {"$sourceDuration", NativeLayerFacts<LayerFact::SourceDuration>, 0},
      {"$layerHasSource", NativeLayerFacts<LayerFact::HasSource>, 0},
      {"$random", NativeRandom, 0},
      {"$now", NativeNow, 0},
      {"$seedRandom", NativeSeedRandom, 2},
      {"$posterize", NativePosterize, 1},
      {"$noise", NativeNoise, 3},
      {"$wiggleNoise", NativeWiggleNoise, 2},
      {"$tick", NativeTick, 0},
  };
  for (const auto& n : natives)
    if (!JS_DefineFunction(cx, global, n.name, n.fn, n.args, 0)) return false;
  return true;
}

} // namespace svhost
