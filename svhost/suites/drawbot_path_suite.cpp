// "DRAWBOT Path Suite" 1: the plug-in builds a path of the current draw event.
#include "drawbot/drawbot_calls.h"
#include "suites.h"
#include "host/host_call.h"

namespace svhost {

namespace {

using nlohmann::json;

constexpr const char* kSuite = kDRAWBOT_PathSuite;
constexpr CallSite kSite = SuiteSite(kSuite, 1);

// Runs `build` on the path when the reference is a live path of the draw
// event; traces the call either way.
template <typename Build>
PF_Err OnPath(const char* fn, DRAWBOT_PathRef ref, json args, Build build) noexcept {
  return Serve(kSite, fn, [&](HostCall& call) -> PF_Err {
    DrawingSession* session = ActiveDrawing();
    // Find accepts the reference only if it names an object of kind Path in the active session's
    // table, so a pen or brush reference passed as a path fails here.
    DrawbotObject* object = session ? session->Objects().Find(ref, DrawbotKind::Path) : nullptr;
    // build runs only when the path was found, because && short-circuits; a false return from
    // build (a null point or rect, a negative radius) becomes BAD_CALLBACK_PARAM with the path
    // left unchanged.
    PF_Err err = object && build(object->path) ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
    // The path reference is added after the caller's own arguments, so every trace carries it
    // whether the call succeeded or not.
    args["path"] = RefJson(ref);
    return call.Done(err, args);
  });
}

PF_Err SV_CALLCONV MoveTo(DRAWBOT_PathRef path, float x, float y) noexcept {
  // The comma expression records the move and yields true, so the only way this call fails is an
  // unknown path.
  return OnPath("MoveTo", path, {{"x", x}, {"y", y}}, [&](DrawbotPath& p) { return p.MoveTo(x, y), true; });
}

PF_Err SV_CALLCONV LineTo(DRAWBOT_PathRef path, float x, float y) noexcept {
  return OnPath("LineTo", path, {{"x", x}, {"y", y}}, [&](DrawbotPath& p) { return p.LineTo(x, y), true; });
}

PF_Err SV_CALLCONV BezierTo(DRAWBOT_PathRef path, const DRAWBOT_PointF32* p1, const DRAWBOT_PointF32* p2,
                            const DRAWBOT_PointF32* p3) noexcept {
  return OnPath("BezierTo", path, {{"pt1", PointJson(p1)}, {"pt2", PointJson(p2)}, {"pt3", PointJson(p3)}},
                [&](DrawbotPath& p) {
                  // All three points are required; if any is null, nothing is added and the call
                  // fails, though the trace still shows the pointers given.
                  if (!p1 || !p2 || !p3) return false;
                  p.CurveTo(p1->x, p1->y, p2->x, p2->y, p3->x, p3->y);
                  return true;
                });
}

PF_Err SV_CALLCONV AddRect(DRAWBOT_PathRef path, const DRAWBOT_RectF32* rect) noexcept {
  return OnPath("AddRect", path, {{"rect", RectJson(rect)}}, [&](DrawbotPath& p) {
    if (!rect) return false;
    // The rectangle is passed as its left and top corner plus width and height, not as two
    // corners.
    p.Rect(rect->left, rect->top, rect->width, rect->height);
    return true;
  });
}

PF_Err SV_CALLCONV AddArc(DRAWBOT_PathRef path, const DRAWBOT_PointF32* center, float radius, float start,
                          float sweep) noexcept {
  return OnPath("AddArc", path, {{"center", PointJson(center)}, {"radius", radius}, {"start", start}, {"sweep", sweep}},
                [&](DrawbotPath& p) {
                  // A zero radius is accepted and only a negative one is refused; start and sweep
                  // are passed on without any range check.
                  if (!center || radius < 0) return false;
                  p.Arc(center->x, center->y, radius, start, sweep);
                  return true;
                });
}

PF_Err SV_CALLCONV Close(DRAWBOT_PathRef path) noexcept {
  return OnPath("Close", path, json::object(), [](DrawbotPath& p) { return p.Close(), true; });
}

const DRAWBOT_PathSuite1 kTable = {MoveTo, LineTo, BezierTo, AddRect, AddArc, Close};

} // namespace

void RegisterDrawbotPathSuite(SuiteRegistry& registry) { registry.Add(kSuite, kDRAWBOT_PathSuite_Version1, &kTable); }

} // namespace svhost
