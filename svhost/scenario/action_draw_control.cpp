// "drawControl": the host draws an effect's custom control and the action
// writes its pixels as a PNG file, each pixel a zoom x zoom square. The file
// name is relative to the output folder and cannot leave it.
#include <filesystem>

#include "host/host.h"
#include "json_check.h"
#include "mouse_action.h"
#include "render/image_name_pattern.h"
#include "render/pixel_limit.h"
#include "render/png_file.h"
#include "output/output_file.h"
#include "ui/control_events.h"

namespace svhost {

ActionRun ParseDrawControlAction(const ActionSource& src) {
  CheckKeys(src.spec, src.path, {"do", "layer", "effect", "png", "zoom", "time"}, {"layer", "png"});
  EffectInstance* fx = &ControlEffect(src);
  const A_Time time = ActionTime(src, *fx);
  const Member png = RequireMember(src.spec, src.path, "png");
  const std::string name = ReadString(*png, png.path);
  const std::string problem = OutputFileProblem(name);
  if (!problem.empty()) throw ScenarioError(png.path, problem, name);
  PlanOutput(src, name);
  int zoom = 1;
  ReadOptional(src.spec, src.path, "zoom", 1, 64, &zoom);
  const PanelFrame& panel = src.host.project().panel;
  const std::string too_large =
      ImageSizeProblem(int64_t(panel.right - panel.left) * zoom, int64_t(panel.bottom - panel.top) * zoom);
  if (!too_large.empty())
    throw ScenarioError(src.path, "the panel's control frame times the zoom is too large: " + too_large);
  return [fx, name, zoom, time](ActionContext& ctx) {
    ctx.host.SetCurrentTime(time);
    std::unique_ptr<DrawingSession> drawn = DrawControl(ctx.host, *fx);
    if (drawn->Canvas().Width() == 0 || drawn->Canvas().Height() == 0)
      throw std::runtime_error("drawControl: the control's frame in the panel is empty");
    const std::filesystem::path file = std::filesystem::path(ctx.outDir) / name;
    ctx.CheckImage(file.string());
    std::filesystem::create_directories(file.parent_path());
    WriteOutputFile(file.string(), EncodePng(drawn->Canvas().ToRgba(zoom)));
    ctx.Wrote(file.string());
  };
}

} // namespace svhost
