#include "keys_run.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "audio/audio_source.h"
#include "host/callbacks.h"
#include "host/host.h"
#include "keys/command_row.h"
#include "scenario/param_json.h"

namespace svhost {

using nlohmann::json;

namespace {

constexpr int kWidth = 1920, kHeight = 1080;
constexpr int kAudioRate = 44100; // the rate Wavecrest asks for
constexpr int kRangeStride = 12;
enum : int {
  kAudioLayer = 1,
  kChannel = 2,
  kScale = 4,
  kQ = 5,
  kSubBase = 6,
  kActive = 12,
  kType = 13,
  kCornerA = 14,
  kCornerB = 15,
  kFalloff = 16,
  kFalloffTime = 17,
  kPreset = 18,
  kMin = 19,
  kMax = 20,
  kOutput = 21,
  kUseCompFps = 47,
  kKeyframesPerSecond = 48
};

void SetInitial(Host& host, EffectInstance& fx, int index, const json& value) {
  PF_ParamDef def;
  A_long layer_id = 0;
  const std::string problem = ParamFromJson(value, fx.params.at(size_t(index)), host.project(), &def, &layer_id);
  if (!problem.empty()) throw KeysError("parameter " + std::to_string(index) + ": " + problem);
  fx.params[size_t(index)].def.u = def.u;
  fx.params[size_t(index)].layerId = layer_id;
  RepointParamTexts(fx.params[size_t(index)]);
}

void SetRange(Host& host, EffectInstance& fx, int r, const RangeSpec* spec) {
  auto set = [&](int index, const json& v) { SetInitial(host, fx, index + r * kRangeStride, v); };
  set(kActive, spec ? 1 : 0);
  if (!spec) return;
  const Corners c = CornersFor(*spec, kWidth, kHeight);
  set(kType, spec->type);
  set(kCornerA, {c.xA, c.yA});
  set(kCornerB, {c.xB, c.yB});
  set(kFalloff, spec->falloff);
  set(kFalloffTime, spec->falloffTime);
  set(kPreset, spec->preset);
  set(kMin, spec->customMin);
  set(kMax, spec->customMax);
}

void SetParams(Host& host, EffectInstance& fx, const KeysOptions& o, const std::vector<RangeSpec>& ranges) {
  SetInitial(host, fx, kAudioLayer, "Audio");
  SetInitial(host, fx, kChannel, o.channel);
  SetInitial(host, fx, kScale, o.scale);
  SetInitial(host, fx, kQ, o.q);
  for (int g = 0; g < 4; ++g) SetInitial(host, fx, kSubBase + g, o.gains[g]);
  for (int r = 0; r < 3; ++r) SetRange(host, fx, r, r < int(ranges.size()) ? &ranges[size_t(r)] : nullptr);
  SetInitial(host, fx, kUseCompFps, o.keyframesPerSecond ? 0 : 1);
  if (o.keyframesPerSecond) SetInitial(host, fx, kKeyframesPerSecond, *o.keyframesPerSecond);
}

struct Interval {
  double minimum, maximum;
};

Interval IntervalOf(const RangeSpec& spec) {
  static const double kPresets[][2] = {{0, 100}, {0, 1}, {-1, 1}, {0, 360}, {-180, 180}};
  if (spec.preset >= 1 && spec.preset <= 5) return {kPresets[spec.preset - 1][0], kPresets[spec.preset - 1][1]};
  return {spec.customMin, spec.customMax};
}

Comp& BuildComp(Host& host, const KeysOptions& o, const AudioSource& audio) {
  auto comp = std::make_unique<Comp>();
  comp->id = "keys";
  comp->width = kWidth;
  comp->height = kHeight;
  comp->rate = o.fps;
  const int64_t frames = int64_t(std::ceil(audio.DurationSeconds() * o.fps.PerSecond()));
  // Times count units of 1/num s in 32 bits.
  const double longest = double(std::numeric_limits<A_long>::max()) / o.fps.num;
  if (double(frames) * o.fps.den > double(std::numeric_limits<A_long>::max()))
    throw KeysError(o.audio + ": the audio lasts " + std::to_string(audio.DurationSeconds()) +
                    " s, longer than a composition at this frame rate can hold (" + std::to_string(longest) + " s)");
  comp->duration = FrameToTime(std::max<int64_t>(frames, 1), o.fps);
  const double from = o.from.value_or(0.0);
  const double to = o.to.value_or(audio.DurationSeconds());
  if (from < 0 || to > audio.DurationSeconds() + 1e-9 || from >= to)
    throw KeysError("--from/--to: the work area must lie inside the audio (0 to " +
                    std::to_string(audio.DurationSeconds()) + " s) and end after it starts");
  comp->workAreaStart = SecondsToTime(from, A_u_long(o.fps.num));
  comp->workAreaDuration =
      A_Time{SecondsToTime(to, A_u_long(o.fps.num)).value - comp->workAreaStart.value, A_u_long(o.fps.num)};
  Comp& ref = *comp;
  host.project().comps.push_back(std::move(comp));
  return ref;
}

// Whether the plug-in declares the parameters this command sets: an audio
// layer first and the keyframe rate last.
bool IsAudioEffect(const LoadedPlugin& plugin) {
  const auto& params = plugin.params;
  return params.size() > size_t(kKeyframesPerSecond) && params[kAudioLayer].def.param_type == PF_Param_LAYER &&
         params[kKeyframesPerSecond].def.param_type == PF_Param_FIX_SLIDER;
}

std::shared_ptr<AudioSource> OpenAudio(const KeysOptions& o) {
  std::shared_ptr<AudioSource> audio;
  try {
    audio = AudioSource::Open(o.audio);
    // Opening decoded a compressed file whole and refused one short of what
    // its header declares. Reading the last frame at the effect's rate also
    // runs the pass that converts it to that rate, so that a failure there
    // is reported here, not turned into keyframes of silence.
    int16_t last[2];
    const int64_t frames = int64_t(std::floor(audio->DurationSeconds() * kAudioRate));
    audio->ReadStereo16(std::max<int64_t>(frames - 1, 0), 1, kAudioRate, last);
  } catch (const AudioError& e) {
    throw KeysError(e.what());
  }
  return audio;
}

// One press of Apply with `ranges` (one to three) set up on the layer.
KeysResult ApplyRanges(const KeysOptions& o, const std::shared_ptr<AudioSource>& audio,
                       const std::vector<RangeSpec>& ranges, const std::function<void(const std::string&)>& progress,
                       std::vector<std::string>* messages) {
  Host host;
  if (!audio->LengthNote().empty()) host.messages().Add(audio->LengthNote());
  host.project().info.onText = progress;
  Comp& comp = BuildComp(host, o, *audio);
  auto item = std::make_unique<Item>();
  item->id = "audio";
  item->kind = Item::Kind::Audio;
  item->path = o.audio;
  item->audio = audio;
  auto solid = std::make_unique<Item>();
  solid->id = "wavecrest";
  solid->width = kWidth;
  solid->height = kHeight;
  Layer* viz = host.project().AddLayer(comp, solid.get(), "Wavecrest", 0);
  host.project().AddLayer(comp, item.get(), "Audio", 1);
  host.project().items.push_back(std::move(item));
  host.project().items.push_back(std::move(solid));

  LoadedPlugin* plugin = nullptr;
  try {
    plugin = &host.LoadPlugin(o.plugin);
  } catch (const HostError& e) {
    throw KeysError(e.what());
  }
  if (!plugin->Usable()) throw KeysError(o.plugin + ": the plug-in did not set up");
  if (!IsAudioEffect(*plugin))
    throw KeysError(o.plugin +
                    ": not an audio effect of the kind svhost keys drives (its first parameter is not a "
                    "layer and it has too few parameters): give the Wavecrest library");
  EffectInstance& fx = host.AddEffect(*viz, *plugin);
  SetParams(host, fx, o, ranges);
  host.SetUpInstance(fx);
  PressCommandButton(host, fx, *FindCommandButton("sv Wavecrest", "apply"));

  KeysResult result;
  result.audio = o.audio;
  result.fps = o.fps;
  result.keyframesPerSecond = o.keyframesPerSecond;
  result.workStart = comp.workAreaStart;
  result.workEnd = A_Time{comp.workAreaStart.value + comp.workAreaDuration.value, comp.workAreaDuration.scale};
  result.width = kWidth;
  result.height = kHeight;
  // The keyframes move out of the project, which ends with this run.
  for (size_t r = 0; r < ranges.size(); ++r) {
    const Interval interval = IntervalOf(ranges[r]);
    result.ranges.push_back(RangeKeys{int(r) + 1,
                                      ranges[r],
                                      interval.minimum,
                                      interval.maximum,
                                      std::move(fx.params[size_t(kOutput + int(r) * kRangeStride)].keyframes),
                                      {}});
  }
  host.Shutdown();
  if (messages) {
    const auto list = host.messages().List();
    messages->insert(messages->end(), list.begin(), list.end());
  }
  return result;
}

// The range as the effect measures it, unmapped: its bands and type (a
// trigger compares the loudest band with its threshold, so it is measured as
// a peak), levels 0-1, no falloff, output 0..1. Its keyframes are the
// range's level at each step.
RangeSpec MeasuringSpec(const RangeSpec& spec) {
  RangeSpec m = spec;
  if (m.type == 3) m.type = 2;
  m.levelLo = 0.0;
  m.levelHi = 1.0;
  m.levelsAuto = false;
  m.falloff = 1;
  m.preset = 2;
  return m;
}

// The value at fraction `q` (0 to 1) of sorted `values`, by the nearest rank.
double Quantile(const std::vector<double>& sorted, double q) {
  if (sorted.empty()) return 0.0;
  const size_t rank = size_t(std::ceil(q * double(sorted.size())));
  return sorted[std::min(sorted.size() - 1, rank == 0 ? 0 : rank - 1)];
}

LevelStats StatsOf(const std::vector<Keyframe>& keys) {
  std::vector<double> values;
  values.reserve(keys.size());
  for (const auto& k : keys) values.push_back(k.value.empty() ? 0.0 : k.value[0]);
  std::sort(values.begin(), values.end());
  LevelStats stats;
  stats.count = values.size();
  if (values.empty()) return stats;
  stats.min = values.front();
  stats.max = values.back();
  stats.median = Quantile(values, 0.5);
  stats.p90 = Quantile(values, 0.9);
  stats.p99 = Quantile(values, 0.99);
  return stats;
}

// levels=auto: from the median to the 99th percentile, so that the usual
// level sits at the bottom of the output and the loudest moments at its top;
// a range whose level hardly moves gets a window of at least 0.01.
void ChooseLevels(RangeSpec& spec, const LevelStats& stats) {
  double lo = std::clamp(stats.median, 0.0, 1.0), hi = std::clamp(stats.p99, 0.0, 1.0);
  if (hi - lo < 0.01) {
    hi = std::min(1.0, lo + 0.01);
    lo = hi - 0.01;
  }
  // Levels as the text would give them, to four decimals.
  spec.levelLo = std::floor(lo * 10000.0) / 10000.0;
  spec.levelHi = std::ceil(hi * 10000.0) / 10000.0;
  if (spec.type == 3) spec.levelHi = spec.levelLo;
}

std::function<void(const std::string&)> Labelled(
    const std::function<void(const std::string&, const std::string&)>& progress, const std::string& work) {
  if (!progress) return nullptr;
  return [progress, work](const std::string& text) { progress(work, text); };
}

} // namespace

KeysResult RunKeys(const KeysOptions& o, const std::function<void(const std::string&, const std::string&)>& progress,
                   std::vector<std::string>* messages) {
  if (o.ranges.empty() || o.ranges.size() > 3) throw KeysError("--range: give one to three ranges");
  const std::shared_ptr<AudioSource> audio = OpenAudio(o);
  std::vector<RangeSpec> measuring;
  for (const auto& r : o.ranges) measuring.push_back(MeasuringSpec(r));
  std::vector<RangeSpec> ranges = o.ranges;
  KeysResult result;
  std::vector<LevelStats> stats;
  if (ranges.size() == 1 && !ranges[0].levelsAuto) {
    // One range and its measurement fit in one run: the effect's three
    // ranges are measured independently of each other.
    KeysResult both = ApplyRanges(o, audio, {ranges[0], measuring[0]}, Labelled(progress, "keys"), messages);
    stats.push_back(StatsOf(both.ranges[1].keys));
    both.ranges.pop_back();
    result = std::move(both);
  } else {
    const KeysResult measured =
        ApplyRanges(o, audio, measuring, Labelled(progress, "keys (measuring levels)"), messages);
    for (const auto& rk : measured.ranges) stats.push_back(StatsOf(rk.keys));
    for (size_t r = 0; r < ranges.size(); ++r)
      if (ranges[r].levelsAuto) ChooseLevels(ranges[r], stats[r]);
    result = ApplyRanges(o, audio, ranges, Labelled(progress, "keys"), messages);
  }
  for (size_t r = 0; r < result.ranges.size(); ++r) result.ranges[r].level = stats[r];
  if (o.shift != 0.0) ShiftKeyframes(result, o.shift);
  return result;
}

} // namespace svhost
