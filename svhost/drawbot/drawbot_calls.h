// What the Drawbot suite functions share: the draw event they serve, their
// warnings, and the JSON forms of their arguments.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "drawbot_suites.h"
#include "drawing_session.h"

namespace svhost {

class Host;

// The draw event being handled by the current host, or null.
DrawingSession* ActiveDrawing();

// Adds a host warning about a Drawbot call, naming the plug-in and command.
void WarnDrawbot(const std::string& text);

nlohmann::json RefJson(const void* ref); // the object's number, or null
nlohmann::json ColorJson(const DRAWBOT_ColorRGBA* color);
nlohmann::json PointJson(const DRAWBOT_PointF32* point);
nlohmann::json RectJson(const DRAWBOT_RectF32* rect);

} // namespace svhost
