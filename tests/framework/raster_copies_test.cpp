// The raster operations of PluginHost_AE_Impl through svhost: converted copies
// of layer frames (clamping, truncation, empty images, check-in, depth),
// field frames, descriptions of parameter and output images, rasters made
// from handles, and the disposal and redirection of rasters.
//
// The layers show svhost's test card: pixel (x, y) at source frame f is
// opaque with red x, green y and blue f (mod 256). "Card" carries the effect
// and starts at 0; "Late" starts at frame 10. The composition runs 2 s at
// 30 frames a second, so a time in ticks of 1/30 s is a frame number.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "hosted_effect.h"

namespace {

using nlohmann::json;
using svtest::ImageOf;
using svtest::Pixel8;

using Messages = std::vector<std::string>;

constexpr A_long kCardWidth = 64, kCardHeight = 48;

// Frame `frame` of the card as 8-bit blue.
A_u_char Blue(int frame) { return A_u_char(((frame % 256) + 256) % 256); }

// Checks that `raster` is a whole 8-bit ARGB card at source frame `frame`.
void ExpectCard8(PluginRaster_API* raster, int frame) {
  ASSERT_NE(raster, nullptr);
  const PF_EffectWorld& w = ImageOf(raster);
  ASSERT_EQ(w.width, kCardWidth);
  ASSERT_EQ(w.height, kCardHeight);
  int wrong = 0;
  for (A_long y = 0; y < kCardHeight; ++y)
    for (A_long x = 0; x < kCardWidth; ++x) {
      const PF_Pixel p = Pixel8(w, x, y);
      wrong += p.alpha != 255 || p.red != x || p.green != y || p.blue != Blue(frame);
    }
  EXPECT_EQ(wrong, 0) << "pixels that are not the card at frame " << frame;
}

// The times of the checkouts of the last Run, in order.
std::vector<int> CheckoutTimes(const svtest::HostedEffect& fx) {
  std::vector<int> times;
  for (const json& c : fx.Calls("checkout_param")) times.push_back(c["args"]["time"].get<int>());
  return times;
}

// Every image the host gave went back, and the host saw no misuse.
void ExpectAllReturned(svtest::HostedEffect& fx) {
  EXPECT_EQ(fx.host().worlds().LiveCount(), 0u);
  EXPECT_EQ(fx.host().messages().List(), Messages{});
}

// ---------------------------------------------------------------- layer copies

// The input layer is copied at the time clamped to 0 ... total_time (60).
TEST(RasterCopies, InputLayerCopyClampsItsTime) {
  const struct {
    int32_t time;
    int checkedOutAt;
  } kCases[] = {{-5, 0}, {0, 0}, {17, 17}, {60, 60}, {61, 60}, {100000, 60}};
  svtest::HostedEffect fx;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.time);
    fx.Run([&](PluginHost_AE_Impl& h) {
      PluginRaster_API* copy = h.CopyInputLayerAt(c.time);
      ExpectCard8(copy, c.checkedOutAt);
      h.ReleaseRaster(copy);
    });
    EXPECT_EQ(CheckoutTimes(fx), std::vector<int>{c.checkedOutAt});
    const json args = fx.Calls("checkout_param").at(0)["args"];
    EXPECT_EQ(args["index"], 0);
    EXPECT_EQ(args["step"], 1);
    EXPECT_EQ(args["scale"], 30);
    EXPECT_EQ(fx.Calls("checkin_param").size(), 1u);
  }
  ExpectAllReturned(fx);
}

// A layer parameter is copied at its time truncated toward zero and not
// clamped; "Late" shows the frame of its own time, 10 frames behind.
TEST(RasterCopies, LayerParameterCopyTruncatesItsTime) {
  const struct {
    double time;
    int checkedOutAt;
  } kCases[] = {{14.9, 14}, {-2.7, -2}, {95.5, 95}, {0.999, 0}};
  svtest::HostedEffect fx(svtest::HostedSetup{{}, nullptr, {{"1", "Late"}}});
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.time);
    fx.Run([&](PluginHost_AE_Impl& h) {
      PluginRaster_API* copy = h.CheckoutLayerRaster(1, c.time, 0);
      ExpectCard8(copy, c.checkedOutAt - 10);
      h.CheckinLayerRaster(copy);
    });
    EXPECT_EQ(CheckoutTimes(fx), std::vector<int>{c.checkedOutAt});
    EXPECT_EQ(fx.Calls("checkout_param").at(0)["args"]["index"], 1);
    EXPECT_EQ(fx.Calls("checkin_param").size(), 1u);
  }
  ExpectAllReturned(fx);
}

TEST(RasterCopies, LayerParameterCopyNowIsAtTheCurrentTime) {
  svtest::HostedEffect fx(svtest::HostedSetup{{}, nullptr, {{"1", "Late"}}});
  fx.Run(
      [&](PluginHost_AE_Impl& h) {
        PluginRaster_API* copy = h.CheckoutLayerRasterNow(1, 0);
        ExpectCard8(copy, 23 - 10);
        h.CheckinLayerRaster(copy);
      },
      {nullptr, [](PF_InData& in) { in.current_time = 23; }});
  EXPECT_EQ(CheckoutTimes(fx), std::vector<int>{23});
  ExpectAllReturned(fx);
}

// No copy of an empty image (no layer chosen) or of a checkout the host
// refuses. The empty image was checked out and goes back; the refused
// checkout checked nothing out, so nothing is checked in for it. The input
// layer's copy takes an empty image as it comes.
TEST(RasterCopies, EmptyOrRefusedLayersGiveNoCopy) {
  const struct {
    const char* name;
    int32_t index;
    size_t checkins;
  } kCases[] = {
      {"no layer chosen", 1, 1},
      {"a parameter the host does not have", 99, 0},
  };
  svtest::HostedEffect fx;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    fx.Run([&](PluginHost_AE_Impl& h) {
      EXPECT_EQ(h.CheckoutLayerRaster(c.index, 5.0, 0), nullptr);
      EXPECT_EQ(h.CheckoutLayerRasterNow(c.index, 0), nullptr);
    });
    EXPECT_EQ(fx.Calls("checkout_param").size(), 2u);
    EXPECT_EQ(fx.Calls("checkin_param").size(), 2 * c.checkins);
    EXPECT_TRUE(fx.Calls("new_world").empty()) << "nothing to copy into";
  }
  ExpectAllReturned(fx);
}

// The copy is an image of the layer's pixel kind in the host's own order
// (ARGB), whatever order the checked-out image had.
TEST(RasterCopies, CopiesConvertToTheHostsPixelOrder) {
  const struct {
    const char* name;
    A_long layerFormat;
    int32_t kind;
    int scaleTo; // the channel range of the copy: 255, 32768, or 1 for float
  } kCases[] = {
      {"8-bit ARGB", PF_FourCC("argb"), 0, 255},
      {"8-bit BGRA", PF_FourCC("bgra"), 0, 255},
      {"16-bit", PF_FourCC("ae16"), 1, 32768},
      {"32-bit float", PF_FourCC("ae32"), 4, 1},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    svhost::HostOptions options;
    options.layerFormat = c.layerFormat;
    svtest::HostedEffect fx(options);
    fx.Run([&](PluginHost_AE_Impl& h) {
      PluginRaster_API* copy = h.CopyInputLayerAt(7);
      ASSERT_NE(copy, nullptr);
      EXPECT_EQ(copy->GetPixelKind(), c.kind);
      const PF_EffectWorld& w = ImageOf(copy);
      // Pixel (37, 21): red 37, green 21, blue 7, in the copy's channel range.
      const char* row = reinterpret_cast<const char*>(w.data) + 21 * size_t(w.rowbytes);
      double argb[4] = {};
      if (c.kind == 0) {
        const PF_Pixel& p = reinterpret_cast<const PF_Pixel*>(row)[37];
        argb[0] = p.alpha, argb[1] = p.red, argb[2] = p.green, argb[3] = p.blue;
      } else if (c.kind == 1) {
        const PF_Pixel16& p = reinterpret_cast<const PF_Pixel16*>(row)[37];
        argb[0] = p.alpha, argb[1] = p.red, argb[2] = p.green, argb[3] = p.blue;
      } else {
        const PF_PixelFloat& p = reinterpret_cast<const PF_PixelFloat*>(row)[37];
        argb[0] = p.alpha, argb[1] = p.red, argb[2] = p.green, argb[3] = p.blue;
      }
      const double want[4] = {255, 37, 21, 7};
      for (int i = 0; i < 4; ++i) {
        const double expected =
            c.scaleTo == 1 ? double(float(want[i] / 255.0)) : std::round(want[i] * c.scaleTo / 255.0);
        EXPECT_EQ(argb[i], expected) << "channel " << i;
      }
      h.ReleaseRaster(copy);
    });
    ExpectAllReturned(fx);
  }
}

// ---------------------------------------------------------------- layer frames

// Progressive: frame f of the effect's frames from the current time t with
// local step s is the input at (f - t / s) x s + t, truncated toward zero
// (and clamped as any input copy).
TEST(RasterCopies, ProgressiveFrameTime) {
  const struct {
    double frame;
    A_long current, localStep;
    int checkedOutAt;
  } kCases[] = {
      {5, 4, 2, 10},   // (5 - 2) x 2 + 4
      {2.6, 3, 2, 5},  // (2.6 - 1.5) x 2 + 3 = 5.2
      {0, 7, 3, 0},    // (0 - 7/3) x 3 + 7
      {1.5, 0, 1, 1},  // 1.5 truncated
      {-1.5, 0, 1, 0}, // -1 clamped to the composition's start
  };
  svtest::HostedEffect fx;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.frame);
    fx.Run(
        [&](PluginHost_AE_Impl& h) {
          PluginRaster_API* frame = h.GetLayerFrame(c.frame, 0, false);
          ExpectCard8(frame, c.checkedOutAt);
          h.ReleaseRaster(frame);
        },
        {nullptr, [&](PF_InData& in) {
           in.current_time = c.current;
           in.local_time_step = c.localStep;
         }});
    EXPECT_EQ(CheckoutTimes(fx), std::vector<int>{c.checkedOutAt});
  }
  ExpectAllReturned(fx);
}

// Field rendering: frame f is built from the input at 2 x step x f
// (truncated) and one step later; every other row comes from the later one,
// the even rows when evenRowsFromNext is set, else the odd rows.
TEST(RasterCopies, FieldFrameInterleavesTwoTimes) {
  const struct {
    double frame;
    bool evenRowsFromNext;
    int first, next; // times of the two copies
  } kCases[] = {{3, true, 6, 7}, {3, false, 6, 7}, {2.75, true, 5, 6}, {0, false, 0, 1}};
  svhost::HostOptions options;
  options.field = PF_Field_UPPER;
  svtest::HostedEffect fx(options);
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::to_string(c.frame) + (c.evenRowsFromNext ? " even" : " odd"));
    fx.Run([&](PluginHost_AE_Impl& h) {
      PluginRaster_API* frame = h.GetLayerFrame(c.frame, 0, c.evenRowsFromNext);
      ASSERT_NE(frame, nullptr);
      const PF_EffectWorld& w = ImageOf(frame);
      int wrong = 0;
      for (A_long y = 0; y < kCardHeight; ++y) {
        const bool fromNext = (y % 2 == 0) == c.evenRowsFromNext;
        for (A_long x = 0; x < kCardWidth; ++x) {
          const PF_Pixel p = Pixel8(w, x, y);
          wrong += p.red != x || p.green != y || p.blue != Blue(fromNext ? c.next : c.first);
        }
      }
      EXPECT_EQ(wrong, 0);
      h.ReleaseRaster(frame);
    });
    EXPECT_EQ(CheckoutTimes(fx), (std::vector<int>{c.first, c.next}));
  }
  ExpectAllReturned(fx); // the later field's copy went back
}

// ---------------------------------------------------------------- descriptions

// Parameter and output images are described at full range (16-bit value
// scale 2.0), any other raster's at half (0.5). On an old host the output's
// depth decides for every image.
TEST(RasterCopies, DescriptionsOfParameterAndOutputImages) {
  enum Via { kParam, kOutput, kRaster };
  const struct {
    const char* name;
    PF_SpecVersion version;
    A_long format; // of the described image and the output
    Via via;
    int32_t layout, bytesPerPixel;
    float valueScale;
  } kCases[] = {
      {"16-bit parameter", {13, 28}, PF_FourCC("ae16"), kParam, 3, 8, 2.0f},
      {"16-bit output", {13, 28}, PF_FourCC("ae16"), kOutput, 3, 8, 2.0f},
      {"16-bit raster", {13, 28}, PF_FourCC("ae16"), kRaster, 3, 8, 0.5f},
      {"old host, deep parameter", {11, 0}, PF_FourCC("ae16"), kParam, 3, 8, 2.0f},
      {"old host, deep raster", {11, 0}, PF_FourCC("ae16"), kRaster, 3, 8, 0.5f},
      {"8-bit ARGB parameter", {13, 28}, PF_FourCC("argb"), kParam, 0, 4, 1.0f},
      {"8-bit BGRA output", {13, 28}, PF_FourCC("bgra"), kOutput, 1, 4, 1.0f},
      {"float parameter", {13, 28}, PF_FourCC("ae32"), kParam, 9, 16, 1.0f},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    svtest::HostedEffect fx;
    PF_EffectWorld image = fx.NewWorld(5, 3, c.format);
    PF_EffectWorld output = fx.NewWorld(5, 3, c.format);
    PluginRasterInfo info{};
    info.flag = 7;
    fx.Run(
        [&](PluginHost_AE_Impl& h) {
          h.params[0]->u.ld = image;
          if (c.via == kParam) h.DescribeParamRaster(0, &info);
          if (c.via == kOutput) h.DescribeOutputRaster(&info);
          if (c.via == kRaster) {
            PluginRaster_API* raster = h.NewParamRaster(0);
            h.DescribeRaster(raster, &info);
            delete raster;
          }
        },
        {&output, [&](PF_InData& in) { in.version = c.version; }});
    const PF_EffectWorld& described = c.via == kOutput ? output : image;
    EXPECT_EQ(info.layout, c.layout);
    EXPECT_EQ(info.bytesPerPixel, c.bytesPerPixel);
    EXPECT_EQ(info.valueScale, c.valueScale);
    EXPECT_EQ(info.width, 5);
    EXPECT_EQ(info.height, 3);
    EXPECT_EQ(info.rowBytes, described.rowbytes);
    EXPECT_EQ(info.data, static_cast<void*>(described.data));
    EXPECT_EQ(info.flag, 0);
  }
}

// ---------------------------------------------------------------- rasters from handles

// Who owns the record and its handle: taken over (handle disposed, record
// deleted) whenever a raster comes back, even one whose image the host
// refused; left with the caller when the layout is refused.
TEST(RasterCopies, RasterFromHandleTakesOverRecordAndHandleOnlyWhenItMakesARaster) {
  const struct {
    const char* name;
    int32_t layout, width;
    bool raster, imageMade;
  } kCases[] = {
      {"8-bit ARGB", 0, 4, true, true},
      {"8-bit BGRA", 1, 4, true, true},
      {"8-bit, code 19", 19, 4, true, true},
      {"the host refuses the image", 0, -1, true, false},
      {"16-bit layout refused", 3, 4, false, false},
      {"float layout refused", 9, 4, false, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    svtest::HostedEffect fx;
    const size_t handlesBefore = fx.host().handles().LiveCount();
    fx.Run([&](PluginHost_AE_Impl& h) {
      PF_Handle handle = h.NewHandle(16);
      auto* record = new PluginRasterHandle{handle, c.layout, c.width, 3};
      PluginRaster_API* raster = h.NewRasterFromHandle(record);
      EXPECT_EQ(raster != nullptr, c.raster);
      EXPECT_EQ(fx.host().handles().IsLive(handle), !c.raster);
      if (!raster) {
        // Still the caller's, unchanged.
        EXPECT_EQ(record->handle, handle);
        EXPECT_EQ(record->layout, c.layout);
        h.DisposeHandle(record->handle);
        delete record;
        return;
      }
      const json newWorld = fx.Calls("new_world").at(0)["args"];
      EXPECT_EQ(newWorld, json({{"width", c.width}, {"height", 3}, {"flags", 0}}));
      if (c.imageMade) {
        EXPECT_EQ(raster->GetWidth(), c.width);
        EXPECT_EQ(raster->GetHeight(), 3);
      }
      h.ReleaseRaster(raster);
      EXPECT_EQ(fx.Calls("dispose_world").size(), c.imageMade ? 1u : 0u);
    });
    EXPECT_EQ(fx.host().handles().LiveCount(), handlesBefore);
    ExpectAllReturned(fx);
  }
}

// ---------------------------------------------------------------- float readers

// ReadFloatParam, and ReadSliderParam with any negative mode, read the
// 64-bit float value; other modes the 16.16 value.
TEST(RasterCopies, SliderReadersByMode) {
  const struct {
    const char* name;
    PF_ParamType type;
    int32_t mode; // INT32_MIN: through ReadFloatParam
    double expected;
  } kCases[] = {
      {"float slider, ReadFloatParam", PF_Param_FLOAT_SLIDER, INT32_MIN, 0.1},
      {"float slider, mode -1", PF_Param_FLOAT_SLIDER, -1, 0.1},
      {"float slider, mode -1000", PF_Param_FLOAT_SLIDER, -1000, 0.1},
      {"fixed slider, mode 0", PF_Param_FIX_SLIDER, 0, -2.25},
      {"fixed slider, mode 3", PF_Param_FIX_SLIDER, 3, -2.25},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    svtest::HostedEffect fx;
    fx.Retype(4, c.type);
    if (c.type == PF_Param_FLOAT_SLIDER)
      fx.effect().params[4].def.u.fs_d.value = 0.1; // not a float32 value
    else
      fx.effect().params[4].def.u.fd.value = -147456; // -2.25 in 16.16
    const PluginTime at{3, 1, 30};
    double value = 0;
    fx.Run([&](PluginHost_AE_Impl& h) {
      const PF_Err err =
          c.mode == INT32_MIN ? h.ReadFloatParam(4, 0, &at, &value) : h.ReadSliderParam(4, c.mode, &at, &value);
      EXPECT_EQ(err, PF_Err_NONE);
    });
    EXPECT_EQ(value, c.expected);
    EXPECT_EQ(fx.Calls("checkout_param").at(0)["args"]["time"], 3);
    EXPECT_EQ(fx.Calls("checkin_param").size(), 1u);
  }
}

// A float colour read whose checkout the host refuses returns the host's
// error and leaves the outputs; nothing was checked out, nothing goes back.
TEST(RasterCopies, FloatColourOfARefusedCheckoutIsTheHostsError) {
  svtest::HostedEffect fx;
  const PluginTime at{0, 1, 30};
  fx.Run([&](PluginHost_AE_Impl& h) {
    double r = -1, g = -1, b = -1;
    EXPECT_EQ(h.ReadFloatColorParam(99, 0, &r, &g, &b, &at), PF_Err_INVALID_INDEX);
    EXPECT_EQ(r, -1);
    EXPECT_TRUE(fx.Calls("checkin_param").empty());
  });
  EXPECT_EQ(fx.host().messages().List(), Messages{});
}

// ---------------------------------------------------------------- copies and clears

// Pixel (x, y) holds red x and green y, opaque.
void PaintCoordinates(PF_EffectWorld& world) {
  for (A_long y = 0; y < world.height; ++y)
    for (A_long x = 0; x < world.width; ++x) Pixel8(world, x, y) = PF_Pixel{255, A_u_char(x), A_u_char(y), 0};
}

// The rectangles reach the host as {left, top, right, bottom}: source
// columns 2..3 of rows 1..2 land at columns 1..2 of rows 0..1.
TEST(RasterCopies, RectangleCopyHandsTheHostLeftTopRightBottom) {
  svtest::HostedEffect fx;
  fx.Run([&](PluginHost_AE_Impl& h) {
    int32_t err = 0;
    PluginRaster_API* source = h.NewRaster(4, 4, 0, &err, 0);
    PluginRaster_API* destination = h.NewRaster(4, 4, 0, &err, 0);
    PaintCoordinates(ImageOf(source));
    const PluginRect from{1, 2, 3, 4}; // top, left, bottom, right
    const PluginRect to{0, 1, 2, 3};
    EXPECT_EQ(h.CopyRasterRect(source, destination, &from, &to), PF_Err_NONE);
    const json args = fx.Calls("copy").at(0)["args"];
    EXPECT_EQ(args["srcRect"], json({2, 1, 4, 3}));
    EXPECT_EQ(args["dstRect"], json({1, 0, 3, 2}));
    const PF_EffectWorld& d = ImageOf(destination);
    EXPECT_EQ(svtest::Picture8(d, [](const PF_Pixel& p) { return p.alpha == 255; }), ".XX.|.XX.|....|....");
    EXPECT_EQ(Pixel8(d, 1, 0).red, 2);
    EXPECT_EQ(Pixel8(d, 1, 0).green, 1);
    EXPECT_EQ(Pixel8(d, 2, 1).red, 3);
    EXPECT_EQ(Pixel8(d, 2, 1).green, 2);
    h.ReleaseRaster(source);
    h.ReleaseRaster(destination);
  });
  ExpectAllReturned(fx);
}

// Whole-image copies and clears: each works on exactly its images, through
// the host's copy and fill with no rectangle.
TEST(RasterCopies, WholeImageCopiesAndClears) {
  enum Op { kCopyRaster, kCopyInputToOutput, kClearOutput, kClearRaster };
  const struct {
    const char* name;
    Op op;
    const char* fn;
    bool outputPainted, rasterPainted; // afterwards
  } kCases[] = {
      {"CopyRaster", kCopyRaster, "copy", false, true},
      {"CopyInputToOutput", kCopyInputToOutput, "copy", true, false},
      {"ClearOutput", kClearOutput, "fill", false, false},
      {"ClearRaster", kClearRaster, "fill", false, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    svtest::HostedEffect fx;
    PF_EffectWorld input = fx.NewWorld(3, 2);
    PF_EffectWorld output = fx.NewWorld(3, 2);
    PaintCoordinates(input);
    if (c.op == kClearOutput) PaintCoordinates(output);
    bool rasterPainted = false;
    fx.Run(
        [&](PluginHost_AE_Impl& h) {
          h.params[0]->u.ld = input;
          int32_t err = 0;
          PluginRaster_API* raster = h.NewRaster(3, 2, 0, &err, 0);
          PluginRaster_API* painted = h.NewRaster(3, 2, 0, &err, 0);
          PaintCoordinates(ImageOf(painted));
          if (c.op == kClearRaster) PaintCoordinates(ImageOf(raster));
          fx.host().trace().ClearKept();
          PF_Err result = -1;
          switch (c.op) {
            case kCopyRaster: result = h.CopyRaster(painted, raster); break;
            case kCopyInputToOutput: result = h.CopyInputToOutput(); break;
            case kClearOutput: result = h.ClearOutput(); break;
            case kClearRaster: result = h.ClearRaster(raster); break;
          }
          EXPECT_EQ(result, PF_Err_NONE);
          const auto calls = fx.Calls(c.fn);
          ASSERT_EQ(calls.size(), 1u);
          for (const char* key : {"rect", "srcRect", "dstRect"})
            if (calls[0]["args"].contains(key)) {
              EXPECT_EQ(calls[0]["args"][key], nullptr) << key;
            }
          rasterPainted = std::memcmp(&Pixel8(ImageOf(raster), 2, 1), &Pixel8(input, 2, 1), sizeof(PF_Pixel)) == 0;
          h.ReleaseRaster(raster);
          h.ReleaseRaster(painted);
        },
        {&output});
    const PF_Pixel corner = Pixel8(output, 2, 1);
    EXPECT_EQ(std::memcmp(&corner, &Pixel8(input, 2, 1), sizeof corner) == 0, c.outputPainted);
    EXPECT_EQ(rasterPainted, c.rasterPainted);
    if (!c.outputPainted) {
      EXPECT_EQ(corner.alpha, 0);
      EXPECT_EQ(corner.red, 0);
    }
  }
}

// b becomes the old b laid over a: with two opaque images and full level,
// the opacity decides how much of b stays on top.
TEST(RasterCopies, BlendLaysTheOldBOverA) {
  const struct {
    double opacity;
    PF_Pixel result; // a red, b blue
  } kCases[] = {
      {1.0, {255, 0, 0, 255}},   // b on top, opaque: b
      {0.0, {255, 255, 0, 0}},   // b invisible: a
      {0.5, {255, 128, 0, 127}}, // 0.5 x 255 truncated: 127 of 255 of b over a
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.opacity);
    svtest::HostedEffect fx;
    fx.Run([&](PluginHost_AE_Impl& h) {
      int32_t err = 0;
      PluginRaster_API* a = h.NewRaster(2, 2, 0, &err, 0);
      PluginRaster_API* b = h.NewRaster(2, 2, 0, &err, 0);
      const PF_Pixel red{255, 255, 0, 0}, blue{255, 0, 0, 255};
      h.inData->utils->fill(h.inData->effect_ref, &red, nullptr, &ImageOf(a));
      h.inData->utils->fill(h.inData->effect_ref, &blue, nullptr, &ImageOf(b));
      EXPECT_EQ(h.BlendRasters(PF_Xfer_IN_FRONT, c.opacity, 1.0, a, b), PF_Err_NONE);
      EXPECT_EQ(
          svtest::Picture8(ImageOf(b), [&](const PF_Pixel& p) { return std::memcmp(&p, &c.result, sizeof p) == 0; }),
          "XX|XX");
      EXPECT_EQ(Pixel8(ImageOf(a), 1, 1).red, 255) << "a is left alone";
      h.ReleaseRaster(a);
      h.ReleaseRaster(b);
    });
    ExpectAllReturned(fx);
  }
}

// A scratch image the host cannot make ends the blend with the host's error,
// b untouched, and the host is never handed the world it did not make.
TEST(RasterCopies, BlendWhoseScratchImageFailsDisposesNothingOfTheHosts) {
  svtest::HostedEffect fx;
  fx.Run([&](PluginHost_AE_Impl& h) {
    int32_t err = 0;
    PluginRaster_API* a = h.NewRaster(2, 2, 0, &err, 0);
    PF_EffectWorld tooWide = fx.NewWorld(2, 2);
    tooWide.width = -1; // the scratch image gets b's size
    PluginRaster_AE_Impl b(&tooWide, &h, false);
    fx.host().trace().ClearKept();
    EXPECT_EQ(h.BlendRasters(PF_Xfer_IN_FRONT, 1.0, 1.0, a, &b), PF_Err_BAD_CALLBACK_PARAM);
    EXPECT_EQ(fx.Calls("new_world").size(), 1u);
    EXPECT_TRUE(fx.Calls("dispose_world").empty());
    EXPECT_TRUE(fx.Calls("copy").empty());
    tooWide.width = 2;
    h.ReleaseRaster(a);
  });
  EXPECT_EQ(fx.host().messages().List(), Messages{});
}

// ---------------------------------------------------------------- disposal and redirection

TEST(RasterCopies, DisposalGoesToTheHostOnlyForImagesItMadeForTheRaster) {
  enum Make { kEight, kDeep, kFloat, kRefused, kParam, kOutput, kNone, kTwice };
  const struct {
    const char* name;
    Make make;
    int32_t result;
    size_t disposeWorld, worldSuiteDispose;
  } kCases[] = {
      {"8-bit", kEight, 0, 1, 0},           {"16-bit", kDeep, 0, 1, 0},
      {"float", kFloat, 0, 0, 1},           {"image the host refused", kRefused, 0, 0, 0},
      {"parameter image", kParam, 1, 0, 0}, {"output image", kOutput, 1, 0, 0},
      {"no raster", kNone, 0, 0, 0},        {"disposed before", kTwice, 0, 0, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    svtest::HostedEffect fx;
    PF_EffectWorld output = fx.NewWorld(2, 2);
    const size_t liveBefore = fx.host().worlds().LiveCount();
    fx.Run(
        [&](PluginHost_AE_Impl& h) {
          int32_t err = 0;
          PluginRaster_API* raster = nullptr;
          switch (c.make) {
            case kEight:
            case kTwice: raster = h.NewRaster(2, 2, 0, &err, 0); break;
            case kDeep: raster = h.NewRaster(2, 2, 1, &err, 0); break;
            case kFloat: raster = h.NewRaster(2, 2, 4, &err, 0); break;
            case kRefused: raster = h.NewRaster(-1, 2, 0, &err, 0); break;
            case kParam: raster = h.NewParamRaster(0); break;
            case kOutput: raster = h.NewOutputRaster(); break;
            case kNone: break;
          }
          if (c.make == kTwice) h.DisposeRasterWorld(raster);
          fx.host().trace().ClearKept();
          EXPECT_EQ(h.DisposeRasterWorld(raster), c.result);
          EXPECT_EQ(fx.Calls("dispose_world").size(), c.disposeWorld);
          EXPECT_EQ(fx.Calls("PF_DisposeWorld").size(), c.worldSuiteDispose);
          if (raster && c.result == 0) {
            EXPECT_EQ(raster->GetAEImpl()->world, nullptr) << "the record is gone";
          }
          if (c.make == kOutput) {
            EXPECT_EQ(raster->GetAEImpl()->world, &output) << "the output stays";
          }
          delete raster;
        },
        {&output});
    EXPECT_EQ(fx.host().worlds().LiveCount(), liveBefore);
    EXPECT_EQ(fx.host().messages().List(), Messages{});
  }
}

// After a redirection the output operations work on the raster's image; a
// raster without an After Effects image changes nothing.
TEST(RasterCopies, RedirectedOutputIsTheRastersImage) {
  svtest::HostedEffect fx;
  PF_EffectWorld output = fx.NewWorld(2, 2);
  PaintCoordinates(output);
  fx.Run(
      [&](PluginHost_AE_Impl& h) {
        int32_t err = 0;
        PluginRaster_API* raster = h.NewRaster(3, 5, 0, &err, 0);
        PaintCoordinates(ImageOf(raster));
        h.RedirectOutput(nullptr);
        EXPECT_EQ(h.output, &output);
        h.RedirectOutput(raster);
        EXPECT_EQ(h.output, &ImageOf(raster));
        EXPECT_EQ(h.GetOutputWidth(), 3);
        EXPECT_EQ(h.GetOutputHeight(), 5);
        PluginRasterInfo info{};
        h.DescribeOutputRaster(&info);
        EXPECT_EQ(info.data, static_cast<void*>(ImageOf(raster).data));
        EXPECT_EQ(h.ClearOutput(), PF_Err_NONE);
        EXPECT_EQ(Pixel8(ImageOf(raster), 2, 4).alpha, 0);
        h.ReleaseRaster(raster);
      },
      {&output});
  EXPECT_EQ(Pixel8(output, 1, 1).alpha, 255) << "the host's output was not cleared";
  EXPECT_EQ(fx.host().messages().List(), Messages{});
}

} // namespace
