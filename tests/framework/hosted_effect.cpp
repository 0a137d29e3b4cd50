/*
 * Builds the test fixture. A JSON scenario with a 64 x 48 card, a 2-second 30 fps composition and
 * Wavecrest on the Card layer is written to the scratch directory, loaded and built into a host
 * whose trace is kept in memory. Run enters a PF_Cmd_EVENT command of that effect, lets the call
 * edit the in-data, and then hands the test body a PluginHost_AE_Impl built on the host's records.
 * Calls filters the kept trace, which Run clears first, so it sees only the latest command.
 */
#include "hosted_effect.h"

#include <cstring>
#include <stdexcept>

#include "scenario/scenario.h"
#include "scenario_files.h"
#include "test_paths.h"

namespace svtest {

using nlohmann::json;

namespace {

json Scenario(const HostedSetup& setup) {
  json doc = json::parse(R"({
    "items": [{"id": "card", "pattern": {"width": 64, "height": 48}}],
    "comps": [{"id": "main", "width": 64, "height": 48, "fps": 30, "duration": 2,
               "layers": [{"name": "Card", "source": "card", "effects": [{"plugin": ""}]},
                          {"name": "Late", "source": "card", "offset": "10f"}]}]
  })");
  // The plugin path comes from WavecrestPlugin() when the test runs, so it is set after parsing.
  // Masks are added only when the setup gives some.
  json& card = doc["comps"][0]["layers"][0];
  card["effects"][0]["plugin"] = WavecrestPlugin();
  card["effects"][0]["params"] = setup.params;
  if (!setup.masks.is_null()) card["masks"] = setup.masks;
  return doc;
}

} // namespace

HostedEffect::HostedEffect(const HostedSetup& setup) : host_(std::make_unique<svhost::Host>(setup.options)) {
  // Calls reads the kept trace, so tracing into memory has to start before the scenario is built.
  host_->trace().KeepInMemory();
  const std::string file = WriteJson(ScratchDir() + "/hosted_effect.json", Scenario(setup));
  svhost::Scenario scenario = svhost::Scenario::Load(file);
  scenario.Build(*host_);
  svhost::Layer* card = host_->project().FindLayer("Card");
  // Fails at construction if the scenario produced no Card layer or no effect on it, rather than
  // leaving effect_ null.
  if (!card || card->effects.empty()) throw std::runtime_error("the hosted effect was not built");
  effect_ = card->effects.front().get();
}

PF_Err HostedEffect::Run(const std::function<void(PluginHost_AE_Impl&)>& body, const HostedCall& call) {
  host_->trace().ClearKept();
  return host_->CallInCommand(
      *effect_, PF_Cmd_EVENT,
      [&](PF_InData* in, PF_OutData* out, PF_ParamDef** params, PF_LayerDef* output) {
        // Runs before the host object is built, so signature and version edits are what
        // PluginHost_AE_Impl sees at construction.
        if (call.editInData) call.editInData(*in);
        // With withParams false the host object is given a null parameter array instead of the
        // host's one.
        PluginHost_AE_Impl impl(in, out, call.withParams ? params : nullptr, output);
        body(impl);
        // The command always succeeds; failures surface through the body's EXPECT checks, not
        // through the returned error.
        return PF_Err_NONE;
      },
      call.output);
}

// Matches on the traced function name only; the order of the kept trace is preserved.
std::vector<json> HostedEffect::Calls(const std::string& fn) const {
  std::vector<json> calls;
  for (const json& line : host_->trace().Kept())
    if (line["fn"] == fn) calls.push_back(line);
  return calls;
}

PF_EffectWorld HostedEffect::NewWorld(A_long width, A_long height, A_long format) {
  PF_EffectWorld world{};
  if (host_->worlds().Allocate(width, height, format, &world) != PF_Err_NONE)
    throw std::runtime_error("the host could not allocate a test world");
  return world;
}

void HostedEffect::Retype(int index, PF_ParamType type) {
  PF_ParamDef& def = effect_->params.at(size_t(index)).def;
  def.param_type = type;
  // Clears every byte of the old type's value so nothing of it is read back as the new type.
  std::memset(&def.u, 0, sizeof def.u);
}

} // namespace svtest
