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
};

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
ActionRun ParseDrawControlAction(const ActionSource& src);
ActionRun ParseSampleAction(const ActionSource& src);
ActionRun ParsePreviewAction(const ActionSource& src);
ActionRun ParseVideoAction(const ActionSource& src);

// The composition an action names with "comp" (the first when it names none).
Comp& ActionComp(const ActionSource& src);
// "view" ("camera" or "top", default camera) and "guides" (default off) of
// an action that draws the composition.
PreviewOptions ReadPreviewOptions(const ActionSource& src);

// A list of composition times (seconds snapped to the nearest frame, or
// "12f"), at least one.
std::vector<A_Time> ReadActionTimes(const nlohmann::json& list, const std::string& path, const FrameRate& rate);
ActionRun ParseSelectAction(const ActionSource& src);
ActionRun ParseActivateAction(const ActionSource& src);
ActionRun ParseSetFlagAction(const ActionSource& src);

} // namespace svhost
