// The reference for bench/expression_wiggle.cpp: the same scene (a keyframed
// lead layer and N echo layers above it, each following the layer below it
// 0.05 s late with wiggles of its own) sampled at 300 frames with world
// matrices, in node, with the same expression texts rewritten by hand into
// calls of plain vector helpers and a gradient noise of the same shape (one
// hash per lattice point, quintic fade). Values are remembered per layer,
// stream and time, as svhost does. Prints CPU time and evaluations a second.
//
//   node bench/expression_wiggle_node.js [echoes, default 20]
'use strict';

const echoes = Number(process.argv[2] || 20);
const frames = 300;
const fps = 30;

function isArr(v) { return Array.isArray(v); }
function zip(a, b, f) {
  a = isArr(a) ? a : [a]; b = isArr(b) ? b : [b];
  const n = Math.max(a.length, b.length), r = new Array(n);
  for (let i = 0; i < n; i++) r[i] = f(i < a.length ? a[i] : 0, i < b.length ? b[i] : 0);
  return r;
}
function $add(a, b) { return isArr(a) || isArr(b) ? zip(a, b, (x, y) => x + y) : a + b; }
function $sub(a, b) { return isArr(a) || isArr(b) ? zip(a, b, (x, y) => x - y) : a - b; }
function $mul(a, b) {
  if (isArr(a)) return a.map(x => x * b);
  if (isArr(b)) return b.map(x => a * x);
  return a * b;
}
function $div(a, b) { return isArr(a) ? a.map(x => x / b) : a / b; }

function hash(seed, x) {
  let h = Math.imul(seed ^ Math.imul(x, 0x9E3779B1), 0x85EBCA6B);
  h ^= h >>> 13; h = Math.imul(h, 0xC2B2AE35); h ^= h >>> 16;
  return (h >>> 0) / 2147483648 - 1;
}
function fade(t) { return t * t * t * (t * (t * 6 - 15) + 10); }
function noise1(seed, x) {
  const fx = Math.floor(x), dx = x - fx;
  const a = hash(seed, fx) * dx, b = hash(seed, fx + 1) * (dx - 1);
  return Math.min(1, Math.max(-1, 2 * (a + (b - a) * fade(dx))));
}

let evaluations = 0;
let now = 0;

class Layer {
  constructor(name, index) {
    this.name = name; this.index = index; this.memo = new Map(); this.fns = {};
    this.streams = { anchorPoint: [0, 0], position: [960, 540], scale: [100, 100], rotationZ: 0, opacity: 100 };
    this.keys = {};
  }
  pre(key, t) {
    const k = this.keys[key];
    if (!k) return this.streams[key];
    const [[t0, v0], [t1, v1]] = k;
    const f = Math.min(Math.max((t - t0) / (t1 - t0), 0), 1);
    return isArr(v0) ? v0.map((x, i) => x + (v1[i] - x) * f) : v0 + (v1 - v0) * f;
  }
  valueAt(key, t) {
    const fn = this.fns[key];
    if (!fn) return this.pre(key, t);
    const memoKey = key + '|' + t;
    const known = this.memo.get(memoKey);
    if (known !== undefined) return known;
    const saved = now;
    now = t;
    evaluations++;
    const v = fn(t, this.pre(key, t), this, key);
    now = saved;
    this.memo.set(memoKey, v);
    return v;
  }
  wiggle(key, t, freq, amp, octaves = 1, ampMult = 0.5) {
    const v = this.pre(key, t), list = isArr(v) ? v : [v], r = [];
    for (let i = 0; i < list.length; i++) {
      let s = 0, a = 1, f = freq;
      for (let o = 0; o < octaves; o++) { s += a * noise1(this.index * 977 + i * 16 + o, t * f); a *= ampMult; f *= 2; }
      r.push(list[i] + amp * s);
    }
    return isArr(v) ? r : r[0];
  }
}

const layers = [];
const comp = { layer: i => layers[i - 1] };
const lead = new Layer('Lead', echoes + 1);
lead.keys.position = [[0, [100, 100]], [10, [1800, 900]]];
lead.keys.rotationZ = [[0, 0], [10, 720]];

// The texts of the C++ bench, with + - * / written as helper calls.
const echoFns = {
  position: (time, value, thisLayer) => {
    const p = comp.layer(thisLayer.index + 1).valueAt('position', time - 0.05);
    return $sub($add(p, thisLayer.wiggle('position', time, 3, 40)), value);
  },
  rotationZ: (time, value, thisLayer) =>
    $sub($add(comp.layer(thisLayer.index + 1).valueAt('rotationZ', time - 0.05),
              thisLayer.wiggle('rotationZ', time, 1, 10, 3, 0.5)), value),
  scale: (time, value, thisLayer) => { const s = thisLayer.wiggle('scale', time, 2, 10); return [s[0], s[0]]; },
  opacity: (time, value, thisLayer) =>
    $add(50, $mul($mul(50, Math.sin(time * 4 + thisLayer.index)), $div(thisLayer.pre('opacity', time - 0.2), 100))),
};
for (let k = echoes; k >= 1; k--) {
  const echo = new Layer('Echo ' + k, echoes - k + 1);
  echo.fns = echoFns;
  layers.push(echo);
}
layers.push(lead);

// World matrices as svhost builds them (4 x 4, row-major, column vectors).
function mul(a, b) {
  const r = new Array(16).fill(0);
  for (let i = 0; i < 4; i++)
    for (let j = 0; j < 4; j++)
      for (let k = 0; k < 4; k++) r[i * 4 + j] += a[i * 4 + k] * b[k * 4 + j];
  return r;
}
function local(l, t) {
  const p = l.valueAt('position', t), s = l.valueAt('scale', t), a = l.valueAt('anchorPoint', t);
  const deg = l.valueAt('rotationZ', t);
  l.valueAt('opacity', t);
  const c = Math.cos(deg * Math.PI / 180), n = Math.sin(deg * Math.PI / 180);
  let m = [1, 0, 0, p[0], 0, 1, 0, p[1], 0, 0, 1, 0, 0, 0, 0, 1];
  m = mul(m, [c, -n, 0, 0, n, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1]);
  m = mul(m, [s[0] / 100, 0, 0, 0, 0, s[1] / 100, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1]);
  return mul(m, [1, 0, 0, -a[0], 0, 1, 0, -a[1], 0, 0, 1, 0, 0, 0, 0, 1]);
}

const start = process.cpuUsage();
let sink = 0;
for (let f = 0; f < frames; f++) {
  const t = f / fps;
  for (const l of layers) sink += local(l, t)[3];
}
const used = process.cpuUsage(start);
const seconds = (used.user + used.system) / 1e6;
console.log(`echoes ${echoes}, frames ${frames}: ${evaluations} evaluations in ${seconds.toFixed(3)} s of CPU, ` +
            `${Math.round(evaluations / seconds)} evaluations/s (checksum ${sink.toFixed(3)})`);
