// A Wavecrest instance on a test-card layer of a scenario-built project, and
// a way to run the framework's host layer inside one of its commands: a
// PluginHost_AE_Impl built on exactly the records the host passes.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/host.h"
#include "plugin_host_ae_impl.h"
#include "plugin_raster_ae_impl.h"

namespace svtest {

// The project: a 64 x 48 test card "card", a 2-second composition at 30 fps
// with the layers "Card" (carrying the effect, and `masks` when given) and
// "Late" (the same card, starting at frame 10). `params` are the effect's
// initial values in scenario form, e.g. {{"1", "Late"}}.
struct HostedSetup {
  svhost::HostOptions options;
  nlohmann::json masks = nullptr;
  nlohmann::json params = nlohmann::json::object();
};

// How one command runs.
struct HostedCall {
  PF_EffectWorld* output = nullptr;
  std::function<void(PF_InData&)> editInData = nullptr; // per-call host facts, before the host object is built
  bool withParams = true;                               // false: the host object gets no parameter array
};

class HostedEffect {
 public:
  explicit HostedEffect(const HostedSetup& setup = {});
  explicit HostedEffect(const svhost::HostOptions& options) : HostedEffect(HostedSetup{options}) {}

  svhost::Host& host() { return *host_; }
  svhost::EffectInstance& effect() { return *effect_; }
  svhost::Layer& layer() { return *effect_->layer; }

  // Runs `body` inside a command of the instance. The trace is cleared first.
  PF_Err Run(const std::function<void(PluginHost_AE_Impl&)>& body, const HostedCall& call = HostedCall());

  // The traced calls of `fn` since the last Run began.
  std::vector<nlohmann::json> Calls(const std::string& fn) const;

  // A host-owned world, released with the host.
  PF_EffectWorld NewWorld(A_long width, A_long height, A_long format = PF_FourCC("argb"));

  // Makes parameter `index` a parameter of another type, as another effect
  // would declare it (Wavecrest has no float slider or colour).
  void Retype(int index, PF_ParamType type);

 private:
  std::unique_ptr<svhost::Host> host_;
  svhost::EffectInstance* effect_ = nullptr;
};

// Pixel (x, y) of an 8-bit world.
inline PF_Pixel Pixel8(const PF_EffectWorld& world, A_long x, A_long y) {
  return reinterpret_cast<const PF_Pixel*>(reinterpret_cast<const char*>(world.data) + size_t(y) * world.rowbytes)[x];
}

inline PF_Pixel& Pixel8(PF_EffectWorld& world, A_long x, A_long y) {
  return reinterpret_cast<PF_Pixel*>(reinterpret_cast<char*>(world.data) + size_t(y) * world.rowbytes)[x];
}

// Rows separated by '|': 'X' where the pixel matches, '.' elsewhere.
inline std::string Picture8(const PF_EffectWorld& world, const std::function<bool(const PF_Pixel&)>& match) {
  std::string out;
  for (A_long y = 0; y < world.height; ++y) {
    if (y) out += '|';
    for (A_long x = 0; x < world.width; ++x) out += match(Pixel8(world, x, y)) ? 'X' : '.';
  }
  return out;
}

// The image of a raster made by the host layer.
inline PF_EffectWorld& ImageOf(PluginRaster_API* raster) { return *raster->GetAEImpl()->world; }

} // namespace svtest
