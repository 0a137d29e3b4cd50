/*
 * Maps each effect's named command-row buttons to points in the control frame and clicks them
 * through ClickControl. FindCommandButton and CommandButtonNames search the fixed table by match
 * name, and CommandButtonPoint turns an entry into a point in window coordinates.
 */
#include "keys/command_row.h"

#include "host/host.h"
#include "ui/control_events.h"

namespace svhost {

namespace {

const CommandButton kButtons[] = {
    {"sv Wavecrest", "apply", false, 25, 7},
    {"sv Ripplefold", "repeat", true, 0, 7},
    {"sv Ripplefold", "clean", true, 52, 7},
};

} // namespace

const CommandButton* FindCommandButton(const std::string& match_name, const std::string& name) {
  for (const auto& button : kButtons)
    if (match_name == button.effect && name == button.name) return &button;
  return nullptr;
}

std::string CommandButtonNames(const std::string& match_name) {
  std::string names;
  for (const auto& button : kButtons)
    if (match_name == button.effect) names += std::string(names.empty() ? "" : ", ") + "\"" + button.name + "\"";
  return names;
}

PF_Point CommandButtonPoint(const CommandButton& button, const PanelFrame& frame) {
  // Buttons not counted from the middle use half the width without adding left. Example: frame
  // (100, 0, 400, 15) gives 150, not 250.
  const A_long from = button.fromMiddle ? (frame.left + frame.right) / 2 : (frame.right - frame.left) / 2;
  return PF_Point{from + button.dx, frame.top + button.dy};
}

void PressCommandButton(Host& host, EffectInstance& fx, const CommandButton& button) {
  // The point is taken from the project's current panel frame.
  ClickControl(host, fx, CommandButtonPoint(button, host.project().panel));
}

} // namespace svhost
