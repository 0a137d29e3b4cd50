// "preview": draws the composition at a list of times and writes each
// picture as a PNG (see preview/preview_draw.h for what is drawn).
//
//   {"do": "preview", "times": [0, 1, "45f"], "png": "comp_%d.png",
//    "view": "camera" | "top", "guides": true, "comp": "main"}
//
// "view" defaults to "camera", "guides" to false, "comp" to the first
// composition. "png" is relative to the output folder; its %d is the time's
// position in the list.
#include <filesystem>

#include "actions.h"
#include "expr/engine.h"
#include "host/host.h"
#include "json_check.h"
#include "preview/preview_draw.h"
#include "render/image_name_pattern.h"

namespace svhost {

namespace {

struct PreviewJob {
  Comp* comp;
  std::vector<A_Time> times;
  ImageNamePattern pattern;
  PreviewOptions options;
};

Comp& PreviewComp(const ActionSource& src) {
  auto& comps = src.host.project().comps;
  if (!src.spec.contains("comp")) {
    if (comps.empty()) throw ScenarioError(src.path, "the project has no composition to preview");
    return *comps.front();
  }
  const std::string path = KeyPath(src.path, "comp");
  const std::string id = ReadString(src.spec["comp"], path);
  for (auto& c : comps)
    if (c->id == id) return *c;
  throw ScenarioError(path, "no composition has this id", id);
}

PreviewView ReadView(const ActionSource& src) {
  if (!src.spec.contains("view")) return PreviewView::Camera;
  const std::string path = KeyPath(src.path, "view");
  const std::string v = ReadString(src.spec["view"], path);
  if (v == "camera") return PreviewView::Camera;
  if (v == "top") return PreviewView::Top;
  throw ScenarioError(path, "a view is \"camera\" or \"top\"", v);
}

} // namespace

ActionRun ParsePreviewAction(const ActionSource& src) {
  CheckKeys(src.spec, src.path, {"do", "times", "png", "view", "guides", "comp"}, {"times", "png"});
  Comp& comp = PreviewComp(src);
  const std::string png_path = KeyPath(src.path, "png");
  const std::string png = ReadString(src.spec["png"], png_path);
  std::string problem;
  std::optional<ImageNamePattern> pattern = ImageNamePattern::Parse(png, &problem);
  if (!pattern) throw ScenarioError(png_path, problem, png);
  PreviewOptions options;
  options.view = ReadView(src);
  if (src.spec.contains("guides")) options.guides = ReadBool(src.spec["guides"], KeyPath(src.path, "guides"));
  auto job = std::make_shared<PreviewJob>(
      PreviewJob{&comp, ReadActionTimes(src.spec["times"], KeyPath(src.path, "times"), comp.rate), *pattern, options});
  return [job](ActionContext& ctx) {
    ctx.host.expressions().ForgetValues(); // earlier actions may have changed the project
    for (size_t i = 0; i < job->times.size(); ++i) {
      const std::filesystem::path file = std::filesystem::path(ctx.outDir) / job->pattern.Name(static_cast<long long>(i));
      std::filesystem::create_directories(file.parent_path());
      WritePreview(ctx.host, *job->comp, job->times[i], job->options, file.string());
    }
  };
}

} // namespace svhost
