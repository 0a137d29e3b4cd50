// The functions and host objects the engine gives expressions: layers,
// properties, effect groups and the composition as frozen objects whose
// members are C functions, the arithmetic helpers the rewriter turns + - * /
// into, random numbers, noise and the loop guard.
//
// Every native runs its body under Native(): a C++ exception becomes an
// engine error raised after the body's objects are gone, and whatever the
// body hands back is pushed from the engine's own scratch afterwards, so that
// an engine error raised while pushing (a budget ran out) leaks nothing.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine_impl.h"
#include "noise.h"
#include "plugin/plugin.h"
#include "project/param_names.h"
#include "project/param_numbers.h"
#include "world/world_transform.h"

namespace svhost {

namespace {

using Impl = ExpressionEngine::Impl;

constexpr size_t kMaxEffects = 2048;
constexpr size_t kNativeArrayLength = 64; // the longest array the native helpers copy

// What a native's body gives back, pushed by Native() once the body is done.
struct Out {
  enum Kind { Nothing, Number, Numbers, Top, Text, Boolean, Fallback } kind = Nothing;
  double number = 0;
  size_t dims = 0;           // Numbers: as PushValue takes it
  const char* fallback = ""; // Fallback: the prelude's function that handles the other kinds
};

Out Number(double v) { return {Out::Number, v}; }
Out Numbers(Impl& e, std::vector<double> v, size_t dims) {
  e.scratch = std::move(v);
  return {Out::Numbers, 0, dims};
}

template <typename Body>
duk_ret_t Native(duk_context* c, Body body) {
  Impl& e = Impl::Of(c);
  bool failed = false;
  Out out;
  try {
    out = body(e, c);
  } catch (const LoopError& x) {
    e.loopUnwinding = true;
    e.nativeError = BytesToEngineText(x.what());
    failed = true;
  } catch (const std::exception& x) {
    e.nativeError = BytesToEngineText(x.what());
    failed = true;
  }
  // No C file and line: the error's line is then that of the expression's statement.
  if (failed) {
    duk_error_raw(c, DUK_ERR_ERROR, nullptr, 0, "%s", e.nativeError.c_str());
    return 0;
  }
  switch (out.kind) {
    case Out::Nothing: return 0;
    case Out::Number: duk_push_number(c, out.number); return 1;
    case Out::Numbers: PushValue(c, e.scratch, out.dims); return 1;
    case Out::Top: return 1;
    case Out::Text: duk_push_lstring(c, e.nativeError.data(), e.nativeError.size()); return 1;
    case Out::Boolean: duk_push_boolean(c, out.number != 0); return 1;
    case Out::Fallback: {
      const duk_idx_t n = duk_get_top(c); // the body left the arguments and nothing else
      duk_get_global_string(c, out.fallback);
      duk_insert(c, 0);
      duk_call(c, n);
      return 1;
    }
  }
  return 0;
}

std::string ArgText(duk_context* c, duk_idx_t i) {
  duk_size_t n = 0;
  const char* s = duk_get_lstring(c, i, &n);
  return s ? EngineTextToBytes(std::string(s, n)) : std::string();
}

std::string NumberText(double v) {
  char buf[32];
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
  std::snprintf(buf, sizeof buf, "%.15g", v);
  return buf;
}

// A 1-based index argument within 1..count.
long WholeArg(duk_context* c, duk_idx_t i, long count, const char* what) {
  const double v = duk_get_number(c, i);
  if (std::floor(v) != v || v < 1 || v > double(count))
    throw std::runtime_error(std::string("no ") + what + " at index " + NumberText(v));
  return long(v);
}

double HiddenNumber(duk_context* c, duk_idx_t i, const char* key) {
  duk_get_prop_string(c, i, key);
  const double v = duk_get_number(c, -1);
  duk_pop(c);
  return v;
}

// `this`'s layer (a layer or property object).
Layer& ThisLayer(Impl& e, duk_context* c) {
  duk_push_this(c);
  const double id = HiddenNumber(c, -1, kLayerKey);
  duk_pop(c);
  return e.LayerById(A_long(id));
}

int ThisSlot(duk_context* c) {
  duk_push_this(c);
  const double slot = HiddenNumber(c, -1, kSlotKey);
  duk_pop(c);
  return int(slot);
}

// A property object's element (1-based; 0: the whole stream).
int PartAt(duk_context* c, duk_idx_t i) {
  if (!duk_has_prop_string(c, i, kPartKey)) return 0;
  return int(HiddenNumber(c, i, kPartKey));
}

// A property's numbers at a time, as expressions see them, and how many
// dimensions they have (PushValue's `dims`).
std::vector<double> PropNumbers(Impl& e, Layer& layer, int slot, int part, double t, size_t* dims) {
  std::vector<double> v = e.ValueOfSlot(layer, slot, t);
  *dims = DimsOf(RefFromSlot(layer, slot));
  if (part == 0) return v;
  *dims = 1;
  return {size_t(part) <= v.size() ? v[size_t(part) - 1] : 0.0};
}

// A time argument, or the evaluation's time when it is left out.
double TimeArg(Impl& e, duk_context* c, duk_idx_t i) {
  if (duk_check_type_mask(c, i, DUK_TYPE_MASK_NONE | DUK_TYPE_MASK_UNDEFINED)) return e.Top().time;
  if (!duk_is_number(c, i)) throw std::runtime_error("a time must be a number");
  const double t = duk_get_number(c, i);
  if (!std::isfinite(t)) throw std::runtime_error("a time must be a finite number, not " + NumberText(t));
  return t;
}

// An operand of the arithmetic helpers as numbers; false for other kinds
// (texts, objects), which the prelude's own helpers handle.
bool Operand(Impl& e, duk_context* c, duk_idx_t i, std::vector<double>* v, bool* array) {
  if (duk_is_number(c, i)) return *array = false, *v = {duk_get_number(c, i)}, true;
  if (duk_is_object(c, i) && duk_has_prop_string(c, i, kSlotKey)) {
    const A_long id = A_long(HiddenNumber(c, i, kLayerKey));
    const int slot = int(HiddenNumber(c, i, kSlotKey));
    size_t dims = 0;
    *v = PropNumbers(e, e.LayerById(id), slot, PartAt(c, i), e.Top().time, &dims);
    *array = dims != 1;
    return true;
  }
  if (!duk_is_array(c, i)) return false;
  *array = true;
  const size_t n = duk_get_length(c, i);
  // Longer arrays go to the prelude's helpers, whose memory and time the
  // evaluation's budget counts: nothing here is sized by an array's length.
  if (n > kNativeArrayLength) return false;
  v->assign(n, 0.0);
  for (size_t k = 0; k < n; ++k) {
    duk_get_prop_index(c, i, duk_uarridx_t(k));
    const bool number = duk_is_number(c, -1);
    if (number) (*v)[k] = duk_get_number(c, -1);
    duk_pop(c);
    if (!number) return false; // elements other than numbers: the prelude's helpers decide
  }
  return true;
}

enum class Op { Add, Sub, Mul, Div };

Out Arithmetic(Impl& e, duk_context* c, Op op, const char* fallback) {
  if (duk_is_number(c, 0) && duk_is_number(c, 1)) {
    const double a = duk_get_number(c, 0), b = duk_get_number(c, 1);
    return Number(op == Op::Add ? a + b : op == Op::Sub ? a - b : op == Op::Mul ? a * b : a / b);
  }
  std::vector<double> a, b;
  bool aa = false, ba = false;
  if (!Operand(e, c, 0, &a, &aa) || !Operand(e, c, 1, &b, &ba)) return {Out::Fallback, 0, 0, fallback};
  std::vector<double> r;
  if (!aa && !ba) {
    const double x = a[0], y = b[0];
    return Number(op == Op::Add ? x + y : op == Op::Sub ? x - y : op == Op::Mul ? x * y : x / y);
  }
  if (op == Op::Add || op == Op::Sub) {
    r.assign(std::max(a.size(), b.size()), 0.0);
    for (size_t i = 0; i < r.size(); ++i) {
      const double x = i < a.size() ? a[i] : 0.0, y = i < b.size() ? b[i] : 0.0;
      r[i] = op == Op::Add ? x + y : x - y;
    }
  } else if (op == Op::Mul) {
    if (aa && ba) throw std::runtime_error("cannot multiply an array by an array");
    const std::vector<double>& v = aa ? a : b;
    const double k = aa ? b[0] : a[0];
    r.resize(v.size());
    for (size_t i = 0; i < v.size(); ++i) r[i] = v[i] * k;
  } else {
    if (ba) throw std::runtime_error("cannot divide by an array");
    r.resize(a.size());
    for (size_t i = 0; i < a.size(); ++i) r[i] = a[i] / b[0];
  }
  return Numbers(e, std::move(r), 0);
}

duk_ret_t NativeAdd(duk_context* c) {
  return Native(c, [](Impl& e, duk_context* c) { return Arithmetic(e, c, Op::Add, "$jsAdd"); });
}
duk_ret_t NativeSub(duk_context* c) {
  return Native(c, [](Impl& e, duk_context* c) { return Arithmetic(e, c, Op::Sub, "$jsSub"); });
}
duk_ret_t NativeMul(duk_context* c) {
  return Native(c, [](Impl& e, duk_context* c) { return Arithmetic(e, c, Op::Mul, "$jsMul"); });
}
duk_ret_t NativeDiv(duk_context* c) {
  return Native(c, [](Impl& e, duk_context* c) { return Arithmetic(e, c, Op::Div, "$jsDiv"); });
}

// A property's value at the evaluation's time (`value`) or at a time (`valueAtTime(t)`).
duk_ret_t NativePropValueAt(duk_context* c) {
  return Native(c, [](Impl& e, duk_context* c) {
    const double t = TimeArg(e, c, 0);
    Layer& layer = ThisLayer(e, c);
    duk_push_this(c);
    const int part = PartAt(c, -1);
    duk_pop(c);
    size_t dims = 0;
    std::vector<double> v = PropNumbers(e, layer, ThisSlot(c), part, t, &dims);
    return Numbers(e, std::move(v), dims);
  });
}

duk_ret_t NativePropValue(duk_context* c) {
  duk_set_top(c, 0); // a getter: no time argument
  return NativePropValueAt(c);
}

// position[0]: an element of the value (the getter's magic is the index).
duk_ret_t NativePropElement(duk_context* c) {
  return Native(c, [](Impl& e, duk_context* c) {
    const size_t i = size_t(duk_get_current_magic(c));
    Layer& layer = ThisLayer(e, c);
    duk_push_this(c);
    const int part = PartAt(c, -1);
    duk_pop(c);
    size_t dims = 0;
    const std::vector<double> v = PropNumbers(e, layer, ThisSlot(c), part, e.Top().time, &dims);
    if (i >= v.size() || dims == 1) return Out{};
    return Number(v[i]);
  });
}

// The property's keyframes as [[time, value...], ...], times in composition seconds.
duk_ret_t NativePropKeys(duk_context* c) {
  return Native(c, [](Impl& e, duk_context* c) {
    Layer& layer = ThisLayer(e, c);
    const StreamRef ref = RefFromSlot(layer, ThisSlot(c));
    const std::vector<Keyframe>& keys = ref.transform.empty()
                                            ? layer.effects.at(ref.effect)->params.at(ref.param).keyframes
                                            : layer.transform.at(ref.transform).keyframes;
    std::vector<double> flat;
    const double offset = TimeToSeconds(layer.offset);
    duk_push_this(c);
    const size_t part = size_t(PartAt(c, -1));
    duk_pop(c);
    const size_t dims = DimsOf(ref);
    size_t width = 0;
    for (const auto& k : keys) {
      const size_t from = part > 0 ? std::min(part - 1, k.value.size()) : 0;
      const size_t to = part > 0 ? std::min(part, k.value.size()) : std::min(dims, k.value.size());
      width = to - from + 1;
      flat.push_back(TimeToSeconds(k.time) + offset);
      flat.insert(flat.end(), k.value.begin() + std::ptrdiff_t(from), k.value.begin() + std::ptrdiff_t(to));
    }
    flat.insert(flat.begin(), double(width)); // the prelude splits the list in rows of this width
    return Numbers(e, std::move(flat), 0);
  });
}

duk_ret_t NativeLayerIndex(duk_context* c) {
  return Native(c, [](Impl& e, duk_context* c) { return Number(Impl::IndexOf(ThisLayer(e, c))); });
}

duk_ret_t NativeLayerName(duk_context* c) {
  return Native(c, [](Impl& e, duk_context* c) {
    e.nativeError = BytesToEngineText(ThisLayer(e, c).DisplayName());
    return Out{Out::Text};
  });
}

duk_ret_t NativeLayerHasParent(duk_context* c) {
  return Native(c, [](Impl& e, duk_context* c) { return Out{Out::Boolean, ThisLayer(e, c).parent ? 1.0 : 0.0}; });
}

duk_ret_t NativeLayerParent(duk_context* c) {
  return Native(c, [](Impl& e, duk_context* c) {
    Layer* parent = ThisLayer(e, c).parent;
    if (!parent) throw std::runtime_error("the layer has no parent");
    e.PushLayer(parent->id);
    return Out{Out::Top};
  });
}

// toWorld/toComp (magic 0) and fromWorld/fromComp (magic 1): a point in the
// layer's space to the composition's and back, by the layer's world matrix
// at a time (parents included).
duk_ret_t NativeLayerSpace(duk_context* c) {
  return Native(c, [](Impl& e, duk_context* c) {
    const bool inverse = duk_get_current_magic(c) == 1;
    std::vector<double> p;
    bool array = false;
    if (!Operand(e, c, 0, &p, &array) || !array || p.size() < 2 || p.size() > 3)
      throw std::runtime_error("a point is [x, y] or [x, y, z]");
    const double t = TimeArg(e, c, 1);
    Layer& layer = ThisLayer(e, c);
    Matrix4 m = WorldMatrix(*e.owner, layer, t);
    if (inverse && !Invert(m, &m)) throw std::runtime_error("the layer's matrix cannot be inverted (a scale of 0)");
    const Vector3 r = Apply(m, {p[0], p[1], p.size() > 2 ? p[2] : 0.0});
    return Numbers(e, {r[0], r[1], r[2]}, 0);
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

// The number of a parameter of the effect group being called (by label,
// English name or 1-based index).
duk_ret_t NativeGroupParam(duk_context* c) {
  return Native(c, [](Impl& e, duk_context* c) {
    duk_push_current_function(c);
    const A_long id = A_long(HiddenNumber(c, -1, kLayerKey));
    const size_t fx = size_t(HiddenNumber(c, -1, kEffectKey));
    duk_pop(c);
    Layer& layer = e.LayerById(id);
    if (fx >= layer.effects.size()) throw std::runtime_error("the effect is no longer on the layer");
    const auto& params = layer.effects[fx]->params;
    size_t index = 0;
    if (duk_is_number(c, 0)) {
      index = size_t(WholeArg(c, 0, long(params.size()) - 1, "parameter"));
    } else {
      const std::string label = ArgText(c, 0);
      for (size_t i = 1; i < params.size() && index == 0; ++i)
        if (params[i].nameBytes == label) index = i;
      // Or its English name, as scenarios write it ("range2Output").
      const LoadedPlugin* plugin = layer.effects[fx]->plugin;
      const int named = index == 0 && plugin ? ParamIndexNamed(plugin->MatchName(), label) : 0;
      if (named > 0 && size_t(named) < params.size()) index = size_t(named);
      if (index == 0) throw std::runtime_error(NoParameter(label, *layer.effects[fx]));
    }
    if (index >= size_t(kParamsPerEffect)) throw std::runtime_error("the effect has too many parameters");
    e.PushProp(id, kParamSlots + int(fx) * kParamsPerEffect + int(index));
    return Out{Out::Top};
  });
}

duk_ret_t NativeLayerEffect(duk_context* c) {
  return Native(c, [](Impl& e, duk_context* c) {
    Layer& layer = ThisLayer(e, c);
    size_t fx = layer.effects.size();
    if (duk_is_number(c, 0)) {
      fx = size_t(WholeArg(c, 0, long(layer.effects.size()), "effect") - 1);
    } else {
      const std::string name = ArgText(c, 0);
      for (size_t i = 0; i < layer.effects.size() && fx == layer.effects.size(); ++i) {
        const LoadedPlugin* p = layer.effects[i]->plugin;
        if (p && (p->MatchName() == name || p->pipl.Text("name") == name)) fx = i;
      }
      if (fx == layer.effects.size())
        throw std::runtime_error("no effect named \"" + name + "\" on layer \"" + layer.DisplayName() + "\"");
    }
    if (fx >= kMaxEffects) throw std::runtime_error("the layer has too many effects");
    e.PushEffectGroup(layer.id, fx);
    return Out{Out::Top};
  });
}

// The composition `this` stands for (the current one for plain calls).
Comp& ThisComp(Impl& e, duk_context* c) {
  duk_push_this(c);
  const bool own = duk_is_object(c, -1) && duk_has_prop_string(c, -1, kCompKey);
  const size_t index = own ? size_t(HiddenNumber(c, -1, kCompKey)) : 0;
  duk_pop(c);
  if (own && index < e.comps.size()) return *e.comps[index];
  return e.CurrentComp();
}

// layer(index), layer(name), or layer(otherLayer, relIndex): the layer
// relIndex places below otherLayer (above when negative).
duk_ret_t NativeCompLayer(duk_context* c) {
  return Native(c, [](Impl& e, duk_context* c) {
    Comp& comp = ThisComp(e, c);
    A_long id = 0;
    if (duk_is_object(c, 0) && duk_has_prop_string(c, 0, kLayerKey)) {
      Layer& other = e.LayerById(A_long(HiddenNumber(c, 0, kLayerKey)));
      const double rel = duk_is_undefined(c, 1) ? 0.0 : duk_get_number(c, 1);
      if (!std::isfinite(rel) || std::floor(rel) != rel)
        throw std::runtime_error("layer(otherLayer, relIndex) takes a whole relIndex");
      const double index = Impl::IndexOf(other) + rel;
      if (other.comp != &comp || index < 1 || index > double(comp.layers.size()))
        throw std::runtime_error("no layer at index " + NumberText(index) + " (layer \"" + other.DisplayName() +
                                 "\" is at " + std::to_string(Impl::IndexOf(other)) + ", the composition has " +
                                 std::to_string(comp.layers.size()) + ")");
      id = comp.layers[size_t(index) - 1]->id;
    } else if (duk_is_number(c, 0)) {
      id = comp.layers[size_t(WholeArg(c, 0, long(comp.layers.size()), "layer") - 1)]->id;
    } else {
      const std::string name = ArgText(c, 0);
      for (const auto& l : comp.layers)
        if (id == 0 && l->DisplayName() == name) id = l->id;
      if (id == 0) throw std::runtime_error("no layer named \"" + name + "\" in the composition");
    }
    e.PushLayer(id);
    return Out{Out::Top};
  });
}

// thisComp's width, height, numLayers, duration and frameDuration (by magic).
duk_ret_t NativeCompInfo(duk_context* c) {
  return Native(c, [](Impl& e, duk_context* c) {
    const Comp& comp = ThisComp(e, c);
    switch (duk_get_current_magic(c)) {
      case 0: return Number(comp.width);
      case 1: return Number(comp.height);
      case 2: return Number(double(comp.layers.size()));
      case 3: return Number(TimeToSeconds(comp.duration));
      case 5: e.nativeError = BytesToEngineText(comp.id); return Out{Out::Text};
      default: return Number(1.0 / comp.rate.PerSecond());
    }
  });
}

// comp(name): a composition of the project by its name.
duk_ret_t NativeCompByName(duk_context* c) {
  return Native(c, [](Impl& e, duk_context* c) {
    const std::string name = ArgText(c, 0);
    Comp* found = e.CurrentComp().id == name ? &e.CurrentComp() : nullptr;
    if (!found && e.project)
      for (const auto& comp : e.project->comps)
        if (!found && comp->id == name) found = comp.get();
    if (!found) throw std::runtime_error("no composition named \"" + name + "\" in the project");
    e.PushComp(*found);
    return Out{Out::Top};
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

// The layer's times and size (by magic): inPoint, outPoint, startTime,
// width, height, the source's duration, and whether it has a source.
// svhost's layers are not trimmed: a layer begins at its start time and
// lasts as long as its source (a still, as long as its composition).
duk_ret_t NativeLayerFacts(duk_context* c) {
  return Native(c, [](Impl& e, duk_context* c) {
    const Layer& layer = ThisLayer(e, c);
    const SourceFacts f = FactsOf(layer);
    const double start = TimeToSeconds(layer.offset);
    switch (duk_get_current_magic(c)) {
      case 0: return Number(start);
      case 1: return Number(start + (f.still ? TimeToSeconds(layer.comp->duration) : f.duration));
      case 2: return Number(start);
      case 3: return Number(f.width);
      case 4: return Number(f.height);
      case 5: return Number(f.duration);
      default: return Out{Out::Boolean, layer.source ? 1.0 : 0.0};
    }
  });
}

duk_ret_t NativeRandom(duk_context* c) {
  return Native(c, [](Impl& e, duk_context*) { return Number(e.Top().random.Next()); });
}

duk_ret_t NativeNow(duk_context* c) {
  return Native(c, [](Impl& e, duk_context*) { return Number(e.Top().time); });
}

duk_ret_t NativeSeedRandom(duk_context* c) {
  return Native(c, [](Impl& e, duk_context* c) {
    Impl::Frame& f = e.Top();
    f.seed = duk_get_number(c, 0);
    f.timeless = duk_get_boolean(c, 1) != 0;
    f.random.Seed(f.seed, f.timeless, f.layerIndex, f.streamId, f.time);
    return Out{};
  });
}

// posterizeTime(fps): the evaluation's time from now on, held for 1/fps.
duk_ret_t NativePosterize(duk_context* c) {
  return Native(c, [](Impl& e, duk_context* c) {
    const double fps = duk_get_number(c, 0);
    if (!(fps > 0) || !std::isfinite(fps)) throw std::runtime_error("posterizeTime needs a rate above 0");
    Impl::Frame& f = e.Top();
    f.time = std::floor(f.time * fps + 1e-9) / fps;
    // Random numbers drawn from here on are those of the held time.
    f.random.Seed(f.seed, f.timeless, f.layerIndex, f.streamId, f.time);
    return Number(f.time);
  });
}

// noise(x, y, z): the same everywhere for the same point.
duk_ret_t NativeNoise(duk_context* c) {
  return Native(c, [](Impl&, duk_context* c) {
    return Number(expr::Noise3(expr::kNoiseSeed, duk_get_number_default(c, 0, 0), duk_get_number_default(c, 1, 0),
                               duk_get_number_default(c, 2, 0)));
  });
}

// The noise wiggle draws for one dimension and octave at a time (its first
// argument): seeded by the layer, the stream, the seed of seedRandom and that
// argument. Gradient noise is 0 at whole numbers; each seed shifts the noise
// by its own fraction of a period, so that wiggles of one frequency do not
// all come to rest together.
duk_ret_t NativeWiggleNoise(duk_context* c) {
  return Native(c, [](Impl& e, duk_context* c) {
    const Impl::Frame& f = e.Top();
    return Number(expr::WiggleNoise(f.streamId, f.layerIndex, f.seed, duk_get_int(c, 0), duk_get_number(c, 1)));
  });
}

duk_ret_t NativeTick(duk_context* c) {
  return Native(c, [](Impl& e, duk_context*) {
    if (!e.budget.Tick()) throw StopError("the expression ran too long and was stopped");
    return Out{Out::Boolean, 1};
  });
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

// Pushes a cached object; false when it is not made yet.
bool PushCached(Impl& e, uint64_t key) {
  auto it = e.objects.find(key);
  if (it == e.objects.end()) return false;
  duk_push_heapptr(e.ctx, it->second);
  return true;
}

void PutHidden(duk_context* c, const char* key, double v) {
  duk_push_number(c, v);
  duk_put_prop_string(c, -2, key);
}

// Replaces the object on top of the stack by the prelude's guard of it (a
// view that refuses to read a member the object does not have, naming it).
void Guard(duk_context* c, const char* guard) {
  duk_get_global_string(c, guard);
  duk_insert(c, -2);
  duk_call(c, 1);
}

} // namespace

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

void* KeepInStash(Impl& e, duk_context* c) {
  duk_push_global_stash(c);
  duk_dup(c, -2);
  duk_put_prop_index(c, -2, duk_uarridx_t(e.stashSlots++));
  duk_pop(c);
  return duk_get_heapptr(c, -1);
}

void ExpressionEngine::Impl::PushProp(A_long layer, int slot, int part) {
  const uint64_t key = ObjectKey(part == 0 ? 2 : 5, layer, slot * 4 + part);
  if (PushCached(*this, key)) return;
  duk_push_object(ctx);
  duk_get_global_string(ctx, "$PropProto");
  duk_set_prototype(ctx, -2);
  PutHidden(ctx, kLayerKey, layer);
  PutHidden(ctx, kSlotKey, slot);
  if (part > 0) PutHidden(ctx, kPartKey, part);
  duk_freeze(ctx, -1);
  objects[key] = KeepInStash(*this, ctx);
}

void ExpressionEngine::Impl::PushLayer(A_long id) {
  const uint64_t key = ObjectKey(1, id, 0);
  if (PushCached(*this, key)) return;
  Layer& layer = LayerById(id);
  duk_push_object(ctx);
  duk_get_global_string(ctx, "$LayerProto");
  duk_set_prototype(ctx, -2);
  PutHidden(ctx, kLayerKey, id);
  const auto& names = TransformStreamNames();
  for (const auto& s : kLayerStreams) {
    if (!layer.transform.count(s.stream)) continue;
    const int slot = int(std::find(names.begin(), names.end(), s.stream) - names.begin());
    PushProp(id, slot);
    duk_put_prop_string(ctx, -2, s.name);
  }
  // Separated dimensions: the elements of the position stream.
  const int position = int(std::find(names.begin(), names.end(), "position") - names.begin());
  const char* const parts[] = {"xPosition", "yPosition", "zPosition"};
  for (int i = 0; i < 3 && layer.transform.count("position"); ++i) {
    PushProp(id, position, i + 1);
    duk_put_prop_string(ctx, -2, parts[i]);
  }
  // The transform group is the layer's guarded view itself, so that a
  // misspelt member of it is named as on the layer.
  duk_dup(ctx, -1);
  Guard(ctx, "$guardLayer");
  duk_dup(ctx, -1);
  duk_put_prop_string(ctx, -3, "transform");
  duk_freeze(ctx, -2);
  duk_remove(ctx, -2);
  objects[key] = KeepInStash(*this, ctx);
}

void ExpressionEngine::Impl::PushComp(Comp& comp) {
  size_t index = std::find(comps.begin(), comps.end(), &comp) - comps.begin();
  if (index == comps.size()) comps.push_back(&comp);
  const uint64_t key = ObjectKey(4, 0, int(index));
  if (PushCached(*this, key)) return;
  duk_push_object(ctx);
  duk_get_global_string(ctx, "$CompProto");
  duk_set_prototype(ctx, -2);
  PutHidden(ctx, kCompKey, double(index));
  duk_freeze(ctx, -1);
  Guard(ctx, "$guardComp");
  objects[key] = KeepInStash(*this, ctx);
}

void ExpressionEngine::Impl::PushEffectGroup(A_long layer, size_t effect) {
  const uint64_t key = ObjectKey(3, layer, int(effect));
  if (PushCached(*this, key)) return;
  duk_push_c_function(ctx, NativeGroupParam, 1);
  PutHidden(ctx, kLayerKey, layer);
  PutHidden(ctx, kEffectKey, double(effect));
  duk_dup(ctx, -1);
  duk_put_prop_string(ctx, -2, "param");
  duk_freeze(ctx, -1);
  objects[key] = KeepInStash(*this, ctx);
}

void InstallNatives(duk_context* c) {
  const struct {
    const char* name;
    duk_c_function fn;
    duk_idx_t args;
    int magic;
  } natives[] = {
      {"$add", NativeAdd, 2, 0},
      {"$sub", NativeSub, 2, 0},
      {"$mul", NativeMul, 2, 0},
      {"$div", NativeDiv, 2, 0},
      {"$propValue", NativePropValue, 0, 0},
      {"$propValueAtTime", NativePropValueAt, 1, 0},
      {"$propElement0", NativePropElement, 0, 0},
      {"$propElement1", NativePropElement, 0, 1},
      {"$propElement2", NativePropElement, 0, 2},
      {"$propElement3", NativePropElement, 0, 3},
      {"$propKeys", NativePropKeys, 0, 0},
      {"$layerIndex", NativeLayerIndex, 0, 0},
      {"$layerName", NativeLayerName, 0, 0},
      {"$layerHasParent", NativeLayerHasParent, 0, 0},
      {"$layerParent", NativeLayerParent, 0, 0},
      {"$layerEffect", NativeLayerEffect, 1, 0},
      {"$toWorld", NativeLayerSpace, 2, 0},
      {"$fromWorld", NativeLayerSpace, 2, 1},
      {"$compLayer", NativeCompLayer, 2, 0},
      {"$compWidth", NativeCompInfo, 0, 0},
      {"$compHeight", NativeCompInfo, 0, 1},
      {"$compNumLayers", NativeCompInfo, 0, 2},
      {"$compDuration", NativeCompInfo, 0, 3},
      {"$compFrameDuration", NativeCompInfo, 0, 4},
      {"$compName", NativeCompInfo, 0, 5},
      {"$compByName", NativeCompByName, 1, 0},
      {"$layerInPoint", NativeLayerFacts, 0, 0},
      {"$layerOutPoint", NativeLayerFacts, 0, 1},
      {"$layerStartTime", NativeLayerFacts, 0, 2},
      {"$layerWidth", NativeLayerFacts, 0, 3},
      {"$layerHeight", NativeLayerFacts, 0, 4},
      {"$sourceDuration", NativeLayerFacts, 0, 5},
      {"$layerHasSource", NativeLayerFacts, 0, 6},
      {"$random", NativeRandom, 0, 0},
      {"$now", NativeNow, 0, 0},
      {"$seedRandom", NativeSeedRandom, 2, 0},
      {"$posterize", NativePosterize, 1, 0},
      {"$noise", NativeNoise, 3, 0},
      {"$wiggleNoise", NativeWiggleNoise, 2, 0},
      {"$tick", NativeTick, 0, 0},
  };
  for (const auto& n : natives) {
    duk_push_c_function(c, n.fn, n.args);
    duk_set_magic(c, -1, n.magic);
    duk_put_global_string(c, n.name);
  }
}

} // namespace svhost
