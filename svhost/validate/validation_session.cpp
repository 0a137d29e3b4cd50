/*
 * Gives a check a Host with its plug-in loaded and one composition, plus the steps a check takes
 * on it: adding sources and effect layers, rendering at 8 or 16 bits, and shutting down. Each step
 * names itself with NoteStep and ends with ExpectClean, which turns any new host warning into a
 * CheckFailure through Fail, so a check ends at the first warned step. Renders come back as
 * unpadded ARGB bytes, so frames compare byte for byte. The generator is seeded from the check's
 * input, so Uniform's draws repeat for a given seed.
 */
#include "validation_session.h"

#include <utility>

#include "pipl/platform_names.h"
#include "project/param_value.h"
#include "report/plugin_info.h"
#include "image/pixels.h"
#include "pf_suites.h"
#include "render/effect_frame.h"

namespace svhost {

// Throws, so no code after a Fail call runs in that check.
void Fail(const std::string& reason) { throw CheckFailure(reason); }

// With check_load false, load warnings are left for the caller to check later, as the scan check
// does after comparing flags.
ValidationSession::ValidationSession(const CheckInput& input, bool check_load) : random_(input.seed) {
  host_ = std::make_unique<Host>(HostOptions{PF_FourCC("FXTC"), {13, 28}, input.tracePath});
  try {
    plugin_ = &host_->LoadPlugin(input.pluginPath);
  } catch (const std::exception& e) {
    Fail(std::string("the plug-in cannot be loaded: ") + e.what());
  }
  if (check_load) ExpectClean("loading");
  // Usable is false when global or parameter setup failed; both results go into the reason.
  if (!plugin_->Usable())
    Fail("the plug-in refused to set up (global setup returned " + ErrorText(plugin_->globalSetupResult) +
         ", parameter setup " + ErrorText(plugin_->paramsSetupResult) + ")");
  auto comp = std::make_unique<Comp>();
  comp->id = "validate";
  comp->width = kCompWidth;
  comp->height = kCompHeight;
  // 30 * kCompSeconds frames at a time scale of 30, which is kCompSeconds seconds; the work area
  // covers all of it.
  comp->duration = A_Time{30 * kCompSeconds, 30};
  comp->workAreaStart = A_Time{0, 30};
  comp->workAreaDuration = comp->duration;
  // The project owns the comp, and comp_ stays valid because the vector holds unique_ptrs.
  comp_ = comp.get();
  host_->project().comps.push_back(std::move(comp));
}

ValidationSession::~ValidationSession() {
  // Finish() reports; here the host only goes, quietly.
  if (host_) host_->Shutdown();
}

Item& ValidationSession::AddSource(Item::Kind kind, A_long width, A_long height) {
  auto item = std::make_unique<Item>();
  // Ids count up from nextItem_, so each source in a session gets its own.
  item->id = "source" + std::to_string(nextItem_++);
  item->kind = kind;
  item->width = width;
  item->height = height;
  item->color = PF_Pixel{255, 40, 160, 220};
  Item& raw = *item;
  // The returned reference stays valid after the move, because the project keeps the same Item
  // object.
  host_->project().items.push_back(std::move(item));
  return raw;
}

Item& ValidationSession::AddImage(A_long width, A_long height, std::vector<PF_Pixel> pixels) {
  Item& item = AddSource(Item::Kind::Image, width, height);
  item.pixels = std::make_shared<const std::vector<PF_Pixel>>(std::move(pixels));
  return item;
}

EffectInstance& ValidationSession::AddEffectLayer(Item& source, const std::string& name) {
  NoteStep("the set-up of an instance on layer \"" + name + "\"");
  // The layer's index is the comp's current layer count.
  Layer* layer = host_->project().AddLayer(*comp_, &source, name, comp_->layers.size());
  EffectInstance& fx = host_->AddEffect(*layer, *plugin_);
  host_->SetUpInstance(fx);
  ExpectClean("the set-up of an instance on layer \"" + name + "\"");
  return fx;
}

std::vector<std::string> ValuesInForce(const EffectInstance& fx) {
  std::vector<std::string> values;
  // Parameter 0 is left out. Names are converted from GBK to UTF-8 and bad bytes are replaced, so
  // the text always dumps.
  for (size_t i = 1; i < fx.params.size(); ++i) {
    const ParamState& p = fx.params[i];
    values.push_back("parameter " + std::to_string(i) + " (\"" + GbkToUtf8(p.nameBytes) + "\") = " +
                     ParamValueToJson(p.def, p.layerId).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  }
  return values;
}

std::string ValidationSession::RenderName(const EffectInstance& fx, int64_t frame, PreviewResolution resolution,
                                          const char* worlds) const {
  // worlds must be empty or end with a space: "unpadded " gives "the unpadded render of frame 12
  // (layer 640 x 480, downsample 1,1)". It reads fx.layer->source, so the layer needs one.
  return "the " + std::string(worlds) + "render of frame " + std::to_string(frame) + " (layer " +
         std::to_string(fx.layer->source->width) + " x " + std::to_string(fx.layer->source->height) + ", downsample " +
         std::to_string(resolution.x) + "," + std::to_string(resolution.y) + ")";
}

namespace {

// The pixels of an 8-bit world without its row padding.
RenderedFrame FrameOf(const PF_EffectWorld& world, A_long format) {
  RenderedFrame out;
  out.width = world.width;
  out.height = world.height;
  out.bytes.reserve(size_t(out.width) * size_t(out.height) * 4);
  PF_EffectWorld copy = world;
  const WorldView view{&copy, format};
  // 8-bit rows are copied whole, leaving out each row's padding past width * 4 bytes.
  if (format == PF_PixelFormat_ARGB32) {
    for (A_long y = 0; y < out.height; ++y) {
      const unsigned char* row = view.At(0, y);
      out.bytes.insert(out.bytes.end(), row, row + size_t(out.width) * 4);
    }
    return out;
  }
  // Other formats are read pixel by pixel and written through a 1 x 1 ARGB32 world, so the output
  // is always 8-bit alpha, red, green, blue.
  for (A_long y = 0; y < out.height; ++y) {
    for (A_long x = 0; x < out.width; ++x) {
      PF_EffectWorld narrow{};
      PF_Pixel pixel{};
      narrow.data = &pixel;
      narrow.width = narrow.height = 1;
      narrow.rowbytes = sizeof pixel;
      WorldView{&narrow, PF_PixelFormat_ARGB32}.Write(0, 0, view.Read(x, y));
      out.bytes.insert(out.bytes.end(), {pixel.alpha, pixel.red, pixel.green, pixel.blue});
    }
  }
  return out;
}

} // namespace

RenderedFrame ValidationSession::Render(EffectInstance& fx, int64_t frame, PreviewResolution resolution,
                                        bool paddedRows) {
  const std::string what = RenderName(fx, frame, resolution, paddedRows ? "" : "unpadded ");
  // The step names the last change, so the step shows which edit the render followed.
  NoteStep(lastChange_.empty() ? what : what + ", after " + lastChange_);
  // Values are noted before rendering, so a failure during the render still carries them.
  NoteValues(ValuesInForce(fx));
  // Frame numbers run at 30 per second, matching the comp's time scale.
  host_->SetCurrentTime(A_Time{A_long(frame), 30});
  // paddedRows asks for rows with HostWorld::kRowPadding extra bytes; nullopt means the render
  // failed.
  std::optional<HostWorld> world = RenderEffectFrame(*host_, fx, resolution, paddedRows ? HostWorld::kRowPadding : 0);
  // Warnings are checked before the missing world, so an error the host warned about is reported
  // with its warning.
  ExpectClean(what);
  if (!world) Fail(what + " returned an error");
  return FrameOf(world->world(), PF_PixelFormat_ARGB32);
}

RenderedFrame ValidationSession::RenderDeep(EffectInstance& fx, int64_t frame) {
  const std::string what = RenderName(fx, frame, {}, "16-bit ");
  NoteStep(lastChange_.empty() ? what : what + ", after " + lastChange_);
  NoteValues(ValuesInForce(fx));
  host_->SetCurrentTime(A_Time{A_long(frame), 30});
  // The layer's plain 8-bit picture is the source; it is widened into a 16-bit input world below.
  HostWorld picture = RenderPlainFrame(*host_, *fx.layer, {});
  // Both worlds go back to the store however the render ends.
  struct DeepWorlds {
    WorldStore& store;
    PF_EffectWorld input{}, output{};
    ~DeepWorlds() {
      store.Release(&input);
      store.Release(&output);
    }
  } deep{host_->worlds()};
  constexpr A_long kDeep = PF_PixelFormat_ARGB64;
  if (deep.store.Allocate(picture.width(), picture.height(), kDeep, &deep.input) != PF_Err_NONE ||
      deep.store.Allocate(picture.width(), picture.height(), kDeep, &deep.output) != PF_Err_NONE)
    Fail(what + ": the host cannot allocate its worlds");
  const WorldView from{&picture.world(), PF_PixelFormat_ARGB32};
  const WorldView to{&deep.input, kDeep};
  for (A_long y = 0; y < picture.height(); ++y)
    for (A_long x = 0; x < picture.width(); ++x) to.Write(x, y, from.Read(x, y));
  const PF_Err err = host_->RenderFrame(fx, FrameWorlds{&deep.input, &deep.output, 1, 1});
  ExpectClean(what);
  if (err != PF_Err_NONE) Fail(what + " returned " + ErrorText(err));
  // Converted back to 8-bit ARGB bytes, so deep renders compare like 8-bit ones.
  return FrameOf(deep.output, kDeep);
}

void ValidationSession::ExpectClean(const std::string& during) {
  // Only messages since the last call count, so one warning fails only one step.
  const std::vector<std::string> warnings = host_->messages().WarningsSince(seenMessages_);
  // The count moves on before Fail throws, so the next step does not report the same warning
  // again.
  seenMessages_ = host_->messages().List().size();
  // Only the first warning goes into the reason.
  if (!warnings.empty()) Fail("during " + during + ": " + NameReturnedErrors(warnings.front()));
}

void ValidationSession::Finish() {
  NoteStep("the set-down of every instance and of the plug-in");
  // Shutting down here lets set-down warnings fail the check; the destructor shuts down without
  // checking.
  host_->Shutdown();
  ExpectClean("the set-down of every instance and of the plug-in");
}

int64_t ValidationSession::Uniform(int64_t lo, int64_t hi) {
  // Both ends are included: Uniform(0, 2) gives 0, 1 or 2.
  return std::uniform_int_distribution<int64_t>(lo, hi)(random_);
}

} // namespace svhost
