/*
 * Helpers the Drawbot suite functions share: finding the current host's draw event, prefixing
 * warnings with the plug-in and command being run, and turning references, colours, points and
 * rectangles into JSON, with null for a missing argument.
 */
#include "drawbot_calls.h"

#include "host/host.h"

namespace svhost {

using nlohmann::json;

DrawingSession* ActiveDrawing() {
  Host* host = CurrentHost();
  return host ? host->ui().drawing : nullptr;
}

void WarnDrawbot(const std::string& text) {
  Host& host = *CurrentHost();
  const CommandContext* ctx = host.Current();
  host.Warn(ctx ? ctx->plugin->MatchName() + " (" + ctx->cmdName + "): " + text : text);
}

// The pointer's value itself is written, which for DrawbotObjects references is the object's
// number.
json RefJson(const void* ref) { return ref ? json(reinterpret_cast<uintptr_t>(ref)) : json(nullptr); }

json ColorJson(const DRAWBOT_ColorRGBA* c) {
  return c ? json::array({c->red, c->green, c->blue, c->alpha}) : json(nullptr);
}

json PointJson(const DRAWBOT_PointF32* p) { return p ? json::array({p->x, p->y}) : json(nullptr); }

json RectJson(const DRAWBOT_RectF32* r) {
  return r ? json::array({r->left, r->top, r->width, r->height}) : json(nullptr);
}

} // namespace svhost
