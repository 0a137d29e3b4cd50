// The image operations of PluginHost_AE_Impl through svhost's image
// callbacks: clearing, compositing with an opacity, blending, transforming
// and the marker cross.
#include <gtest/gtest.h>

#include <cstring>

#include "hosted_effect.h"

namespace {

using nlohmann::json;
using svtest::ImageOf;
using svtest::Pixel8;

// Both are opaque, since PF_Pixel lists alpha, red, green, blue in that order.
constexpr PF_Pixel kRed{255, 255, 0, 0};
constexpr PF_Pixel kBlue{255, 0, 0, 255};

// Compares all four channel bytes at once with memcmp.
bool Same(const PF_Pixel& a, const PF_Pixel& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// An 8-bit raster of the given size filled with a colour.
PluginRaster_API* Filled(PluginHost_AE_Impl& h, int32_t width, int32_t height, const PF_Pixel& color,
                         int32_t kind = 0) {
  int32_t err = 0;
  PluginRaster_API* raster = h.NewRaster(width, height, kind, &err, 0);
  // A null rectangle makes the host's fill cover the whole image.
  h.inData->utils->fill(h.inData->effect_ref, &color, nullptr, &ImageOf(raster));
  return raster;
}

// Pixel (x, y) holds red x and green y.
void PaintCoordinates(PF_EffectWorld& world) {
  // A_u_char keeps only the low 8 bits of x and y, so coordinates are exact only on images up to
  // 256 pixels a side.
  for (A_long y = 0; y < world.height; ++y)
    for (A_long x = 0; x < world.width; ++x) Pixel8(world, x, y) = PF_Pixel{255, A_u_char(x), A_u_char(y), 0};
}

// PluginRect is top, left, bottom, right. Rows run from top to bottom inclusive and columns from
// left up to but not including right, so {2, 1, 2, 3} clears columns 1 and 2 of row 2. A top below
// the bottom clears nothing yet still reports success.
TEST(ImageOps, ClearRasterRectClearsRowsInclusiveColumnsExclusive) {
  const struct {
    const char* what;
    bool withRect;
    PluginRect rect; // top, left, bottom, right
    const char* cleared;
  } cases[] = {
      {"one row of two pixels", true, {2, 1, 2, 3}, "....|....|.XX.|...."},
      {"top below bottom", true, {3, 0, 2, 4}, "....|....|....|...."},
      {"no rectangle: the whole raster", false, {}, "XXXX|XXXX|XXXX|XXXX"},
  };
  // One hosted effect serves every case, and each Run makes and releases its own raster.
  svtest::HostedEffect fx;
  for (const auto& c : cases) {
    fx.Run([&](PluginHost_AE_Impl& h) {
      PluginRaster_API* raster = Filled(h, 4, 4, kRed);
      // Without a rectangle a null pointer goes to the host, which clears the whole raster.
      EXPECT_EQ(h.ClearRasterRect(raster, c.withRect ? &c.rect : nullptr), PF_Err_NONE) << c.what;
      // Picture8 draws one character per pixel, 'X' where the predicate holds, and separates rows
      // with '|'.
      EXPECT_EQ(svtest::Picture8(ImageOf(raster), [](const PF_Pixel& p) { return p.alpha == 0; }), c.cleared) << c.what;
      h.ReleaseRaster(raster);
    });
  }
}

// Opaque red laid in front of opaque blue at (1, 2): the host gets the
// opacity as 8 and 16 bits, and the result is the mix.
TEST(ImageOps, TransferRectOpacities) {
  // Opacity 0.5 reaches the host as 128 of 255 and 16384 of 32768. Red at 128 over blue then gives
  // red 128 and blue 255 - 128 = 127. In 16 bits each channel is half of 32768.
  const struct {
    double opacity;
    int32_t kind;
    int opacity8, opacity16;
    PF_Pixel mixed;          // 8-bit images
    A_u_short red16, blue16; // 16-bit images
  } cases[] = {
      {0.5, 0, 128, 16384, {255, 128, 0, 127}, 0, 0},
      {1.0, 0, 255, 32768, kRed, 0, 0},
      {0.0, 0, 0, 0, kBlue, 0, 0},
      {0.5, 1, 128, 16384, {}, 16384, 16384},
  };
  for (const auto& c : cases) {
    svtest::HostedEffect fx;
    fx.Run([&](PluginHost_AE_Impl& h) {
      PluginRaster_API* source = Filled(h, 2, 2, kRed, c.kind);
      PluginRaster_API* destination = Filled(h, 4, 4, kBlue, c.kind);
      const PluginRect whole{0, 0, 2, 2};
      // The point is vertical first, so {2, 1} reaches the host as x 1, y 2 and the 2 x 2 source
      // covers columns 1 and 2 of rows 2 and 3.
      const PluginPoint at{2, 1}; // v, h
      EXPECT_EQ(h.TransferRect(PF_Xfer_IN_FRONT, source, destination, &whole, &at, c.opacity), PF_Err_NONE);
      // fx.Calls lists the host calls of that name recorded during Run, with their arguments as
      // JSON.
      const json mode = fx.Calls("transfer_rect").at(0)["args"]["mode"];
      EXPECT_EQ(mode["opacity"], c.opacity8) << c.opacity;
      EXPECT_EQ(mode["opacitySu"], c.opacity16) << c.opacity;
      EXPECT_EQ(fx.Calls("transfer_rect")[0]["args"]["x"], 1);
      EXPECT_EQ(fx.Calls("transfer_rect")[0]["args"]["y"], 2);
      PF_EffectWorld& d = ImageOf(destination);
      if (c.kind == 0) {
        // Blue pixels are never marked. At opacity 0 the mix is blue itself, so the whole picture
        // must stay empty.
        EXPECT_EQ(svtest::Picture8(d, [&](const PF_Pixel& p) { return Same(p, c.mixed) && !Same(p, kBlue); }),
                  Same(c.mixed, kBlue) ? "....|....|....|...." : "....|....|.XX.|.XX.")
            << c.opacity;
      } else {
        // The pointer lands on row 2. Pixel 1 of that row lies inside the pasted square, while
        // pixel 0 lies outside it and keeps full blue.
        const auto* row = reinterpret_cast<const PF_Pixel16*>(reinterpret_cast<const char*>(d.data) + 2 * d.rowbytes);
        EXPECT_EQ(row[1].red, c.red16);
        EXPECT_EQ(row[1].blue, c.blue16);
        EXPECT_EQ(row[0].blue, 32768);
      }
      h.ReleaseRaster(source);
      h.ReleaseRaster(destination);
    });
  }
}

// b becomes a copy of a whose alpha is scaled by the level, with the old b
// (transparent here) laid over it.
TEST(ImageOps, BlendLevelScalesTheCopiedAlpha) {
  // Level 0.5 becomes 127 and scales alpha by 127 >> 8. For 8 bits that gives 255 x 127 >> 8 =
  // 126; for 16 bits, 32768 x 127 >> 8 = 16256. Float alpha is scaled exactly.
  const struct {
    int32_t kind;
    double level;
    double alpha; // of b afterwards, as a fraction of full
  } cases[] = {
      {0, 1.0, 255 / 255.0},
      {0, 0.5, 126 / 255.0}, // lv 127: 255 x 127 >> 8
      {1, 0.5, 16256 / 32768.0},
      {4, 0.5, 0.5},
  };
  for (const auto& c : cases) {
    svtest::HostedEffect fx;
    fx.Run([&](PluginHost_AE_Impl& h) {
      PluginRaster_API* a = Filled(h, 3, 2, kRed, c.kind);
      int32_t err = 0;
      // b starts as a new raster with nothing drawn in it, so the old b laid on top adds nothing
      // to the copy.
      PluginRaster_API* b = h.NewRaster(3, 2, c.kind, &err, 0);
      EXPECT_EQ(h.BlendRasters(PF_Xfer_IN_FRONT, 1.0, c.level, a, b), PF_Err_NONE);
      const PF_EffectWorld& w = ImageOf(b);
      double alpha = 0, red = 0;
      if (c.kind == 0) {
        alpha = Pixel8(w, 2, 1).alpha / 255.0;
        red = Pixel8(w, 2, 1).red / 255.0;
      } else if (c.kind == 1) {
        const auto* p = reinterpret_cast<const PF_Pixel16*>(reinterpret_cast<const char*>(w.data) + w.rowbytes);
        alpha = p[2].alpha / 32768.0;
        red = p[2].red / 32768.0;
      } else {
        const auto* p = reinterpret_cast<const PF_PixelFloat*>(reinterpret_cast<const char*>(w.data) + w.rowbytes);
        alpha = p[2].alpha;
        red = p[2].red;
      }
      // Exact comparison works because both sides come from the same integer divided by the same
      // constant.
      EXPECT_EQ(alpha, c.alpha) << c.kind << " " << c.level;
      // Red stays at full strength, so only alpha is scaled by the level.
      EXPECT_EQ(red, 1.0) << c.kind << " " << c.level;
      h.ReleaseRaster(a);
      h.ReleaseRaster(b);
    });
    // The check runs after Run, once every raster made inside it has been released.
    EXPECT_EQ(fx.host().worlds().LiveCount(), 0u); // the scratch raster went back
  }
}

TEST(ImageOps, TranslationMovesTheImageAtEitherQuality) {
  for (const PF_Quality quality : {PF_Quality_HI, PF_Quality_LO}) {
    svtest::HostedEffect fx;
    fx.Run(
        [&](PluginHost_AE_Impl& h) {
          int32_t err = 0;
          PluginRaster_API* source = h.NewRaster(64, 48, 0, &err, 0);
          PluginRaster_API* destination = h.NewRaster(64, 48, 0, &err, 0);
          PaintCoordinates(ImageOf(source));
          // With the arguments 10 and 5, destination pixel (x, y) takes source pixel (x - 10, y -
          // 5). An integer shift gives the same result at either quality.
          EXPECT_EQ(h.TransformRasterParams(source, destination, PF_Xfer_COPY, 1.0, 10, 5, 1, 1, 0), PF_Err_NONE);
          const PF_EffectWorld& d = ImageOf(destination);
          int wrong = 0;
          for (A_long y = 0; y < 48; ++y) {
            for (A_long x = 0; x < 64; ++x) {
              const bool covered = x >= 10 && y >= 5;
              // Pixels the shifted image does not reach must stay all zero, transparent black.
              const PF_Pixel want = covered ? PF_Pixel{255, A_u_char(x - 10), A_u_char(y - 5), 0} : PF_Pixel{};
              wrong += !Same(Pixel8(d, x, y), want);
            }
          }
          EXPECT_EQ(wrong, 0) << quality;
          h.ReleaseRaster(source);
          h.ReleaseRaster(destination);
        },
        {nullptr, [quality](PF_InData& in) { in.quality = quality; }});
  }
}

// Half a pixel to the right: high quality samples between the two source
// pixels, low quality takes the nearest.
TEST(ImageOps, HalfPixelShiftSamplesBilinearOrNearest) {
  // Shifting by 0.5 puts destination pixel 1 at source x 0.5. Bilinear sampling gives (0 + 255) /
  // 2 = 127.5, stored as 128, while nearest sampling takes source pixel 1, which is 255.
  const struct {
    PF_Quality quality;
    A_u_char between; // red of destination pixel 1, between source 0 (red 0) and 1 (red 255)
  } cases[] = {{PF_Quality_HI, 128}, {PF_Quality_LO, 255}};
  for (const auto& c : cases) {
    svtest::HostedEffect fx;
    fx.Run(
        [&](PluginHost_AE_Impl& h) {
          int32_t err = 0;
          PluginRaster_API* source = h.NewRaster(2, 1, 0, &err, 0);
          PluginRaster_API* destination = h.NewRaster(2, 1, 0, &err, 0);
          Pixel8(ImageOf(source), 0, 0) = PF_Pixel{255, 0, 0, 0};
          Pixel8(ImageOf(source), 1, 0) = PF_Pixel{255, 255, 0, 0};
          EXPECT_EQ(h.TransformRasterParams(source, destination, PF_Xfer_COPY, 1.0, 0.5, 0, 1, 1, 0), PF_Err_NONE);
          EXPECT_EQ(Pixel8(ImageOf(destination), 1, 0).red, c.between) << c.quality;
          h.ReleaseRaster(source);
          h.ReleaseRaster(destination);
        },
        {nullptr, [&](PF_InData& in) { in.quality = c.quality; }});
  }
}

TEST(ImageOps, TransformRasterHandsTheMatrixOver) {
  svtest::HostedEffect fx;
  fx.Run([&](PluginHost_AE_Impl& h) {
    int32_t err = 0;
    PluginRaster_API* source = Filled(h, 4, 4, kRed);
    PluginRaster_API* destination = h.NewRaster(4, 4, 0, &err, 0);
    // The third row {2, 1, 1} carries the translation, 2 in x and 1 in y. The red square therefore
    // covers columns 2 and 3 of rows 1 to 3, and row 0 and columns 0 and 1 stay empty.
    const PF_FloatMatrix shift{{{1, 0, 0}, {0, 1, 0}, {2, 1, 1}}};
    const PluginRect area{0, 0, 4, 4};
    EXPECT_EQ(h.TransformRaster(source, &shift, &area, destination), PF_Err_NONE);
    EXPECT_EQ(svtest::Picture8(ImageOf(destination), [](const PF_Pixel& p) { return Same(p, kRed); }),
              "....|..XX|..XX|..XX");
    const json args = fx.Calls("transform_world").at(0)["args"];
    EXPECT_EQ(args["flags"], 1);
    // TransformRaster hands the host a plain copy at full opacity, 255 and 32768, over all
    // channels.
    EXPECT_EQ(args["mode"], json({{"xfer", 0}, {"opacity", 255}, {"opacitySu", 32768}, {"rgbOnly", false}}));
    h.ReleaseRaster(source);
    h.ReleaseRaster(destination);
  });
}

// The cross on a 1 x 1 output is that one pixel, opaque red in the output's
// own layout.
TEST(ImageOps, CrossOnAOnePixelOutput) {
  const struct {
    A_long format;
    uint8_t bytes[16];
    size_t size;
  } cases[] = {
      {PF_FourCC("argb"), {255, 255, 0, 0}, 4},
      {PF_FourCC("bgra"), {0, 0, 255, 255}, 4},
      {PF_FourCC("ae16"), {0xFF, 0x7F, 0xFF, 0x7F, 0, 0, 0, 0}, 8},                          // 32767, 32767, 0, 0
      {PF_FourCC("ae32"), {0, 0, 0x80, 0x3F, 0, 0, 0x80, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0}, 16}, // 1.0f, 1.0f
  };
  for (const auto& c : cases) {
    svtest::HostedEffect fx;
    PF_EffectWorld output = fx.NewWorld(1, 1, c.format);
    // Passing the world in the Run options makes it the effect's output, which DrawOutputCross
    // draws into.
    fx.Run([&](PluginHost_AE_Impl& h) { h.DrawOutputCross(); }, {&output});
    // Only the bytes of the one pixel in each layout are compared.
    EXPECT_EQ(std::memcmp(output.data, c.bytes, c.size), 0) << c.format;
  }
}

} // namespace
