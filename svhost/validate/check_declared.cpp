// declared: what an effect declares about its renders holds when a host
// relies on it. Every effect is handed downsampled renders (a preview at
// 1/2 and 1/4): each must look like the full render scaled down. An effect
// that declares PIX_INDEPENDENT gets a part of its layer, whose render must
// be that part of the whole render; one that declares DEEP_COLOR_AWARE gets
// 16-bit worlds, whose render must be the 8-bit render within rounding.
// The layer is a picture of flat blocks with sharp edges (the test card's
// gradients look the same blurred or not).
#include <cstdio>
#include <cstdlib>

#include "check.h"
#include "random_params.h"
#include "validation_session.h"

namespace svhost {

namespace {

constexpr A_long kWidth = ValidationSession::kCompWidth, kHeight = ValidationSession::kCompHeight;
constexpr A_long kBlock = 16; // pixels a side of the picture's blocks

// Opaque blocks of colours that differ from their neighbours in every
// channel, with an alpha that steps too.
std::vector<PF_Pixel> BlockPicture(A_long width, A_long height) {
  std::vector<PF_Pixel> pixels;
  pixels.reserve(size_t(width) * size_t(height));
  for (A_long y = 0; y < height; ++y) {
    for (A_long x = 0; x < width; ++x) {
      const unsigned bx = unsigned(x / kBlock), by = unsigned(y / kBlock);
      const bool odd = (bx + by) % 2;
      pixels.push_back(PF_Pixel{A_u_char(odd ? 255 : 200), A_u_char(odd ? 230 : 20 + 30 * bx),
                                A_u_char(odd ? 10 + 40 * by : 240), A_u_char(odd ? 60 : 180)});
    }
  }
  return pixels;
}

// How two renders of the same picture differ, channel by channel.
struct Difference {
  double mean = 0;     // mean absolute difference of a channel, in levels
  int largest = 0;     // the largest
  size_t beyond = 0;   // channel values that differ by more than the rounding allows
  A_long x = 0, y = 0; // the pixel of the largest
};

// `part` against the pixels of `whole` it stands for: part pixel (x, y) is
// whole pixel (x0 + x * step, y0 + y * step).
Difference Compare(const RenderedFrame& part, const RenderedFrame& whole, A_long x0, A_long y0, A_long step,
                   int rounding) {
  Difference d;
  double sum = 0;
  for (A_long y = 0; y < part.height; ++y) {
    for (A_long x = 0; x < part.width; ++x) {
      const A_long wx = x0 + x * step, wy = y0 + y * step;
      if (wx >= whole.width || wy >= whole.height) continue;
      for (size_t c = 0; c < 4; ++c) {
        const int a = part.bytes[(size_t(y) * size_t(part.width) + size_t(x)) * 4 + c];
        const int b = whole.bytes[(size_t(wy) * size_t(whole.width) + size_t(wx)) * 4 + c];
        const int diff = std::abs(a - b);
        sum += diff;
        if (diff > rounding) ++d.beyond;
        if (diff > d.largest) {
          d.largest = diff;
          d.x = x;
          d.y = y;
        }
      }
    }
  }
  d.mean = sum / (4.0 * double(part.width) * double(part.height));
  return d;
}

std::string Levels(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", v);
  return text;
}

std::string At(const Difference& d) {
  return "largest " + std::to_string(d.largest) + " at pixel (" + std::to_string(d.x) + ", " + std::to_string(d.y) +
         ")";
}

// A downsampled render stands for every `factor`th pixel of the full one. A
// blur, a shift or a size that ignores the factor moves many edges by
// several pixels; an effect that scales its distances differs only where
// the sampling falls between and where a scaled distance rounds (a radius
// of 6 is 1.5 at 1/4, which an effect may draw as 1 or 2). Measured on the
// block picture: a box blur of radius 6 scaled by the factor differs by
// about 11 levels at 1/4 and under 6 at 1/2; the same blur ignoring the
// factor by 20 at 1/2.
void ExpectDownsampledLikeFull(ValidationSession& session, EffectInstance& fx, int64_t frame,
                               const RenderedFrame& full) {
  static const struct {
    A_long factor;
    double meanLevels; // the most a channel may differ on average
  } kFactors[] = {{2, 6.0}, {4, 16.0}};
  for (const auto& f : kFactors) {
    const PreviewResolution res{f.factor, f.factor};
    const RenderedFrame part = session.Render(fx, frame, res);
    const Difference d = Compare(part, full, 0, 0, f.factor, 0);
    if (d.mean > f.meanLevels)
      Fail(session.RenderName(fx, frame, res) + " is not the full render scaled to 1/" + std::to_string(f.factor) +
           ": its channels differ by " + Levels(d.mean) + " levels on average (" + At(d) + "; at most " +
           Levels(f.meanLevels) +
           " allowed): distances in pixels must be scaled by in_data->downsample_x and downsample_y");
  }
}

// The layer's middle part, from two pixels past a block's edge: an effect
// whose pixels depend on their neighbours sees other blocks beside the
// whole's pixels there than beside the part's.
constexpr A_long kPartX = kBlock + 2, kPartY = kBlock + 2;
constexpr A_long kPartWidth = kWidth - 2 * kPartX, kPartHeight = kHeight - 2 * kPartY;

void ExpectPartLikeWhole(ValidationSession& session, EffectInstance& fx, int64_t frame, const RenderedFrame& whole,
                         Item& part_source) {
  Item* own = fx.layer->source;
  fx.layer->source = &part_source;
  const RenderedFrame part = session.Render(fx, frame);
  fx.layer->source = own;
  const Difference d = Compare(part, whole, kPartX, kPartY, 1, 0);
  if (d.beyond > 0)
    Fail("it declares PIX_INDEPENDENT, but the render of a " + std::to_string(kPartWidth) + " x " +
         std::to_string(kPartHeight) + " part of its layer (from pixel (" + std::to_string(kPartX) + ", " +
         std::to_string(kPartY) + ")) differs from that part of the whole render in " + std::to_string(d.beyond) +
         " channel values (" + At(d) + "): its pixels depend on their neighbours");
}

void ExpectDeepLikeEight(ValidationSession& session, EffectInstance& fx, int64_t frame, const RenderedFrame& eight) {
  // 8 bits to 16 and back rounds twice; an effect's own 16-bit arithmetic
  // rounds differently from its 8-bit one. Two levels cover both.
  constexpr int kRounding = 2;
  const RenderedFrame deep = session.RenderDeep(fx, frame);
  const Difference d = Compare(deep, eight, 0, 0, 1, kRounding);
  if (d.beyond > 0)
    Fail("it declares DEEP_COLOR_AWARE, but " + session.RenderName(fx, frame, {}, "16-bit ") +
         " differs from the 8-bit render by more than " + std::to_string(kRounding) + " levels in " +
         std::to_string(d.beyond) + " channel values (" + At(d) +
         "): it must read and write 16-bit pixels "
         "(PF_WorldFlag_DEEP) as such");
}

} // namespace

std::string DeclaredCheck(const CheckInput& input) {
  ValidationSession session(input);
  std::vector<PF_Pixel> picture = BlockPicture(kWidth, kHeight);
  std::vector<PF_Pixel> part;
  for (A_long y = kPartY; y < kPartY + kPartHeight; ++y)
    for (A_long x = kPartX; x < kPartX + kPartWidth; ++x) part.push_back(picture[size_t(y * kWidth + x)]);
  Item& source = session.AddImage(kWidth, kHeight, std::move(picture));
  Item& part_source = session.AddImage(kPartWidth, kPartHeight, std::move(part));
  EffectInstance& fx = session.AddEffectLayer(source, "Validated");
  const bool pix_independent = fx.plugin->outFlags & PF_OutFlag_PIX_INDEPENDENT;
  const bool deep = fx.plugin->outFlags & PF_OutFlag_DEEP_COLOR_AWARE;
  const int rounds = CasesFor(input.strictness, 1);
  for (int round = 0; round < rounds; ++round) {
    if (round > 0) SetRandomParam(session, fx);
    const int64_t frame = round == 0 ? 0 : session.Uniform(0, 30 * ValidationSession::kCompSeconds - 1);
    const RenderedFrame whole = session.Render(fx, frame);
    ExpectDownsampledLikeFull(session, fx, frame, whole);
    if (pix_independent) ExpectPartLikeWhole(session, fx, frame, whole, part_source);
    if (deep) ExpectDeepLikeEight(session, fx, frame, whole);
  }
  session.Finish();
  std::string tried = "downsampled renders at 1/2 and 1/4 like the full render";
  if (pix_independent) tried += ", a part like the whole (PIX_INDEPENDENT)";
  if (deep) tried += ", 16-bit renders like 8-bit ones (DEEP_COLOR_AWARE)";
  return std::to_string(rounds) + " rounds: " + tried;
}

} // namespace svhost
