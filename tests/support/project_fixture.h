// A small project in an in-process host: one composition with one solid
// layer, and helpers to apply a plug-in to it. Tests use it to drive a real
// plug-in library through the same records the host always passes.
#pragma once

#include <memory>
#include <string>

#include "host/host.h"
#include "test_paths.h"

namespace svtest {

struct ProjectFixture {
  explicit ProjectFixture(svhost::HostOptions options = {}) : host(std::move(options)) {
    auto c = std::make_unique<svhost::Comp>();
    c->id = "main";
    c->duration = svhost::SecondsToTime(10.0, 30);
    c->workAreaDuration = c->duration;
    comp = c.get();
    host.project().comps.push_back(std::move(c));
    auto item = std::make_unique<svhost::Item>();
    item->id = "plate";
    item->kind = svhost::Item::Kind::Solid;
    item->width = 1920;
    item->height = 1080;
    solid = item.get();
    host.project().items.push_back(std::move(item));
    layer = host.project().AddLayer(*comp, solid, "Viz", 0);
  }

  // Applies the plug-in to the layer and sets the instance up.
  svhost::EffectInstance& Apply(const std::string& plugin_path) {
    svhost::LoadedPlugin& plugin = host.LoadPlugin(plugin_path);
    svhost::EffectInstance& fx = host.AddEffect(*layer, plugin);
    host.SetUpInstance(fx);
    return fx;
  }

  // The instance's record, read through the host's handle table.
  template <typename Record>
  Record ReadRecord(const svhost::EffectInstance& fx) {
    auto* data = static_cast<Record*>(host.handles().Lock(fx.sequenceData));
    Record copy = *data;
    host.handles().Unlock(fx.sequenceData);
    return copy;
  }

  template <typename Record>
  void WriteRecord(const svhost::EffectInstance& fx, const Record& value) {
    auto* data = static_cast<Record*>(host.handles().Lock(fx.sequenceData));
    *data = value;
    host.handles().Unlock(fx.sequenceData);
  }

  // Sets a parameter's value as a user would, from its JSON form.
  void Set(svhost::EffectInstance& fx, int index, const nlohmann::json& value);

  svhost::Host host;
  svhost::Comp* comp = nullptr;
  svhost::Item* solid = nullptr;
  svhost::Layer* layer = nullptr;
};

} // namespace svtest

#include "scenario/param_json.h"

inline void svtest::ProjectFixture::Set(svhost::EffectInstance& fx, int index, const nlohmann::json& value) {
  PF_ParamDef def;
  A_long layer_id = 0;
  std::string problem = svhost::ParamFromJson(value, fx.params.at(size_t(index)), host.project(), &def, &layer_id);
  if (!problem.empty()) throw std::runtime_error(problem);
  host.ChangeParam(fx, index, def, layer_id);
}
