// "render": renders an effect of a layer at a list of times and writes each
// frame as a PNG. "effect" is the effect's index in the layer's list (0, the
// first, when left out); a layer without effects gives its plain picture
// when no effect is named.
//
// Times are seconds (snapped to the nearest frame) or frames ("12f"), in the
// layer's composition; they are rendered in the order given, so a frame that
// directly follows the one before continues whatever the effect carries from
// frame to frame. The composition's current time stays at the last one.
//
// "png" names the files: its %d is the time's position in the list, from 0
// (or %f the time's frame number), and the name is relative to the output
// folder. "downsample": [x, y] renders at the host's reduced preview
// resolution (see ReducedLength).
//
// A frame whose render returns an error is not written (a file left from an
// earlier run under its name is removed) and the action carries on with the
// next time; the error and the missing file are in the messages.
#include <filesystem>

#include "actions.h"
#include "host/host.h"
#include "json_check.h"
#include "render/effect_frame.h"
#include "render/image_name_pattern.h"
#include "render/pixel_limit.h"
#include "render/png_file.h"
#include "render/test_pattern.h"

namespace svhost {

namespace {

namespace fs = std::filesystem;

struct RenderJob {
  Layer* layer;
  EffectInstance* effect; // null: the layer's plain picture
  std::vector<A_Time> times;
  ImageNamePattern pattern;
  PreviewResolution resolution;

  // The file of the time at position `i`.
  std::string FileName(size_t i) const { return pattern.NameOf(i, SourceFrameAt(times[i], layer->comp->rate)); }
};

std::vector<A_Time> ReadRenderTimes(const ActionSource& src, const FrameRate& rate) {
  const Member times = RequireMember(src.spec, src.path, "times");
  return ReadActionTimes(*times, times.path, rate);
}

PreviewResolution ReadResolution(const ActionSource& src) {
  PreviewResolution res;
  const Member downsample = FindMember(src.spec, src.path, "downsample");
  if (!downsample) return res;
  const std::string& path = downsample.path;
  const nlohmann::json& v = *downsample;
  if (!v.is_array() || v.size() != 2) throw ScenarioError(path, "downsample is [x, y], whole numbers from 1", v);
  res.x = A_long(ReadInteger(v[0], IndexPath(path, 0), 1, 10000));
  res.y = A_long(ReadInteger(v[1], IndexPath(path, 1), 1, 10000));
  return res;
}

// A name without %d is taken for a single time.
ImageNamePattern ReadPattern(const ActionSource& src, size_t times) {
  const Member png = RequireMember(src.spec, src.path, "png");
  const std::string text = ReadString(*png, png.path);
  std::string problem;
  std::optional<ImageNamePattern> pattern = ImageNamePattern::Parse(text, &problem, times == 1);
  if (!pattern) throw ScenarioError(png.path, problem, text);
  return *pattern;
}

void RenderOne(ActionContext& ctx, const RenderJob& job, size_t index) {
  const std::string name = job.FileName(index);
  const fs::path file = fs::path(ctx.outDir) / name;
  ctx.CheckImage(file.string());
  const A_Time& time = job.times[index];
  const Comp& comp = *job.layer->comp;
  if (time.value < 0 || time.value >= comp.duration.value)
    ctx.host.Warn(name + ": the render time " + NumberText(TimeToSeconds(time)) +
                  " s lies outside the composition (0 to " + NumberText(TimeToSeconds(comp.duration)) + " s)");
  ctx.host.SetCurrentTime(time);
  std::optional<HostWorld> frame = job.effect ? RenderEffectFrame(ctx.host, *job.effect, job.resolution)
                                              : RenderPlainFrame(ctx.host, *job.layer, job.resolution);
  if (!frame) {
    std::error_code ignored;
    fs::remove(file, ignored);
    ctx.host.Warn(name + ": not written, the render returned an error");
    return;
  }
  fs::create_directories(file.parent_path());
  WritePng(frame->world(), file.string());
  ctx.Wrote(file.string());
}

} // namespace

ActionRun ParseRenderAction(const ActionSource& src) {
  CheckKeys(src.spec, src.path, {"do", "layer", "effect", "times", "png", "downsample"}, {"layer", "times", "png"});
  Layer& layer = ActionLayer(src);
  const bool plain = layer.effects.empty() && !FindMember(src.spec, src.path, "effect");
  EffectInstance* effect = plain ? nullptr : &ActionEffect(src);
  if (!layer.source || !HasPicture(*layer.source))
    throw ScenarioError(KeyPath(src.path, "layer"), "the layer's source has no picture to render", layer.DisplayName());
  A_long width = 0, height = 0;
  SourceSize(*layer.source, &width, &height);
  std::string too_large = ImageSizeProblem(width, height);
  if (too_large.empty()) too_large = ImageSizeProblem(layer.comp->width, layer.comp->height);
  if (!too_large.empty()) throw ScenarioError(KeyPath(src.path, "layer"), too_large, layer.DisplayName());
  std::vector<A_Time> times = ReadRenderTimes(src, layer.comp->rate);
  const ImageNamePattern pattern = ReadPattern(src, times.size());
  auto job = std::make_shared<RenderJob>(RenderJob{&layer, effect, std::move(times), pattern, ReadResolution(src)});
  for (size_t i = 0; i < job->times.size(); ++i) PlanOutput(src, job->FileName(i));
  return [job](ActionContext& ctx) {
    for (size_t i = 0; i < job->times.size(); ++i) RenderOne(ctx, *job, i);
  };
}

} // namespace svhost
