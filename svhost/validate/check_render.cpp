// render: the output is written only inside the output world (every world
// the host allocates carries guard bytes, checked after each command: see
// GuardedBlock), the same inputs give the same bytes twice, and again in
// worlds whose rows carry no padding, and layers of unusual sizes render: an
// empty (transparent) layer, a 1 x 1 layer and a layer larger than the
// composition.
#include "check.h"
#include "random_params.h"
#include "validation_session.h"

namespace svhost {

namespace {

struct LayerCase {
  const char* name;
  Item::Kind kind;
  A_long width, height;
};

// Renders `fx` twice at the same frame and resolution and fails when the
// bytes differ; then once more into worlds without row padding, which must
// give the same pixels. Rows back to back find an effect that steps from row
// to row by its width instead of by rowbytes, or that reads past a row's end
// (the padding's guard bytes there, the next row's first pixels here).
void ExpectRepeatable(ValidationSession& session, EffectInstance& fx, int64_t frame, PreviewResolution res) {
  const std::string where = "layer \"" + fx.layer->name + "\": frame " + std::to_string(frame) + " at downsample " +
                            std::to_string(res.x) + "," + std::to_string(res.y);
  const RenderedFrame first = session.Render(fx, frame, res);
  const RenderedFrame second = session.Render(fx, frame, res);
  if (first != second) Fail(where + " rendered twice gave different bytes");
  const RenderedFrame unpadded = session.Render(fx, frame, res, false);
  if (unpadded != first)
    Fail(where + " rendered into worlds without row padding (rowbytes = width * 4) gave other pixels than with " +
         std::to_string(HostWorld::kRowPadding) +
         " bytes of padding a row: step from row to row by rowbytes, and read no pixel past a row's end");
}

} // namespace

std::string RenderCheck(const CheckInput& input) {
  static const LayerCase kLayers[] = {
      {"Pattern", Item::Kind::Pattern, ValidationSession::kCompWidth, ValidationSession::kCompHeight},
      {"Empty", Item::Kind::Null, 100, 100},
      {"One pixel", Item::Kind::Pattern, 1, 1},
      {"Larger than the composition", Item::Kind::Pattern, 3 * ValidationSession::kCompWidth,
       3 * ValidationSession::kCompHeight},
  };
  ValidationSession session(input);
  std::vector<EffectInstance*> effects;
  for (const LayerCase& c : kLayers)
    effects.push_back(&session.AddEffectLayer(session.AddSource(c.kind, c.width, c.height), c.name));
  const int rounds = CasesFor(input.strictness, 2);
  const int64_t last_frame = 30 * ValidationSession::kCompSeconds - 1;
  int renders = 0;
  for (int round = 0; round < rounds; ++round) {
    for (EffectInstance* fx : effects) {
      if (round > 0) SetRandomParam(session, *fx);
      const PreviewResolution res =
          round == 0 ? PreviewResolution{}
                     : PreviewResolution{A_long(session.Uniform(1, 4)), A_long(session.Uniform(1, 4))};
      ExpectRepeatable(session, *fx, round == 0 ? 0 : session.Uniform(0, last_frame), res);
      renders += 3;
    }
  }
  session.Finish();
  return std::to_string(renders) + " renders of " + std::to_string(effects.size()) +
         " layers, each frame twice with the same bytes and again in worlds without row padding, no write outside a "
         "world";
}

} // namespace svhost
