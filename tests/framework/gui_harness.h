// The drawing surface in-process over svhost's own Drawbot: the records of
// one custom-UI event of the effect panel, the host object built on them, and
// (for a draw event) the drawing session the host's suites serve. Every call
// into the host is traced to a file that the tests read back.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "drawbot/drawing_session.h"
#include "host/host.h"
#include "plugin_gui_ae_impl.h"
#include "plugin_host_ae_impl.h"
#include "test_paths.h"
#include "trace_file.h"

namespace svtest {

struct GuiHarness {
  explicit GuiHarness(PF_Rect frame = PF_Rect{0, 0, 300, 15}, A_long applId = PF_FourCC("FXTC"),
                      PF_SpecVersion version = {13, 28})
      : tracePath(ScratchDir() + "/trace.jsonl"), host(svhost::HostOptions{applId, version, tracePath}) {
    in.pica_basicP = svhost::BasicSuite();
    in.appl_id = applId;
    in.version = version;
    in.width = 1920;
    in.height = 1080;
    in.current_time = 15;
    in.time_scale = 30;
    context.w_type = PF_Window_EFFECT;
    context.index = 49;
    event.contextH = &context;
    event.effect_win.current_frame = frame;
    hostObject = std::make_unique<PluginHost_AE_Impl>(&in, &out, nullptr, nullptr);
  }

  ~GuiHarness() { host.ui().drawing = nullptr; }

  // Makes the event a draw event whose session the Drawbot suites serve.
  void OpenDrawing() {
    event.e_type = PF_Event_DRAW;
    const DRAWBOT_ColorRGBA bg{0.0f, 0.0f, 0.0f, 1.0f};
    session = std::make_unique<svhost::DrawingSession>(&host.ui().nextDrawbotNumber, &context,
                                                       event.effect_win.current_frame, bg);
    host.ui().drawing = session.get();
  }

  // Every traced call so far, in order.
  std::vector<nlohmann::json> Calls() const { return ReadTrace(tracePath); }

  // The traced calls of one function.
  std::vector<nlohmann::json> CallsOf(const std::string& fn) const {
    std::vector<nlohmann::json> found;
    for (auto& c : Calls())
      if (c["fn"] == fn) found.push_back(c);
    return found;
  }

  // The suites acquired and released so far ("AcquireSuite <name>"), those
  // the host object acquires for itself left out; only successful calls.
  std::vector<std::string> SuiteTraffic() const {
    std::vector<std::string> traffic;
    for (const auto& c : Calls()) {
      if (c["api"] != "basic" || c["result"] != 0) continue;
      const std::string name = c["args"]["name"];
      if (name == kPFWorldSuite || name == kPFColorParamSuite) continue;
      traffic.push_back(c["fn"].get<std::string>() + " " + name);
    }
    return traffic;
  }

  // The image pixel at window point (x, y), as alpha, red, green, blue.
  PF_Pixel Pixel(A_long x, A_long y) const {
    const PF_Rect& f = event.effect_win.current_frame;
    return session->Canvas().PixelAt(x - f.left, y - f.top);
  }

  std::string tracePath;
  svhost::Host host;
  PF_InData in{};
  PF_OutData out{};
  PF_ContextRecord context{};
  PF_EventExtra event{};
  std::unique_ptr<PluginHost_AE_Impl> hostObject;
  std::unique_ptr<svhost::DrawingSession> session;
};

} // namespace svtest
