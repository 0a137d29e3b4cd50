// resources: after every command nothing is left that the command should
// have given back. The host itself warns about unbalanced suites, handles
// left locked, audio left checked out, host objects and drawing objects not
// released (the session fails at the first warning); this check adds what
// only shows between commands: worlds the plug-in allocated and never
// disposed, handles a render left behind, memory a render allocates and
// keeps (the heap grows at every render of the same frame), and, at the
// end, any handle at all.
#include <algorithm>
#include <cstdio>
#include <limits>

#include "check.h"
#include "heap_usage.h"
#include "random_params.h"
#include "ui/control_events.h"
#include "validation_session.h"

namespace svhost {

namespace {

void ExpectNoWorldLeft(ValidationSession& session, const std::string& after) {
  const size_t left = session.host().worlds().LiveCount();
  if (left != 0) Fail("after " + after + ": " + std::to_string(left) + " world(s) allocated and never disposed");
}

// "1052672 bytes (1.0 MiB)".
std::string Bytes(uint64_t bytes) {
  char size[32];
  if (bytes >= (uint64_t(1) << 20))
    std::snprintf(size, sizeof size, " (%.1f MiB)", double(bytes) / double(uint64_t(1) << 20));
  else if (bytes >= 1024)
    std::snprintf(size, sizeof size, " (%.1f KiB)", double(bytes) / 1024.0);
  else
    size[0] = 0;
  return std::to_string(bytes) + " bytes" + size;
}

// Renders one frame again and again: the same work each time, so memory a
// render allocates and frees, or a cache that fills once, leaves the heap as
// it was, and a heap that grows at every render is memory the effect keeps.
// The first renders let caches fill; growth below kLeastGrowth a render is
// the allocator's own noise.
void ExpectHeapSteady(ValidationSession& session, EffectInstance& fx, int64_t frame) {
  constexpr int kWarmUp = 2, kMeasured = 5;
  constexpr uint64_t kLeastGrowth = 1024;
  for (int i = 0; i < kWarmUp; ++i) session.Render(fx, frame);
  uint64_t before = HeapBytesInUse();
  uint64_t grown = 0, least = std::numeric_limits<uint64_t>::max();
  for (int i = 0; i < kMeasured; ++i) {
    NoteStep("a render of frame " + std::to_string(frame) + " again, counting the heap");
    session.Render(fx, frame);
    const uint64_t after = HeapBytesInUse();
    if (after <= before) return;
    least = std::min(least, after - before);
    grown += after - before;
    before = after;
  }
  if (least < kLeastGrowth) return;
  Fail("the heap grew at each of " + std::to_string(kMeasured) + " renders of frame " + std::to_string(frame) +
       ", by " + Bytes(grown / kMeasured) + " a render on average: memory the effect allocates at a render and keeps");
}

} // namespace

std::string ResourcesCheck(const CheckInput& input) {
  ValidationSession session(input);
  Item& source = session.AddSource(Item::Kind::Pattern, ValidationSession::kCompWidth, ValidationSession::kCompHeight);
  EffectInstance& fx = session.AddEffectLayer(source, "Validated");
  ExpectNoWorldLeft(session, "the set-up");
  HandleTable& handles = session.host().handles();
  const int rounds = CasesFor(input.strictness, 4);
  const int64_t last_frame = 30 * ValidationSession::kCompSeconds - 1;
  for (int round = 0; round < rounds; ++round) {
    SetRandomParam(session, fx);
    ExpectNoWorldLeft(session, "a parameter change");
    const size_t before = handles.LiveCount();
    const int64_t frame = session.Uniform(0, last_frame);
    session.Render(fx, frame, PreviewResolution{A_long(session.Uniform(1, 3)), A_long(session.Uniform(1, 3))});
    ExpectNoWorldLeft(session, "a render");
    if (handles.LiveCount() > before)
      Fail("the render of frame " + std::to_string(frame) + " left " + std::to_string(handles.LiveCount() - before) +
           " handle(s) allocated");
    if (fx.plugin->customUI) {
      NoteStep("a draw event of the custom control");
      DrawControl(session.host(), fx);
      session.ExpectClean("a draw event of the custom control");
      ExpectNoWorldLeft(session, "a draw event");
    }
  }
  ExpectHeapSteady(session, fx, session.Uniform(0, last_frame));
  NoteStep("a reload");
  session.host().Reload();
  session.ExpectClean("a reload");
  ExpectNoWorldLeft(session, "a reload");
  session.Finish();
  ExpectNoWorldLeft(session, "the set-down");
  if (handles.LiveCount() != 0)
    Fail("after every set-down " + std::to_string(handles.LiveCount()) + " handle(s) are still allocated");
  return std::to_string(rounds) + " rounds of parameter changes, renders" +
         std::string(fx.plugin->customUI ? " and draw events" : "") +
         ", the heap steady over renders of one frame, then reload and set-down: nothing left";
}

} // namespace svhost
