/*
 * Sets up one draw event. The objects table and canvas are built from the control's frame, then
 * the host-owned drawing, supplier and surface objects are registered, taking three consecutive
 * numbers from the shared counter. Leftovers is read at the end of the event and reports
 * unreleased objects and unpopped surface states as warning texts.
 */
#include "drawing_session.h"

namespace svhost {

namespace {

DrawbotObject HostObject(DrawbotKind kind) {
  DrawbotObject object;
  object.kind = kind;
  return object;
}

} // namespace

// objects_ is declared before the reference fields, so it exists when their Add calls run in the
// initializer list.
DrawingSession::DrawingSession(uintptr_t* nextNumber, PF_ContextH context, const PF_Rect& frame,
                               const DRAWBOT_ColorRGBA& background)
    : context_(context),
      objects_(nextNumber),
      canvas_(frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top, background),
      drawRef_(objects_.Add(HostObject(DrawbotKind::Draw))),
      supplierRef_(objects_.Add(HostObject(DrawbotKind::Supplier))),
      surfaceRef_(objects_.Add(HostObject(DrawbotKind::Surface))) {}

std::vector<std::string> DrawingSession::Leftovers() const {
  std::vector<std::string> problems;
  const std::string unreleased = objects_.Unreleased();
  if (!unreleased.empty()) problems.push_back("Drawbot objects never released: " + unreleased);
  // A depth of 2 gives "pushed and not popped 2 time(s)".
  if (canvas_.Depth() > 0)
    problems.push_back("Drawbot surface state pushed and not popped " + std::to_string(canvas_.Depth()) + " time(s)");
  return problems;
}

} // namespace svhost
