#include "validation_session.h"

#include <utility>

#include "render/effect_frame.h"

namespace svhost {

void Fail(const std::string& reason) { throw CheckFailure(reason); }

ValidationSession::ValidationSession(const CheckInput& input, bool check_load) : random_(input.seed) {
  host_ = std::make_unique<Host>(HostOptions{PF_FourCC("FXTC"), {13, 28}, input.tracePath});
  try {
    plugin_ = &host_->LoadPlugin(input.pluginPath);
  } catch (const std::exception& e) {
    Fail(std::string("the plug-in cannot be loaded: ") + e.what());
  }
  if (check_load) ExpectClean("loading");
  if (!plugin_->Usable())
    Fail("the plug-in refused to set up (global setup result " + std::to_string(plugin_->globalSetupResult) +
         ", parameter setup result " + std::to_string(plugin_->paramsSetupResult) + ")");
  auto comp = std::make_unique<Comp>();
  comp->id = "validate";
  comp->width = kCompWidth;
  comp->height = kCompHeight;
  comp->duration = A_Time{30 * kCompSeconds, 30};
  comp->workAreaStart = A_Time{0, 30};
  comp->workAreaDuration = comp->duration;
  comp_ = comp.get();
  host_->project().comps.push_back(std::move(comp));
}

ValidationSession::~ValidationSession() {
  // Finish() reports; here the host only goes, quietly.
  if (host_) host_->Shutdown();
}

Item& ValidationSession::AddSource(Item::Kind kind, A_long width, A_long height) {
  auto item = std::make_unique<Item>();
  item->id = "source" + std::to_string(nextItem_++);
  item->kind = kind;
  item->width = width;
  item->height = height;
  item->color = PF_Pixel{255, 40, 160, 220};
  Item& raw = *item;
  host_->project().items.push_back(std::move(item));
  return raw;
}

EffectInstance& ValidationSession::AddEffectLayer(Item& source, const std::string& name) {
  NoteStep("the set-up of an instance on layer \"" + name + "\"");
  Layer* layer = host_->project().AddLayer(*comp_, &source, name, comp_->layers.size());
  EffectInstance& fx = host_->AddEffect(*layer, *plugin_);
  host_->SetUpInstance(fx);
  ExpectClean("the set-up of an instance on layer \"" + name + "\"");
  return fx;
}

RenderedFrame ValidationSession::Render(EffectInstance& fx, int64_t frame, PreviewResolution resolution) {
  const std::string what = "the render of frame " + std::to_string(frame) + " (layer " +
                           std::to_string(fx.layer->source->width) + " x " + std::to_string(fx.layer->source->height) +
                           ", downsample " + std::to_string(resolution.x) + "," + std::to_string(resolution.y) + ")";
  NoteStep(lastChange_.empty() ? what : what + ", after " + lastChange_);
  host_->SetCurrentTime(A_Time{A_long(frame), 30});
  std::optional<HostWorld> world = RenderEffectFrame(*host_, fx, resolution);
  ExpectClean(what);
  if (!world) Fail(what + " returned an error");
  RenderedFrame out;
  out.width = world->width();
  out.height = world->height();
  out.bytes.reserve(size_t(out.width) * size_t(out.height) * 4);
  for (A_long y = 0; y < out.height; ++y) {
    const auto* row = reinterpret_cast<const uint8_t*>(&world->At(0, y));
    out.bytes.insert(out.bytes.end(), row, row + size_t(out.width) * 4);
  }
  return out;
}

void ValidationSession::ExpectClean(const std::string& during) {
  const std::vector<std::string> warnings = host_->messages().WarningsSince(seenMessages_);
  seenMessages_ = host_->messages().List().size();
  if (!warnings.empty()) Fail("during " + during + ": " + warnings.front());
}

void ValidationSession::Finish() {
  NoteStep("the set-down of every instance and of the plug-in");
  host_->Shutdown();
  ExpectClean("the set-down of every instance and of the plug-in");
}

int64_t ValidationSession::Uniform(int64_t lo, int64_t hi) {
  return std::uniform_int_distribution<int64_t>(lo, hi)(random_);
}

} // namespace svhost
