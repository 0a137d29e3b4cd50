// The reference for bench/expression_rig.cpp: the same rig (a keyframed
// source layer with the repeater's parameters, N copy nulls with 4
// expressions and N copies with 8) sampled at 300 frames with world
// matrices, in node, with the same expression texts rewritten by hand into
// calls of plain vector helpers. Prints CPU time and evaluations a second.
//
//   node bench/expression_rig_node.js [copies, default 50]
'use strict';

const copies = Number(process.argv[2] || 50);
const frames = 300;
const fps = 30;

function isArr(v) { return Array.isArray(v); }
function zip(a, b, f) {
  a = isArr(a) ? a : [a]; b = isArr(b) ? b : [b];
  const n = Math.max(a.length, b.length), r = new Array(n);
  for (let i = 0; i < n; i++) r[i] = f(i < a.length ? a[i] : 0, i < b.length ? b[i] : 0);
  return r;
}
function un(v) { return v instanceof Prop ? v.value : v; }
function $add(a, b) { a = un(a); b = un(b); return isArr(a) || isArr(b) ? zip(a, b, (x, y) => x + y) : a + b; }
function $sub(a, b) { a = un(a); b = un(b); return isArr(a) || isArr(b) ? zip(a, b, (x, y) => x - y) : a - b; }
function $mul(a, b) {
  a = un(a); b = un(b);
  if (isArr(a)) return a.map(x => x * b);
  if (isArr(b)) return b.map(x => a * x);
  return a * b;
}
function $neg(a) { a = un(a); return isArr(a) ? a.map(x => -x) : -a; }

let evaluations = 0;
let state = 1;
function random() { state = (state * 1103515245 + 12345) % 2147483648; return state / 2147483648; }
function seedRandom() { state = 1; }
function random2(a, b) { return zip(a, b, (x, y) => x + (y - x) * random()); }

class Prop {
  constructor(layer, key) { this.layer = layer; this.key = key; }
  get value() { return this.layer.valueAt(this.key, now); }
  valueAtTime(t) { return this.layer.valueAt(this.key, t); }
}
let now = 0;

class Layer {
  constructor(name, streams) {
    this.name = name; this.streams = streams; this.memo = new Map(); this.params = {}; this.parent = null;
    for (const k of Object.keys(streams)) this[k] = new Prop(this, k);
    this.rotation = this.rotationZ;
  }
  effect() { return label => new Prop(this, 'fx:' + label); }
  pre(key, t) {
    if (key.startsWith('fx:')) return this.params[key.slice(3)] || 0;
    const s = this.streams[key];
    if (!s.keys) return s.value;
    const [[t0, v0], [t1, v1]] = s.keys;
    const f = Math.min(Math.max((t - t0) / (t1 - t0), 0), 1);
    return v0.map((x, i) => x + (v1[i] - x) * f);
  }
  valueAt(key, t) {
    const s = this.streams[key];
    if (!s || !s.fn) return this.pre(key, t);
    const memoKey = key + '|' + t;
    if (this.memo.has(memoKey)) return this.memo.get(memoKey);
    const saved = now;
    now = t;
    evaluations++;
    const v = s.fn(t, this.pre(key, t), this, comp);
    now = saved;
    this.memo.set(memoKey, v);
    return v;
  }
}

const layers = new Map();
const comp = { layer: name => layers.get(name) };
function transform(threeD) {
  return { anchorPoint: { value: [0, 0, 0] }, position: { value: [0, 0, 0] }, scale: { value: [100, 100, 100] },
           orientation: { value: [0, 0, 0] }, rotationX: { value: [0] }, rotationY: { value: [0] },
           rotationZ: { value: [0] }, opacity: { value: [100] }, threeD };
}
const src = new Layer('Src', transform(true));
src.streams.position.keys = [[0, [0, 0, 0]], [10, [1920, 1080, 500]]];
Object.assign(src.params, { 'X Offset': 12, 'Z Offset': 40, 'Z Rotate': 3, 'Scale': 20, rd: 0.02, td: 0.05 });
layers.set('Src', src);

// The texts of rig_templates.h, with + - * written as the helper calls the rewriter makes.
function nullRotation(axis, k) {
  return `return $mul(thisComp.layer("Src").effect("sv Ripplefold")("${axis} Rotate").valueAtTime(` +
         `$sub(time, $mul(${k}, thisComp.layer("Src").effect("sv Ripplefold")("rd")))), ${k});`;
}
function nullPosition(k) {
  return `var src=thisComp.layer("Src"); var t=$sub(time, $mul(${k}, src.effect("sv Ripplefold")("rd")));
    var x=$mul(src.effect("sv Ripplefold")("X Offset").valueAtTime(t), ${k});
    var y=$mul(src.effect("sv Ripplefold")("Y Offset").valueAtTime(t), ${k});
    var z=$mul(src.effect("sv Ripplefold")("Z Offset").valueAtTime(t), ${k});
    var rx=src.effect("sv Ripplefold")("X Offset Random"); var ry=src.effect("sv Ripplefold")("Y Offset Random");
    var rz=src.effect("sv Ripplefold")("Z Offset Random");
    seedRandom(0, true); var rnd=random2([$neg(rx), $neg(ry), $neg(rz)], [un(rx), un(ry), un(rz)]);
    return $add([x, y, z], rnd);`;
}
function copySum(stream, param, tail, k) {
  return `var src=thisComp.layer("Src"); var rt=$sub(time, $mul(${k}, src.effect("sv Ripplefold")("rd")));
    var lt=$sub(time, $mul(${k}, src.effect("sv Ripplefold")("td")));
    return ${tail ? '$mul(' : ''}$add(src.${stream}.valueAtTime(lt),
      $mul(src.effect("sv Ripplefold")("${param}").valueAtTime(rt), ${k}))${tail ? ', 1)' : ''};`;
}
function copyFollow(stream, k) {
  return `var src=thisComp.layer("Src"); var lt=$sub(time, $mul(${k}, src.effect("sv Ripplefold")("td")));
    return src.${stream}.valueAtTime(lt);`;
}
function compile(text) {
  return new Function('$add', '$sub', '$mul', '$neg', 'un', 'seedRandom', 'random2',
                      'return function (time, value, thisLayer, thisComp) {' + text + '};')(
      $add, $sub, $mul, $neg, un, seedRandom, random2);
}

const order = [src];
for (let k = 1; k <= copies; k++) {
  const nul = new Layer('Null ' + k, transform(true));
  nul.streams.rotationZ.fn = compile(nullRotation('Z', k));
  nul.streams.rotationX.fn = compile(nullRotation('X', k));
  nul.streams.rotationY.fn = compile(nullRotation('Y', k));
  nul.streams.position.fn = compile(nullPosition(k));
  const copy = new Layer('Copy ' + k, transform(true));
  copy.parent = nul;
  copy.streams.scale.fn = compile(copySum('scale', 'Scale', true, k));
  copy.streams.opacity.fn = compile(copySum('opacity', 'Opacity', false, k));
  for (const [s, from] of [['anchorPoint', 'anchorPoint'], ['position', 'position'], ['orientation', 'orientation'],
                           ['rotationX', 'rotationX'], ['rotationY', 'rotationY'], ['rotationZ', 'rotation']])
    copy.streams[s].fn = compile(copyFollow(from, k));
  order.push(nul, copy);
}

// World matrices as svhost builds them (4 x 4, row-major, column vectors).
function mul(a, b) {
  const r = new Array(16).fill(0);
  for (let i = 0; i < 4; i++)
    for (let j = 0; j < 4; j++)
      for (let k = 0; k < 4; k++) r[i * 4 + j] += a[i * 4 + k] * b[k * 4 + j];
  return r;
}
function rot(axis, deg) {
  const c = Math.cos(deg * Math.PI / 180), s = Math.sin(deg * Math.PI / 180);
  if (axis === 0) return [1, 0, 0, 0, 0, c, -s, 0, 0, s, c, 0, 0, 0, 0, 1];
  if (axis === 1) return [c, 0, s, 0, 0, 1, 0, 0, -s, 0, c, 0, 0, 0, 0, 1];
  return [c, -s, 0, 0, s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1];
}
function tr(x, y, z) { return [1, 0, 0, x, 0, 1, 0, y, 0, 0, 1, z, 0, 0, 0, 1]; }
function values(l, t) {
  const v = {};
  for (const k of ['anchorPoint', 'position', 'scale', 'orientation', 'rotationX', 'rotationY', 'rotationZ', 'opacity']) {
    const x = un(l.valueAt(k, t));
    v[k] = isArr(x) ? x : [x];
  }
  return v;
}
function local(l, t) {
  const v = values(l, t);
  let m = tr(v.position[0], v.position[1], v.position[2] || 0);
  m = mul(m, rot(2, v.orientation[2])); m = mul(m, rot(1, v.orientation[1])); m = mul(m, rot(0, v.orientation[0]));
  m = mul(m, rot(2, v.rotationZ[0])); m = mul(m, rot(1, v.rotationY[0])); m = mul(m, rot(0, v.rotationX[0]));
  m = mul(m, [v.scale[0] / 100, 0, 0, 0, 0, v.scale[1] / 100, 0, 0, 0, 0, (v.scale[2] || 100) / 100, 0, 0, 0, 0, 1]);
  return mul(m, tr(-v.anchorPoint[0], -v.anchorPoint[1], -(v.anchorPoint[2] || 0)));
}

const start = process.cpuUsage();
let sink = 0;
for (let f = 0; f < frames; f++) {
  const t = f / fps;
  for (const l of order) {
    values(l, t);
    let m = local(l, t);
    for (let p = l.parent; p; p = p.parent) m = mul(local(p, t), m);
    sink += m[3];
  }
}
const used = process.cpuUsage(start);
const seconds = (used.user + used.system) / 1e6;
console.log(`copies ${copies}, frames ${frames}: ${evaluations} evaluations in ${seconds.toFixed(3)} s of CPU, ` +
            `${Math.round(evaluations / seconds)} evaluations/s (checksum ${sink.toFixed(3)})`);
