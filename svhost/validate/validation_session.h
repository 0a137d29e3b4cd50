// One check's project: a fresh host (tracing into the check's trace file),
// the plug-in loaded, a small composition, and helpers that act as a user
// would and fail the check at the first warning the host raises about what
// the plug-in did.
#pragma once

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "check.h"
#include "host/host.h"
#include "render/layer_image.h"

namespace svhost {

// An 8-bit frame as rendered: its size and its pixels without row padding.
struct RenderedFrame {
  A_long width = 0, height = 0;
  std::vector<uint8_t> bytes;
  bool operator==(const RenderedFrame& o) const { return width == o.width && height == o.height && bytes == o.bytes; }
  bool operator!=(const RenderedFrame& o) const { return !(*this == o); }
};

class ValidationSession {
 public:
  // The composition is kCompWidth x kCompHeight at 30 fps, kCompSeconds long.
  static constexpr A_long kCompWidth = 96;
  static constexpr A_long kCompHeight = 64;
  static constexpr int kCompSeconds = 4;

  // Loads the plug-in; fails the check when it cannot be used, and at any
  // warning of the load unless the caller looks at them itself
  // (ExpectClean) first.
  explicit ValidationSession(const CheckInput& input, bool check_load = true);
  ~ValidationSession();
  ValidationSession(const ValidationSession&) = delete;
  ValidationSession& operator=(const ValidationSession&) = delete;

  Host& host() { return *host_; }
  LoadedPlugin& plugin() { return *plugin_; }
  Comp& comp() { return *comp_; }
  std::mt19937_64& random() { return random_; }

  // A new source item: a test pattern (kind Pattern), a solid or a null.
  Item& AddSource(Item::Kind kind, A_long width, A_long height);
  // A new image item of the given pixels (width x height, row by row).
  Item& AddImage(A_long width, A_long height, std::vector<PF_Pixel> pixels);
  // A new layer of `source` at the bottom, with one instance of the plug-in,
  // set up. Fails the check on any warning.
  EffectInstance& AddEffectLayer(Item& source, const std::string& name);

  // Renders the instance at a composition frame and preview resolution;
  // fails the check when the render returns an error or the host warns.
  // Without `paddedRows` the worlds' rows lie back to back (rowbytes =
  // width * 4), the end guards kept.
  RenderedFrame Render(EffectInstance& fx, int64_t frame, PreviewResolution resolution = {}, bool paddedRows = true);

  // The same render (the instance must be its layer's only effect) with
  // worlds of 16 bits a channel: the layer's picture widened to 16 bits, the
  // output narrowed back to 8 bits, rounded.
  RenderedFrame RenderDeep(EffectInstance& fx, int64_t frame);

  // Fails the check with the host's first new warning since the last call,
  // saying what was going on.
  void ExpectClean(const std::string& during);

  // Sets every instance down and the plug-in too, then expects no warning.
  void Finish();

  // The last change a user made (for the steps noted at each render).
  const std::string& lastChange() const { return lastChange_; }
  void NoteChange(const std::string& change) {
    lastChange_ = change;
    NoteStep(change);
  }

  // What a render is called in steps and reasons.
  std::string RenderName(const EffectInstance& fx, int64_t frame, PreviewResolution resolution,
                         const char* worlds = "") const;

  // A random whole number in [lo, hi].
  int64_t Uniform(int64_t lo, int64_t hi);

 private:
  std::unique_ptr<Host> host_;
  LoadedPlugin* plugin_ = nullptr;
  Comp* comp_ = nullptr;
  std::mt19937_64 random_;
  size_t seenMessages_ = 0;
  std::string lastChange_;
  int nextItem_ = 1;
};

// Each parameter of `fx` but its input layer with its value as a user reads
// it: `parameter 1 ("Amount") = 100`.
std::vector<std::string> ValuesInForce(const EffectInstance& fx);

// Throws CheckFailure with the text.
[[noreturn]] void Fail(const std::string& reason);

} // namespace svhost
