// "drawControl": the host draws an effect's custom control and the action
// writes its pixels as a PNG file, each pixel a zoom x zoom square.
#include "host/host.h"
#include "json_check.h"
#include "mouse_action.h"
#include "output_file.h"
#include "ui/control_events.h"

namespace svhost {

ActionRun ParseDrawControlAction(const ActionSource& src) {
  CheckKeys(src.spec, src.path, {"do", "layer", "effect", "png", "zoom"}, {"layer", "png"});
  EffectInstance* fx = &ControlEffect(src);
  const std::string png_path = KeyPath(src.path, "png");
  const std::string name = ReadString(src.spec["png"], png_path);
  std::string problem;
  if (!IsOutputFileName(name, &problem)) throw ScenarioError(png_path, problem, name);
  const int zoom = src.spec.contains("zoom") ? int(ReadInteger(src.spec["zoom"], KeyPath(src.path, "zoom"), 1, 64)) : 1;
  return [fx, name, zoom](ActionContext& ctx) {
    std::unique_ptr<DrawingSession> drawn = DrawControl(ctx.host, *fx);
    if (drawn->Canvas().Width() == 0 || drawn->Canvas().Height() == 0)
      throw std::runtime_error("drawControl: the control's frame in the panel is empty");
    WriteOutputFile(ctx.outDir, name, drawn->Canvas().EncodePng(zoom));
  };
}

} // namespace svhost
