#include "prelude.h"

namespace svhost::expr {

// Natives it relies on (engine.cpp): $value(layer, key[, time]),
// $findLayer(ref), $findEffect(layer, ref), $findParam(layer, effect, ref),
// $layerIndex(layer), $layerName(layer), $compInfo(key), $random(),
// $seedRandom(seed, timeless), $tick().
const char* const kPrelude = R"JS(
(function (g) {
  'use strict';
  function isProp(v) { return v !== null && typeof v === 'object' && v.$isProp === true; }
  function un(v) { return isProp(v) ? v.value : v; }
  function vec(v) {
    v = un(v);
    if (!Array.isArray(v)) return v;
    var r = [];
    for (var i = 0; i < v.length; i++) r.push(un(v[i]));
    return r;
  }
  function asArray(v) { return Array.isArray(v) ? v : [v]; }
  function zip(a, b, f) {
    a = asArray(a); b = asArray(b);
    var n = Math.max(a.length, b.length), r = [];
    for (var i = 0; i < n; i++) r.push(f(i < a.length ? a[i] : 0, i < b.length ? b[i] : 0));
    return r;
  }
  function each(a, f) { var r = []; for (var i = 0; i < a.length; i++) r.push(f(a[i])); return r; }

  g.$add = function (a, b) {
    a = vec(a); b = vec(b);
    if (Array.isArray(a) || Array.isArray(b)) {
      if (typeof a === 'string' || typeof b === 'string') return a + b;
      return zip(a, b, function (x, y) { return x + y; });
    }
    return a + b;
  };
  g.$sub = function (a, b) {
    a = vec(a); b = vec(b);
    if (Array.isArray(a) || Array.isArray(b)) return zip(a, b, function (x, y) { return x - y; });
    return a - b;
  };
  g.$mul = function (a, b) {
    a = vec(a); b = vec(b);
    if (Array.isArray(a) && Array.isArray(b)) throw new Error('cannot multiply an array by an array');
    if (Array.isArray(a)) return each(a, function (x) { return x * b; });
    if (Array.isArray(b)) return each(b, function (x) { return a * x; });
    return a * b;
  };
  g.$div = function (a, b) {
    a = vec(a); b = vec(b);
    if (Array.isArray(b)) throw new Error('cannot divide by an array');
    if (Array.isArray(a)) return each(a, function (x) { return x / b; });
    return a / b;
  };
  g.$mod = function (a, b) {
    a = vec(a); b = vec(b);
    if (Array.isArray(a) || Array.isArray(b)) throw new Error('% works on numbers only');
    return a % b;
  };
  g.$neg = function (a) {
    a = vec(a);
    return Array.isArray(a) ? each(a, function (x) { return -x; }) : -a;
  };
  g.$pos = function (a) {
    a = vec(a);
    return Array.isArray(a) ? a : +a;
  };
  g.$result = vec;

  g.add = function (a, b) { return g.$add(a, b); };
  g.sub = function (a, b) { return g.$sub(a, b); };
  g.mul = function (a, b) { return g.$mul(a, b); };
  g.div = function (a, b) { return g.$div(a, b); };
  g.clamp = function (v, lo, hi) {
    v = vec(v); lo = vec(lo); hi = vec(hi);
    function c(x, l, h) { if (l > h) { var t = l; l = h; h = t; } return Math.min(Math.max(x, l), h); }
    if (!Array.isArray(v)) return c(v, lo, hi);
    var r = [];
    for (var i = 0; i < v.length; i++)
      r.push(c(v[i], Array.isArray(lo) ? lo[i] : lo, Array.isArray(hi) ? hi[i] : hi));
    return r;
  };
  g.length = function (a, b) {
    a = asArray(vec(a));
    if (b !== undefined) a = zip(a, asArray(vec(b)), function (x, y) { return x - y; });
    var s = 0;
    for (var i = 0; i < a.length; i++) s += a[i] * a[i];
    return Math.sqrt(s);
  };
  function blend(v1, v2, f) {
    v1 = vec(v1); v2 = vec(v2);
    if (Array.isArray(v1) || Array.isArray(v2)) return zip(v1, v2, function (x, y) { return x + (y - x) * f; });
    return v1 + (v2 - v1) * f;
  }
  function interpolator(shape) {
    return function (t, tMin, tMax, v1, v2) {
      t = un(t);
      if (arguments.length === 3) { v1 = tMin; v2 = tMax; tMin = 0; tMax = 1; }
      else { tMin = un(tMin); tMax = un(tMax); }
      var f = tMax === tMin ? (t < tMin ? 0 : 1) : (t - tMin) / (tMax - tMin);
      f = Math.min(Math.max(f, 0), 1);
      return blend(v1, v2, shape(f));
    };
  }
  g.linear = interpolator(function (f) { return f; });
  g.ease = interpolator(function (f) { return f * f * (3 - 2 * f); });

  g.seedRandom = function (seed, timeless) { $seedRandom(+un(seed), !!un(timeless)); };
  g.random = function (a, b) {
    a = vec(a); b = vec(b);
    if (a === undefined) return $random();
    if (b === undefined) {
      if (Array.isArray(a)) return each(a, function (x) { return x * $random(); });
      return a * $random();
    }
    if (Array.isArray(a) || Array.isArray(b))
      return zip(a, b, function (x, y) { return x + (y - x) * $random(); });
    return a + (b - a) * $random();
  };

  function Prop(layer, key) { this.$l = layer; this.$k = key; }
  Prop.prototype.$isProp = true;
  Object.defineProperty(Prop.prototype, 'value', { get: function () { return $value(this.$l, this.$k); } });
  Prop.prototype.valueAtTime = function (t) { return $value(this.$l, this.$k, +un(t)); };
  Prop.prototype.valueOf = function () { return this.value; };
  [0, 1, 2, 3].forEach(function (i) { // position[0]: an element of the value
    Object.defineProperty(Prop.prototype, i, { get: function () { return this.value[i]; } });
  });
  g.$Prop = Prop;

  function Layer(id) { this.$id = id; }
  var streams = { anchorPoint: 'anchorPoint', position: 'position', scale: 'scale', orientation: 'orientation',
                  rotationX: 'rotationX', rotationY: 'rotationY', rotationZ: 'rotationZ', rotation: 'rotationZ',
                  xRotation: 'rotationX', yRotation: 'rotationY', zRotation: 'rotationZ', opacity: 'opacity' };
  Object.keys(streams).forEach(function (n) {
    var key = streams[n];
    Object.defineProperty(Layer.prototype, n, { get: function () { return new Prop(this.$id, key); } });
  });
  Object.defineProperty(Layer.prototype, 'transform', { get: function () { return this; } });
  Object.defineProperty(Layer.prototype, 'index', { get: function () { return $layerIndex(this.$id); } });
  Object.defineProperty(Layer.prototype, 'name', { get: function () { return $layerName(this.$id); } });
  Layer.prototype.effect = function (ref) {
    var layer = this.$id, fx = $findEffect(layer, un(ref));
    var group = function (p) { return new Prop(layer, 'fx:' + fx + ':' + $findParam(layer, fx, un(p))); };
    group.param = group;
    return group;
  };
  g.$Layer = Layer;

  var comp = {
    layer: function (ref) { return new Layer($findLayer(un(ref))); }
  };
  ['width', 'height', 'numLayers', 'duration', 'frameDuration'].forEach(function (k) {
    Object.defineProperty(comp, k, { get: function () { return $compInfo(k); } });
  });

  g.$run = function (f, time, value, layer, key) {
    return vec(f(time, value, new Layer(layer), comp, new Prop(layer, key)));
  };

  // Expressions get no way to compile code of their own.
  Object.defineProperty(Function.prototype, 'constructor', { value: undefined });
  g.eval = undefined;
  g.Function = undefined;
})(this);
)JS";

} // namespace svhost::expr
