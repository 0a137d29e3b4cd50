// "preview": draws the composition at a list of times and writes each
// picture as a PNG (see preview/preview_draw.h for what is drawn).
//
//   {"do": "preview", "times": [0, 1, "45f"], "png": "comp_%d.png",
//    "view": "camera" | "top", "guides": true, "stamp": true, "comp": "main"}
//
// "view" defaults to "camera", "guides" to false, "stamp" (the frame number
// and time in the corner) to true, "comp" to the first composition. "png" is
// relative to the output folder; its %d is the time's position in the list,
// %f its frame number.
#include <filesystem>

#include "actions.h"
#include "expr/engine.h"
#include "host/host.h"
#include "json_check.h"
#include "preview/preview_draw.h"
#include "render/image_name_pattern.h"
#include "render/test_pattern.h"
#include "render/layer_image.h"
#include "render/pixel_limit.h"
#include "report/project_json.h"

namespace svhost {

namespace {

struct PreviewJob {
  Comp* comp;
  std::vector<A_Time> times;
  ImageNamePattern pattern;
  PreviewOptions options;

  // The file of the time at position `i`.
  std::string FileName(size_t i) const { return pattern.NameOf(i, SourceFrameAt(times[i], comp->rate)); }
};

// Refuses a preview larger than svhost draws before anything is drawn: the
// composition's picture, and the picture of every layer it shows (a layer's
// source, or its effect's output, is drawn whole before it is placed).
std::string PreviewSizeProblem(const Comp& comp) {
  std::string problem = ImageSizeProblem(comp.width, comp.height);
  for (size_t i = 0; problem.empty() && i < comp.layers.size(); ++i) {
    const Layer& layer = *comp.layers[i];
    if (!layer.source || !HasPicture(*layer.source)) continue;
    A_long width = 0, height = 0;
    SourceSize(*layer.source, &width, &height);
    if (const std::string too_large = ImageSizeProblem(width, height); !too_large.empty())
      problem = "layer \"" + ShownNameUtf8(layer) + "\": " + too_large;
  }
  return problem;
}

PreviewView ReadView(const ActionSource& src) {
  const Member view = FindMember(src.spec, src.path, "view");
  if (!view) return PreviewView::Camera;
  const std::string v = ReadString(*view, view.path);
  if (v == "camera") return PreviewView::Camera;
  if (v == "top") return PreviewView::Top;
  throw ScenarioError(view.path, "a view is \"camera\" or \"top\"", v);
}

} // namespace

Comp& ActionComp(const ActionSource& src) {
  auto& comps = src.host.project().comps;
  const Member comp = FindMember(src.spec, src.path, "comp");
  if (!comp) {
    if (comps.empty()) throw ScenarioError(src.path, "the project has no composition to draw");
    return *comps.front();
  }
  const std::string id = ReadString(*comp, comp.path);
  for (auto& c : comps)
    if (c->id == id) return *c;
  throw ScenarioError(comp.path, "no composition has this id", id);
}

PreviewOptions ReadPreviewOptions(const ActionSource& src, bool stamp) {
  PreviewOptions options;
  options.view = ReadView(src);
  options.stamp = stamp;
  ReadOptional(src.spec, src.path, "guides", &options.guides);
  ReadOptional(src.spec, src.path, "stamp", &options.stamp);
  return options;
}

ActionRun ParsePreviewAction(const ActionSource& src) {
  CheckKeys(src.spec, src.path, {"do", "times", "png", "view", "guides", "stamp", "comp"}, {"times", "png"});
  Comp& comp = ActionComp(src);
  if (const std::string problem = PreviewSizeProblem(comp); !problem.empty()) throw ScenarioError(src.path, problem);
  const Member times = RequireMember(src.spec, src.path, "times");
  std::vector<A_Time> at = ReadActionTimes(*times, times.path, comp.rate);
  const Member png = RequireMember(src.spec, src.path, "png");
  const std::string png_text = ReadString(*png, png.path);
  std::string problem;
  // A name without %d is taken for a single time.
  std::optional<ImageNamePattern> pattern = ImageNamePattern::Parse(png_text, &problem, at.size() == 1);
  if (!pattern) throw ScenarioError(png.path, problem, png_text);
  const PreviewOptions options = ReadPreviewOptions(src, true);
  auto job = std::make_shared<PreviewJob>(PreviewJob{&comp, std::move(at), *pattern, options});
  for (size_t i = 0; i < job->times.size(); ++i) PlanOutput(src, job->FileName(i));
  return [job](ActionContext& ctx) {
    ctx.host.expressions().ForgetValues(); // earlier actions may have changed the project
    // Effects may have added layers since the scenario was read.
    if (const std::string problem = PreviewSizeProblem(*job->comp); !problem.empty()) throw std::runtime_error(problem);
    for (size_t i = 0; i < job->times.size(); ++i) {
      const std::filesystem::path file = std::filesystem::path(ctx.outDir) / job->FileName(i);
      ctx.CheckImage(file.string());
      std::filesystem::create_directories(file.parent_path());
      WritePreview(ctx.host, *job->comp, job->times[i], job->options, file.string());
      ctx.Wrote(file.string());
    }
  };
}

} // namespace svhost
