// The actions a scenario can perform. Each kind parses and validates its
// object up front and returns the step to run later.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "preview/preview_draw.h"
#include "project/model.h"
#include "scenario.h"

namespace svhost {

struct ActionSource {
  const nlohmann::json& spec; // the action's object
  std::string path;           // "actions[3]"
  Host& host;
  std::string scenarioDir;
  // The image files the run will write, relative to the output folder: each
  // action that writes images adds their names while it is parsed.
  std::vector<std::string>* outputs = nullptr;
};

// Adds `name` to the files the run will write.
void PlanOutput(const ActionSource& src, const std::string& name);

using ActionParser = ActionRun (*)(const ActionSource& src);

struct ActionKind {
  const char* name;
  ActionParser parse;
};

// Every action kind, by the name scenarios give in "do".
const std::vector<ActionKind>& ActionKinds();

// The effect instance an action names with "layer" and "effect".
EffectInstance& ActionEffect(const ActionSource& src);
Layer& ActionLayer(const ActionSource& src);

ActionRun ParseSetAction(const ActionSource& src);
ActionRun ParseReloadAction(const ActionSource& src);
ActionRun ParseRenderAction(const ActionSource& src);
ActionRun ParseIdleAction(const ActionSource& src);
ActionRun ParsePressAction(const ActionSource& src);
ActionRun ParseDragAction(const ActionSource& src);
ActionRun ParseReleaseAction(const ActionSource& src);
ActionRun ParseClickAction(const ActionSource& src);
ActionRun ParseApplyAction(const ActionSource& src);
ActionRun ParseButtonAction(const ActionSource& src);
ActionRun ParseDrawControlAction(const ActionSource& src);
ActionRun ParseSampleAction(const ActionSource& src);
ActionRun ParsePreviewAction(const ActionSource& src);
ActionRun ParseVideoAction(const ActionSource& src);

// The composition an action names with "comp" (the first when it names none).
Comp& ActionComp(const ActionSource& src);
// "view" ("camera" or "top", default camera), "guides" (default off) and
// "stamp" (the frame's number and time in a corner; default `stamp`) of an
// action that draws the composition.
PreviewOptions ReadPreviewOptions(const ActionSource& src, bool stamp);

// A list of composition times (seconds snapped to the nearest frame, or
// "12f"), at least one.
std::vector<A_Time> ReadActionTimes(const nlohmann::json& list, const std::string& path, const FrameRate& rate);
ActionRun ParseSelectAction(const ActionSource& src);
ActionRun ParseActivateAction(const ActionSource& src);
ActionRun ParseSetFlagAction(const ActionSource& src);

} // namespace svhost
