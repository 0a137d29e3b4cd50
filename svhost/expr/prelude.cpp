#include "prelude.h"

namespace svhost::expr {

// Natives it relies on (natives.cpp): the arithmetic helpers $add, $sub,
// $mul, $div; the members of properties, layers and the composition
// ($propValue, $propValueAtTime, $propElement0..3, $propKeys, $layerIndex,
// $layerName, $layerHasParent, $layerParent, $layerEffect, $toWorld,
// $fromWorld, $compLayer, $compWidth, $compHeight, $compNumLayers,
// $compDuration, $compFrameDuration); $now(), $random(), $seedRandom(seed,
// timeless), $posterize(fps), $noise(x, y, z), $wiggleNoise(dimension, x)
// and $tick().
//
// It defines the prototypes the engine gives its host objects ($PropProto,
// $LayerProto), the composition object ($comp) and the standard library,
// then seals the environment: built-ins that could compile code, define
// accessors or run unbounded (regular expressions) are removed, built-ins that
// walk an array's length refuse lengths no evaluation's memory could hold,
// and every reachable object is frozen, so that no evaluation can leave
// anything behind for another or replace a helper.
const char* const kPrelude = R"JS(
(function (g) {
  'use strict';
  var PropProto = {}, LayerProto = {}, comp = {};
  var RealProxy = Proxy, RealDate = Date;
  var kMaxLength = 10000000;
  var defineProperty = Object.defineProperty;

  function isProp(v) { return v !== null && typeof v === 'object' && Object.getPrototypeOf(v) === PropProto; }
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
  function getter(o, name, f) { defineProperty(o, name, { get: f }); }
  function unsupported(name) { return function () { throw new Error('not supported: ' + name); }; }

  // Operands the native helpers leave to these: texts, and arrays holding
  // other things than numbers.
  g.$jsAdd = function (a, b) {
    a = vec(a); b = vec(b);
    if (Array.isArray(a) || Array.isArray(b)) {
      if (typeof a === 'string' || typeof b === 'string') return a + b;
      return zip(a, b, function (x, y) { return x + y; });
    }
    return a + b;
  };
  g.$jsSub = function (a, b) {
    a = vec(a); b = vec(b);
    if (Array.isArray(a) || Array.isArray(b)) return zip(a, b, function (x, y) { return x - y; });
    return a - b;
  };
  g.$jsMul = function (a, b) {
    a = vec(a); b = vec(b);
    if (Array.isArray(a) && Array.isArray(b)) throw new Error('cannot multiply an array by an array');
    if (Array.isArray(a)) return each(a, function (x) { return x * b; });
    if (Array.isArray(b)) return each(b, function (x) { return a * x; });
    return a * b;
  };
  g.$jsDiv = function (a, b) {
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

  // The result as plain numbers: properties stand for their value.
  g.$result = function (v) { return typeof v === 'number' ? v : vec(v); };

  g.add = function (a, b) { return $add(a, b); };
  g.sub = function (a, b) { return $sub(a, b); };
  g.mul = function (a, b) { return $mul(a, b); };
  g.div = function (a, b) { return $div(a, b); };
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
  g.normalize = function (v) {
    v = vec(v);
    var n = g.length(v);
    if (n === 0) throw new Error('normalize needs a vector longer than 0');
    return $div(v, n);
  };
  g.dot = function (a, b) {
    a = asArray(vec(a)); b = asArray(vec(b));
    var s = 0, n = Math.min(a.length, b.length);
    for (var i = 0; i < n; i++) s += a[i] * b[i];
    return s;
  };
  g.cross = function (a, b) {
    a = asArray(vec(a)); b = asArray(vec(b));
    var ax = a[0] || 0, ay = a[1] || 0, az = a[2] || 0, bx = b[0] || 0, by = b[1] || 0, bz = b[2] || 0;
    return [ay * bz - az * by, az * bx - ax * bz, ax * by - ay * bx];
  };
  g.degreesToRadians = function (d) { return un(d) * Math.PI / 180; };
  g.radiansToDegrees = function (r) { return un(r) * 180 / Math.PI; };
  // The orientation [x, y, 0] (degrees) that turns a layer's z axis from one point toward another.
  g.lookAt = function (from, to) {
    var d = asArray($sub(vec(to), vec(from))), n = g.length(d);
    if (n === 0) throw new Error('lookAt needs two different points');
    var dx = (d[0] || 0) / n, dy = (d[1] || 0) / n, dz = (d[2] || 0) / n;
    return [g.radiansToDegrees(Math.asin(-dy)), g.radiansToDegrees(Math.atan2(dx, dz)), 0];
  };
  g.timeToFrames = function (t, fps, isDuration) {
    t = t === undefined ? $now() : +un(t);
    fps = fps === undefined ? 1 / $compFrameDuration() : +un(fps);
    var f = t * fps;
    return isDuration && f < 0 ? -Math.floor(-f + 1e-6) : Math.floor(f + 1e-6);
  };
  g.framesToTime = function (frames, fps) {
    fps = fps === undefined ? 1 / $compFrameDuration() : +un(fps);
    return +un(frames) / fps;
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
  g.easeIn = interpolator(function (f) { return f * f * (2 - f); });     // flat at the start, straight at the end
  g.easeOut = interpolator(function (f) { return f * (1 + f - f * f); }); // straight at the start, flat at the end

  g.seedRandom = function (seed, timeless) { $seedRandom(+un(seed), !!un(timeless)); };
  function ranged(draw) {
    return function (a, b) {
      a = vec(a); b = vec(b);
      if (a === undefined) return draw();
      if (b === undefined) {
        if (Array.isArray(a)) return each(a, function (x) { return x * draw(); });
        return a * draw();
      }
      if (Array.isArray(a) || Array.isArray(b))
        return zip(a, b, function (x, y) { return x + (y - x) * draw(); });
      return a + (b - a) * draw();
    };
  }
  g.random = ranged($random);
  // Normal numbers of mean 1/2 and a spread that puts 90 % of them within [0, 1].
  g.gaussRandom = ranged(function () {
    var u = 1 - $random(), v = $random();
    return 0.5 + Math.sqrt(-2 * Math.log(u)) * Math.cos(2 * Math.PI * v) * (0.5 / 1.6448536269514722);
  });
  g.noise = function (p) {
    p = asArray(vec(p));
    return $noise(+p[0] || 0, +p[1] || 0, +p[2] || 0);
  };

  // Properties.
  getter(PropProto, 'value', $propValue);
  PropProto.valueAtTime = $propValueAtTime;
  getter(PropProto, 0, $propElement0);
  getter(PropProto, 1, $propElement1);
  getter(PropProto, 2, $propElement2);
  getter(PropProto, 3, $propElement3);
  PropProto.valueOf = function () { return this.value; };

  function keys(p) {
    var flat = $propKeys.call(p), w = flat[0], r = [];
    for (var i = 1; i + w <= flat.length && w > 0; i += w) r.push({ time: flat[i], value: flat.slice(i + 1, i + w) });
    return r;
  }
  function keyObject(k, n) {
    var o = k.value.slice();
    o.time = k.time;
    o.value = k.value.length === 1 ? k.value[0] : k.value;
    o.index = n;
    return o;
  }
  getter(PropProto, 'numKeys', function () { return keys(this).length; });
  PropProto.key = function (n) {
    var ks = keys(this);
    n = +un(n);
    if (Math.floor(n) !== n || n < 1 || n > ks.length) throw new Error('no keyframe ' + n + ' (the stream has ' + ks.length + ')');
    return keyObject(ks[n - 1], n);
  };
  PropProto.nearestKey = function (t) {
    var ks = keys(this), best = -1;
    t = +un(t);
    if (ks.length === 0) throw new Error('the stream has no keyframes');
    for (var i = 0; i < ks.length; i++) if (best < 0 || Math.abs(ks[i].time - t) < Math.abs(ks[best].time - t)) best = i;
    return keyObject(ks[best], best + 1);
  };

  var loopTypes = ['cycle', 'pingpong', 'offset', 'continue'];
  // loopOut (after the last keyframe, out) and loopIn (before the first):
  // `count` keyframes from that end (0: all) or `duration` seconds from it.
  function loop(p, out, type, count, duration) {
    type = type === undefined ? 'cycle' : String(un(type));
    if (loopTypes.indexOf(type) < 0) throw new Error('not supported: loop type "' + type + '"');
    var ks = keys(p), t = $now(), n = ks.length;
    if (n < 2) return vec(p.valueAtTime(t));
    count = count === undefined ? 0 : Math.floor(+un(count));
    var first, last;
    if (out) {
      last = ks[n - 1].time;
      first = duration !== undefined ? (+un(duration) > 0 ? last - un(duration) : ks[0].time)
                                     : ks[count > 0 && count < n ? n - 1 - count : 0].time;
      if (t <= last) return vec(p.valueAtTime(t));
    } else {
      first = ks[0].time;
      last = duration !== undefined ? (+un(duration) > 0 ? first + un(duration) : ks[n - 1].time)
                                    : ks[count > 0 && count < n ? count : n - 1].time;
      if (t >= first) return vec(p.valueAtTime(t));
    }
    var d = last - first;
    if (!(d > 0)) return vec(p.valueAtTime(t));
    function at(x) { return vec(p.valueAtTime(x)); }
    if (type === 'continue') {
      var a = out ? ks[n - 2] : ks[0], b = out ? ks[n - 1] : ks[1];
      var slope = $div($sub(b.value, a.value), b.time - a.time);
      var edge = out ? b : a, v = $add(edge.value, $mul(slope, t - edge.time));
      return v.length === 1 ? v[0] : v;
    }
    var k = Math.floor((t - first) / d), phase = t - first - k * d;
    if (type === 'cycle') return at(first + phase);
    if (type === 'pingpong') return at(k % 2 === 0 ? first + phase : last - phase);
    return $add(at(first + phase), $mul(k, $sub(at(last), at(first))));
  }
  PropProto.loopOut = function (type, count) { return loop(this, true, type, count); };
  PropProto.loopIn = function (type, count) { return loop(this, false, type, count); };
  PropProto.loopOutDuration = function (type, duration) { return loop(this, true, type, 0, duration === undefined ? 0 : duration); };
  PropProto.loopInDuration = function (type, duration) { return loop(this, false, type, 0, duration === undefined ? 0 : duration); };

  // The rate of change at a time: the difference over a tenth of a millisecond each side.
  function velocityAt(p, t) {
    var h = 1e-4;
    return $div($sub(vec(p.valueAtTime(t + h)), vec(p.valueAtTime(t - h))), 2 * h);
  }
  PropProto.velocityAtTime = function (t) { return velocityAt(this, +un(t)); };
  PropProto.speedAtTime = function (t) { return g.length(velocityAt(this, +un(t))); };
  getter(PropProto, 'velocity', function () { return velocityAt(this, $now()); });
  getter(PropProto, 'speed', function () { return g.length(velocityAt(this, $now())); });

  // The value plus smooth noise: per dimension, `octaves` layers of noise,
  // each at twice the frequency and amp_mult times the amplitude of the one before.
  PropProto.wiggle = function (freq, amp, octaves, ampMult, t) {
    freq = +un(freq); amp = vec(amp);
    octaves = octaves === undefined ? 1 : Math.floor(+un(octaves));
    ampMult = ampMult === undefined ? 0.5 : +un(ampMult);
    t = t === undefined ? $now() : +un(t);
    if (!(octaves >= 1 && octaves <= 16)) throw new Error('wiggle takes 1 to 16 octaves');
    var v = vec(this.valueAtTime(t)), list = asArray(v), r = [];
    for (var i = 0; i < list.length; i++) {
      var s = 0, a = 1, f = freq;
      for (var o = 0; o < octaves; o++) { s += a * $wiggleNoise(i * 16 + o, t * f); a *= ampMult; f *= 2; }
      r.push(list[i] + (Array.isArray(amp) ? (amp[i] || 0) : amp) * s);
    }
    return Array.isArray(v) ? r : r[0];
  };
  // The value at a time moved by smooth noise of `amp` seconds.
  PropProto.temporalWiggle = function (freq, amp, octaves, ampMult, t) {
    freq = +un(freq); amp = +un(amp);
    octaves = octaves === undefined ? 1 : Math.floor(+un(octaves));
    ampMult = ampMult === undefined ? 0.5 : +un(ampMult);
    t = t === undefined ? $now() : +un(t);
    if (!(octaves >= 1 && octaves <= 16)) throw new Error('temporalWiggle takes 1 to 16 octaves');
    var s = 0, a = 1, f = freq;
    for (var o = 0; o < octaves; o++) { s += a * $wiggleNoise(1024 + o, t * f); a *= ampMult; f *= 2; }
    return vec(this.valueAtTime(t + amp * s));
  };
  // The mean of `samples` values evenly spaced over `width` seconds around t.
  PropProto.smooth = function (width, samples, t) {
    width = width === undefined ? 0.2 : +un(width);
    samples = samples === undefined ? 5 : Math.floor(+un(samples));
    t = t === undefined ? $now() : +un(t);
    if (!(samples >= 1 && samples <= 1000)) throw new Error('smooth takes 1 to 1000 samples');
    if (samples === 1) return vec(this.valueAtTime(t));
    var sum = 0;
    for (var i = 0; i < samples; i++) sum = $add(sum, vec(this.valueAtTime(t - width / 2 + width * i / (samples - 1))));
    return $div(sum, samples);
  };
  ['propertyGroup'].forEach(function (n) { PropProto[n] = unsupported(n); });

  // Markers: svhost's layers and compositions have none.
  function noMarkers(owner) {
    var m = {};
    getter(m, 'numKeys', function () { return 0; });
    m.key = function (n) { throw new Error('no marker at index ' + un(n) + ' (' + owner + ' has no markers)'); };
    m.nearestKey = function (t) { throw new Error('no marker near ' + un(t) + ' (' + owner + ' has no markers)'); };
    return m;
  }
  var layerMarkers = noMarkers('the layer'), compMarkers = noMarkers('the composition');

  // Layers.
  getter(LayerProto, 'index', $layerIndex);
  getter(LayerProto, 'name', $layerName);
  getter(LayerProto, 'hasParent', $layerHasParent);
  getter(LayerProto, 'parent', $layerParent);
  LayerProto.effect = $layerEffect;
  LayerProto.toWorld = $toWorld;
  LayerProto.toComp = $toWorld;
  LayerProto.fromWorld = $fromWorld;
  LayerProto.fromComp = $fromWorld;
  getter(LayerProto, 'inPoint', $layerInPoint);
  getter(LayerProto, 'outPoint', $layerOutPoint);
  getter(LayerProto, 'startTime', $layerStartTime);
  getter(LayerProto, 'width', $layerWidth);
  getter(LayerProto, 'height', $layerHeight);
  getter(LayerProto, 'marker', function () { return layerMarkers; });
  // The source item: its size and length (0 for stills), or null for a layer without one.
  getter(LayerProto, 'source', function () {
    if (!$layerHasSource.call(this)) return null;
    return { width: $layerWidth.call(this), height: $layerHeight.call(this), duration: $sourceDuration.call(this) };
  });
  // What the layer's source covers in layer pixels: the whole of a solid's, image's or null's frame.
  LayerProto.sourceRectAtTime = function () {
    return { top: 0, left: 0, width: $layerWidth.call(this), height: $layerHeight.call(this) };
  };
  ['sampleImage', 'mask', 'toWorldVec', 'fromWorldVec', 'toCompVec', 'fromCompVec',
   'fromCompToSurface'].forEach(function (n) { LayerProto[n] = unsupported(n); });

  comp.layer = $compLayer;
  getter(comp, 'name', $compName);
  getter(comp, 'width', $compWidth);
  getter(comp, 'height', $compHeight);
  getter(comp, 'numLayers', $compNumLayers);
  getter(comp, 'duration', $compDuration);
  getter(comp, 'frameDuration', $compFrameDuration);
  getter(comp, 'displayStartTime', function () { return 0; });
  getter(comp, 'marker', function () { return compMarkers; });
  // svhost has no cameras: null, so that `thisComp.activeCamera ? ... : ...` chooses the other way.
  getter(comp, 'activeCamera', function () { return null; });
  comp.layerByComment = unsupported('layerByComment');
  g.comp = $compByName;

  // Host objects as expressions see them: reading a member the object does
  // not have is an error naming it, not a silent undefined.
  function guard(describe) {
    var handler = {
      get: function (t, k) {
        if (k in t || typeof k !== 'string') return t[k];
        throw new Error(describe(t) + ' has no member \'' + k + '\'');
      }
    };
    return function (o) { return new RealProxy(o, handler); };
  }
  g.$guardLayer = guard(function (t) { return 'layer "' + $layerName.call(t) + '"'; });
  g.$guardComp = guard(function () { return 'the composition'; });

  // Times as text.
  function pad(n, width) { var s = String(n); while (s.length < width) s = '0' + s; return s; }
  function frameCount(t, fps, isDuration) {
    var f = t * fps;
    return isDuration && f < 0 ? -Math.floor(-f + 1e-6) : Math.floor(f + 1e-6);
  }
  // H:MM:SS:FF at a whole timecode base.
  g.timeToTimecode = function (t, base, isDuration) {
    t = t === undefined ? $now() : +un(t);
    base = base === undefined ? 30 : Math.round(+un(base));
    if (!(base >= 1 && base <= 1000)) throw new Error('timeToTimecode takes a timecode base of 1 to 1000');
    var f = frameCount(t, base, isDuration), sign = f < 0 ? '-' : '';
    f = Math.abs(f);
    var ff = f % base, s = Math.floor(f / base);
    return sign + Math.floor(s / 3600) + ':' + pad(Math.floor(s / 60) % 60, 2) + ':' + pad(s % 60, 2) + ':' +
           pad(ff, String(base - 1).length < 2 ? 2 : String(base - 1).length);
  };
  g.timeToNTSCTimecode = function (t, dropFrame, isDuration) {
    if (un(dropFrame)) throw new Error('not supported: drop-frame timecode');
    return g.timeToTimecode(t, 30, isDuration);
  };
  // FEET+FF: whole feet of film and the frames beyond them.
  g.timeToFeetAndFrames = function (t, fps, framesPerFoot, isDuration) {
    t = t === undefined ? $now() : +un(t);
    fps = fps === undefined ? 24 : +un(fps);
    framesPerFoot = framesPerFoot === undefined ? 16 : Math.round(+un(framesPerFoot));
    if (!(framesPerFoot >= 1)) throw new Error('timeToFeetAndFrames takes at least 1 frame per foot');
    var f = frameCount(t, fps, isDuration), sign = f < 0 ? '-' : '';
    f = Math.abs(f);
    return sign + Math.floor(f / framesPerFoot) + '+' + pad(f % framesPerFoot, 2);
  };
  g.timeToCurrentFormat = function (t, fps, isDuration) {
    return g.timeToTimecode(t, fps === undefined ? Math.round(1 / $compFrameDuration()) : fps, isDuration);
  };
  // "#RRGGBB", "RRGGBB" or "0xRRGGBB" as [r, g, b, 1] from 0 to 1.
  g.hexToRgb = function (hex) {
    var h = String(un(hex)).replace('#', '');
    if (h.slice(0, 2) === '0x' || h.slice(0, 2) === '0X') h = h.slice(2);
    var r = [];
    for (var i = 0; i < 6; i += 2) {
      var v = parseInt(h.substr(i, 2), 16);
      if (h.length !== 6 || isNaN(v) || '0123456789abcdefABCDEF'.indexOf(h[i]) < 0 ||
          '0123456789abcdefABCDEF'.indexOf(h[i + 1]) < 0)
        throw new Error('hexToRgb takes "#RRGGBB", not "' + String(un(hex)) + '"');
      r.push(v / 255);
    }
    r.push(1);
    return r;
  };

  // Methods the engine lacks, as the language has them.
  function padder(atStart) {
    return function (length, fill) {
      var s = String(this);
      length = Math.floor(+length) || 0;
      fill = fill === undefined ? ' ' : String(fill);
      if (length <= s.length || fill === '') return s;
      var room = length - s.length, run = fill.repeat(Math.ceil(room / fill.length)).slice(0, room);
      return atStart ? run + s : s + run;
    };
  }
  function polyfill(o, name, f) { if (typeof o[name] !== 'function') defineProperty(o, name, { value: f, writable: true }); }
  polyfill(String.prototype, 'padStart', padder(true));
  polyfill(String.prototype, 'padEnd', padder(false));
  polyfill(String.prototype, 'trimStart', function () { return String(this).replace(/^\s+/, ''); });
  polyfill(String.prototype, 'trimEnd', function () { return String(this).replace(/\s+$/, ''); });
  function same(a, b) { return a === b || (a !== a && b !== b); }
  polyfill(Array.prototype, 'includes', function (x) {
    for (var i = 0; i < this.length; i++) if (same(this[i], x)) return true;
    return false;
  });
  polyfill(Array.prototype, 'find', function (f) {
    for (var i = 0; i < this.length; i++) if (f(this[i], i, this)) return this[i];
    return undefined;
  });
  polyfill(Array.prototype, 'findIndex', function (f) {
    for (var i = 0; i < this.length; i++) if (f(this[i], i, this)) return i;
    return -1;
  });
  polyfill(Array.prototype, 'fill', function (v, from, to) {
    var n = this.length;
    from = from === undefined ? 0 : Math.floor(+from); to = to === undefined ? n : Math.floor(+to);
    if (from < 0) from = Math.max(n + from, 0);
    if (to < 0) to = Math.max(n + to, 0);
    for (var i = from; i < Math.min(to, n); i++) this[i] = v;
    return this;
  });
  polyfill(Object, 'values', function (o) { return Object.keys(o).map(function (k) { return o[k]; }); });
  polyfill(Object, 'entries', function (o) { return Object.keys(o).map(function (k) { return [k, o[k]]; }); });

  // Random numbers and dates that are the same on every run: Math.random
  // draws from the stream's own generator (seeded as random() is), and the
  // clock stands at a fixed epoch (2000-01-01 00:00:00 UTC) plus the
  // evaluation's time.
  Math.random = function () { return $random(); };
  var epoch = 946684800000;
  var FixedDate = function () { return new RealDate(epoch + $now() * 1000).toISOString(); };
  FixedDate.now = function () { return epoch + $now() * 1000; };
  FixedDate.UTC = RealDate.UTC;
  FixedDate.parse = RealDate.parse;
  g.Date = FixedDate;

  g.$PropProto = PropProto;
  g.$LayerProto = LayerProto;
  g.$CompProto = comp;

  // The seal.
  defineProperty(Function.prototype, 'constructor', { value: undefined });
  ['Duktape', 'RegExp', 'Proxy', 'globalThis', 'Reflect', 'ArrayBuffer', 'SharedArrayBuffer', 'DataView', 'Int8Array',
   'Uint8Array', 'Uint8ClampedArray', 'Int16Array', 'Uint16Array', 'Int32Array', 'Uint32Array', 'Float32Array',
   'Float64Array', 'TextEncoder', 'TextDecoder', 'performance', 'eval', 'Function', 'print', 'alert', 'require',
   'Promise', 'WeakMap', 'WeakSet', 'Map', 'Set', 'WebAssembly', 'Atomics', 'Intl', 'WeakRef',
   'FinalizationRegistry', 'BigInt64Array', 'BigUint64Array', 'uneval'].forEach(function (n) { delete g[n]; });
  ['match', 'matchAll', 'search', 'replaceAll'].forEach(function (n) {
    if (String.prototype[n]) String.prototype[n] = unsupported(n);
  });

  function refuseLong(n) {
    if (+n > kMaxLength) throw new RangeError('arrays of more than ' + kMaxLength + ' elements are not supported');
  }
  function lengthChecked(o, name, extra) {
    var f = o[name];
    if (typeof f !== 'function') return;
    o[name] = function () {
      refuseLong(this !== null && this !== undefined ? this.length : 0);
      if (extra) extra(arguments);
      return f.apply(this, arguments);
    };
  }
  function argumentLengths(args) {
    for (var i = 0; i < args.length; i++) if (args[i] !== null && typeof args[i] === 'object') refuseLong(args[i].length);
  }
  ['join', 'indexOf', 'lastIndexOf', 'forEach', 'map', 'filter', 'some', 'every', 'reduce', 'reduceRight', 'fill',
   'reverse', 'sort', 'slice', 'splice', 'toString', 'toLocaleString', 'shift', 'unshift', 'find', 'findIndex',
   'includes', 'copyWithin'].forEach(function (n) { lengthChecked(Array.prototype, n); });
  lengthChecked(Array.prototype, 'concat', argumentLengths);
  if (Array.from) {
    var from = Array.from;
    Array.from = function (a) { if (a !== null && a !== undefined) refuseLong(a.length); return from.apply(Array, arguments); };
  }
  // Text searches cost the text's length times the searched text's.
  ['indexOf', 'lastIndexOf', 'includes', 'split', 'replace', 'startsWith', 'endsWith'].forEach(function (n) {
    var f = String.prototype[n];
    if (typeof f !== 'function') return;
    String.prototype[n] = function (what) {
      var size = String(this).length * (what === undefined || what === null ? 1 : String(what).length + 1);
      if (size > 100000000) throw new RangeError('a text search this large is not supported');
      return f.apply(this, arguments);
    };
  });

  ['defineProperty', 'defineProperties', 'create', 'setPrototypeOf'].forEach(function (n) { delete Object[n]; });
  ['__defineGetter__', '__defineSetter__'].forEach(function (n) { delete Object.prototype[n]; });

  var frozen = [];
  function freeze(o) {
    if (o === null || (typeof o !== 'object' && typeof o !== 'function') || frozen.indexOf(o) >= 0) return;
    frozen.push(o);
    Object.getOwnPropertyNames(o).forEach(function (k) {
      var d = Object.getOwnPropertyDescriptor(o, k);
      if (!d) return;
      if ('value' in d) freeze(d.value);
      else { freeze(d.get); freeze(d.set); }
    });
    freeze(Object.getPrototypeOf(o));
    Object.freeze(o);
  }
  freeze(g);
})(this);
)JS";

} // namespace svhost::expr
