// The host-services operations of PluginHost_AE_Impl against svhost: output
// geometry, host facts, handles, parameter readers and writers, cursor and
// colours, messages and the support library.
#include <gtest/gtest.h>

#include <string>

#include "hosted_effect.h"
#include "pf_suites.h"
#include "test_paths.h"

namespace {

using nlohmann::json;

// Indices into the effect's parameter array as the host layer numbers them; the tests index both
// h.params and fx.effect().params with them directly.
constexpr int kScale = 4;      // Wavecrest's Scale, a fixed slider (default 1.0)
constexpr int kChannel = 2;    // a popup, default 3 (Mix)
constexpr int kActive = 12;    // range 1 Active, a checkbox, on
constexpr int kCornerA = 14;   // range 1 corner A, a point
constexpr int kAudioLayer = 1; // a layer parameter

// Reads return_msg as a C string, so it stops at the first NUL; the message tests compare it
// against text already cut to PF_MAX_EFFECT_MSG_LEN.
std::string Message(const PF_OutData& out) { return std::string(out.return_msg); }

// ---------------------------------------------------------------- output geometry

TEST(HostServices, OutputSizeFollowsTheOutputUnlessOverridden) {
  // Each row is one command, with or without the 10 x 6 output, and may set an override first. An
  // override of -1 x -1 lets the output size show through again, and with neither an output nor an
  // override both sizes read -1.
  const struct {
    const char* what;
    bool withOutput;
    int32_t overrideWidth, overrideHeight;
    bool setOverride;
    int32_t width, height;
  } cases[] = {
      {"output, no override", true, 0, 0, false, 10, 6}, {"output, override cleared", true, -1, -1, true, 10, 6},
      {"output, override", true, 20, 8, true, 20, 8},    {"no output, no override", false, 0, 0, false, -1, -1},
      {"no output, override", false, 5, 4, true, 5, 4},
  };
  // One fixture and one output world serve every row. Each Run builds a new host object, so the 20
  // x 8 override of one row is gone by the next, where no output gives -1.
  svtest::HostedEffect fx;
  PF_EffectWorld output = fx.NewWorld(10, 6);
  for (const auto& c : cases) {
    fx.Run(
        [&](PluginHost_AE_Impl& h) {
          if (c.setOverride) h.SetOutputSizeOverride(c.overrideWidth, c.overrideHeight);
          EXPECT_EQ(h.GetOutputWidth(), c.width) << c.what;
          EXPECT_EQ(h.GetOutputHeight(), c.height) << c.what;
        },
        {c.withOutput ? &output : nullptr});
  }
}

// A smaller output is grown through out_data, the inner picture centred by
// the origin; the output record keeps describing the memory it has.
TEST(HostServices, EnsureOutputSizeAsksForTheSizeAndCentres) {
  // Origins are half the difference between requested and inner size: (20 - 6) / 2 = 7 and (10 -
  // 4) / 2 = 3. In the second row (20 - 25) / 2 = -2.5 becomes -2 and (10 - 13) / 2 = -1.5 becomes
  // -1. A request no larger than the 10 x 6 output leaves out_data's size and origin at 0.
  const struct {
    int32_t width, height;
    int16_t innerWidth, innerHeight;
    A_long outWidth, outHeight, originH, originV;
  } cases[] = {
      {20, 10, 6, 4, 20, 10, 7, 3},
      {20, 10, 25, 13, 20, 10, -2, -1}, // halves truncate toward zero
      {10, 6, 2, 2, 0, 0, 0, 0},        // already large enough: nothing happens
  };
  svtest::HostedEffect fx;
  PF_EffectWorld output = fx.NewWorld(10, 6);
  for (const auto& c : cases) {
    fx.Run(
        [&](PluginHost_AE_Impl& h) {
          h.EnsureOutputSize(c.width, c.height, c.innerWidth, c.innerHeight);
          EXPECT_EQ(h.outData->width, c.outWidth);
          EXPECT_EQ(h.outData->height, c.outHeight);
          EXPECT_EQ(h.outData->origin.h, c.originH);
          EXPECT_EQ(h.outData->origin.v, c.originV);
          // Only out_data asks for the larger size; the output record still reports the 10 pixels
          // it was allocated.
          EXPECT_EQ(h.output->width, 10);
        },
        {&output});
  }
}

// ---------------------------------------------------------------- host facts

TEST(HostServices, RatiosFromTheHostsRecords) {
  // The aspect is numerator over denominator, and a denominator of 0 gives 1.0. The layer size is
  // the 64 x 48 card times the downsample and truncated: 64 * 2/3 = 42.67 becomes 42, and 48 * 1/4
  // = 12.
  const struct {
    const char* what;
    PF_RationalScale aspect, downsampleX, downsampleY;
    double pixelAspect, scaleX, scaleY;
    int32_t layerWidth, layerHeight; // GetScaledLayerSize of the 64 x 48 card
  } cases[] = {
      {"square, full size", {1, 1}, {1, 1}, {1, 1}, 1.0, 1.0, 1.0, 64, 48},
      {"anamorphic, half by quarter", {4, 3}, {1, 2}, {1, 4}, 4.0 / 3.0, 0.5, 0.25, 32, 12},
      {"aspect denominator 0", {3, 0}, {2, 3}, {1, 1}, 1.0, 2.0 / 3.0, 1.0, 42, 48},
  };
  for (const auto& c : cases) {
    // Ratios are host options fixed when the fixture is built, so each row needs its own host.
    svhost::HostOptions options;
    options.pixelAspect = c.aspect;
    options.downsampleX = c.downsampleX;
    options.downsampleY = c.downsampleY;
    svtest::HostedEffect fx(options);
    fx.Run([&](PluginHost_AE_Impl& h) {
      EXPECT_EQ(h.GetPixelAspectRatio(), c.pixelAspect) << c.what;
      EXPECT_EQ(h.GetDownsampleX(), c.scaleX) << c.what;
      EXPECT_EQ(h.GetDownsampleY(), c.scaleY) << c.what;
      int32_t width = 0, height = 0;
      h.GetScaledLayerSize(&width, &height);
      EXPECT_EQ(width, c.layerWidth) << c.what;
      EXPECT_EQ(height, c.layerHeight) << c.what;
      int32_t err = 0;
      // A 1 x 1 raster exists only so DescribeRaster can report the aspect as a float; it is
      // released in the same command.
      PluginRaster_API* raster = h.NewRaster(1, 1, 0, &err, 0);
      PluginRasterInfo info{};
      h.DescribeRaster(raster, &info);
      EXPECT_EQ(info.pixelAspect, float(c.pixelAspect)) << c.what;
      h.ReleaseRaster(raster);
    });
  }
}

TEST(HostServices, RenderSettingsFromTheHostsRecords) {
  svhost::HostOptions options;
  options.quality = PF_Quality_LO;
  options.field = PF_Field_LOWER;
  // Angles are 16.16 fixed values: 180 << 16 reads back as 180.0 degrees, and -(90 << 16) as
  // -90.0.
  options.shutterAngle = 180 << 16;
  options.shutterPhase = -(90 << 16);
  svtest::HostedEffect fx(options);
  // Time 15 on a scale of 30 reads back as the raw value 15. The total of 60 is the composition's
  // 2 seconds at 30 fps, and the lower field gives two fields per frame.
  fx.host().SetCurrentTime(A_Time{15, 30});
  fx.Run([&](PluginHost_AE_Impl& h) {
    EXPECT_FALSE(h.IsHighQuality());
    EXPECT_EQ(h.GetFieldsPerFrame(), 2);
    EXPECT_EQ(h.GetShutterAngle(), 180.0f);
    EXPECT_EQ(h.GetShutterPhase(), -90.0f);
    EXPECT_EQ(h.GetCurrentTime(), 15);
    EXPECT_EQ(h.GetTotalTime(), 60);
    float rate = 0;
    EXPECT_TRUE(h.GetFrameRate(&rate));
    EXPECT_EQ(rate, 30.0f);
  });
}

// ---------------------------------------------------------------- handles

TEST(HostServices, NewHandleAsksForTheMagnitudeOfTheSize) {
  svtest::HostedEffect fx;
  fx.Run([&](PluginHost_AE_Impl& h) {
    // A negative size is taken by its magnitude: the host is asked for 16 bytes, and the traced
    // call records 16.
    PF_Handle handle = h.NewHandle(-16);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(fx.host().handles().Size(handle), 16u);
    EXPECT_EQ(fx.Calls("host_new_handle").at(0)["args"]["size"], 16);
    EXPECT_NE(h.LockHandle(handle), nullptr);
    h.UnlockHandle(handle);
    h.DisposeHandle(handle);
    // Disposal returns the handle to the host, which then no longer counts it as live.
    EXPECT_FALSE(fx.host().handles().IsLive(handle));
  });
}

// ---------------------------------------------------------------- parameter readers

// Each reader checks the parameter out at exactly the time it is given,
// converts the value and checks it back in.
TEST(HostServices, ReadersConvertCheckedOutValues) {
  // No host options and no masks; the Channel popup is stored as 1, and corner A sits at pixel
  // (16, 12) of the 64 x 48 output.
  svtest::HostedEffect fx(svtest::HostedSetup{{}, nullptr, {{"2", 1}, {"14", {16, 12}}}});
  PF_EffectWorld output = fx.NewWorld(64, 48);
  // Value 15, step 1, scale 30; every checkout below must carry exactly these three.
  const PluginTime at{15, 1, 30};
  fx.Run(
      [&](PluginHost_AE_Impl& h) {
        double fixed = 0, slider = 0, x = 0, y = 0;
        int32_t active = 0, channel = -1;
        EXPECT_EQ(h.ReadFixedParam(kScale, 0, &at, &fixed), PF_Err_NONE);
        EXPECT_EQ(h.ReadSliderParam(kScale, 0, &at, &slider), PF_Err_NONE);
        EXPECT_EQ(h.ReadIntParam(kActive, 0, &at, &active), PF_Err_NONE);
        EXPECT_EQ(h.ReadPopupParam(kChannel, 0, &at, &channel), PF_Err_NONE);
        EXPECT_EQ(h.ReadPointParam(kCornerA, 0, &at, &x, &y), PF_Err_NONE);
        EXPECT_EQ(fixed, 1.0);
        EXPECT_EQ(slider, 1.0);
        EXPECT_EQ(active, 1);
        EXPECT_EQ(channel, 0); // the first entry (stored 1)
        EXPECT_EQ(x, 0.25);    // 16 of 64 pixels
        EXPECT_EQ(y, 0.25);    // 12 of 48
        const auto checkouts = fx.Calls("checkout_param");
        ASSERT_EQ(checkouts.size(), 5u);
        // The index is copied from the call itself, so only time, step and scale are compared
        // across the five reads.
        for (const json& c : checkouts)
          EXPECT_EQ(c["args"], json({{"index", c["args"]["index"]}, {"time", 15}, {"step", 1}, {"scale", 30}}));
        EXPECT_EQ(fx.Calls("checkin_param").size(), 5u);
      },
      {&output});
  // The host noted nothing, so each of the five checkouts was checked back in.
  EXPECT_EQ(fx.host().messages().List(), std::vector<std::string>());
}

// A checkout the host refuses leaves the output as it was and returns the
// host's error; nothing was checked out, so nothing is checked in.
TEST(HostServices, RefusedCheckoutLeavesTheOutput) {
  svtest::HostedEffect fx;
  const PluginTime at{0, 1, 30};
  fx.Run([&](PluginHost_AE_Impl& h) {
    double value = -7;
    int32_t choice = -7;
    // Index 99 is beyond the parameters, so the host's PF_Err_INVALID_INDEX comes back unchanged
    // and -7 stays in place.
    EXPECT_EQ(h.ReadFixedParam(99, 0, &at, &value), PF_Err_INVALID_INDEX);
    EXPECT_EQ(h.ReadPopupParam(99, 0, &at, &choice), PF_Err_INVALID_INDEX);
    EXPECT_EQ(value, -7);
    EXPECT_EQ(choice, -7);
    EXPECT_TRUE(fx.Calls("checkin_param").empty());
  });
}

TEST(HostServices, CheckboxIsReadFromTheParameterArrayWithoutCheckout) {
  svtest::HostedEffect fx;
  for (const bool withParams : {true, false}) {
    fx.Run(
        [&](PluginHost_AE_Impl& h) {
          // Starts from the opposite of the expected answer, so the reader must write it: with an
          // array it reports on, and without one it reports off.
          bool on = !withParams;
          h.IsCheckboxOn(kActive, 0, nullptr, &on);
          EXPECT_EQ(on, withParams);
          EXPECT_TRUE(fx.Calls("checkout_param").empty());
        },
        {nullptr, nullptr, withParams});
  }
}

// Colours: 8-bit through checkout, float through the ColorParam suite (with
// a time) or straight from the parameter array (without one).
TEST(HostServices, ColourReaders) {
  svtest::HostedEffect fx;
  // Retype zeroes the union, so only the colour written next is in it.
  fx.Retype(5, PF_Param_COLOR);
  // PF_Pixel is alpha, red, green, blue, so the 8-bit reader gives 51 / 255 = 0.2, 102 / 255 = 0.4
  // and 255 / 255 = 1.0.
  fx.effect().params[5].def.u.cd.value = PF_Pixel{255, 51, 102, 255};
  const PluginTime at{0, 1, 30};
  fx.Run([&](PluginHost_AE_Impl& h) {
    double r = 0, g = 0, b = 0;
    EXPECT_EQ(h.ReadColorParam(5, 0, &at, &r, &g, &b), PF_Err_NONE);
    EXPECT_DOUBLE_EQ(r, 0.2);
    EXPECT_DOUBLE_EQ(g, 0.4);
    EXPECT_DOUBLE_EQ(b, 1.0);
    for (const PluginTime* time : {&at, static_cast<const PluginTime*>(nullptr)}) {
      r = g = b = 0;
      // The float reader keeps the 0 to 255 range, giving 51, 102 and 255, both through the suite
      // with a time and from the array without one.
      EXPECT_EQ(h.ReadFloatColorParam(5, 0, &r, &g, &b, time), 0);
      EXPECT_NEAR(r, 51.0, 1e-4);
      EXPECT_NEAR(g, 102.0, 1e-4);
      EXPECT_NEAR(b, 255.0, 1e-4);
    }
    // The host refuses anything but a colour parameter: 1, and the checked-out
    // record goes back.
    r = -1;
    EXPECT_EQ(h.ReadFloatColorParam(kScale, 0, &r, &g, &b, &at), 1);
    EXPECT_EQ(r, -1);
  });
  EXPECT_EQ(fx.host().messages().List(), std::vector<std::string>());
}

TEST(HostServices, FloatColourNeedsTheColorParamSuite) {
  svtest::HostedEffect fx;
  fx.host().suites().Remove(kPFColorParamSuite, kPFColorParamSuiteVersion1);
  PF_OutData out{};
  fx.Run([&](PluginHost_AE_Impl& h) {
    double r = -1, g = -1, b = -1;
    // Without the suite the reader returns 1, leaves its outputs alone and flags a displayed error
    // naming the suite.
    EXPECT_EQ(h.ReadFloatColorParam(5, 0, &r, &g, &b, nullptr), 1);
    EXPECT_EQ(r, -1);
    EXPECT_NE(h.worldSuite, nullptr);
    // Copies the record so its message and flags can be checked after the command ends.
    out = *h.outData;
  });
  EXPECT_EQ(Message(out), "Couldn't load kPFColorParamSuite.");
  EXPECT_TRUE(out.out_flags & PF_OutFlag_DISPLAY_ERROR_MESSAGE);
}

// ---------------------------------------------------------------- parameter writers

TEST(HostServices, FixedAndPointWritesRoundHalfAwayFromZero) {
  svtest::HostedEffect fx;
  PF_EffectWorld output = fx.NewWorld(64, 48);
  fx.Run(
      [&](PluginHost_AE_Impl& h) {
        // -0.5 * 65536 is exactly -32768 in 16.16.
        const double minusHalf = -0.5;
        h.SetFixedParam(kScale, 0, &minusHalf);
        EXPECT_EQ(h.params[kScale]->u.fd.value, -32768);
        // Fractions are scaled by the output size: 0.25 * 64 = 16 and 0.5 * 48 = 24 pixels, each
        // stored as 16.16.
        h.SetPointParam(kCornerA, 0, 0.25, 0.5); // fractions of the output
        EXPECT_EQ(h.params[kCornerA]->u.td.x_value, 16 << 16);
        EXPECT_EQ(h.params[kCornerA]->u.td.y_value, 24 << 16);
      },
      {&output});
  // The written values reach the host's own copy of the parameters after the command.
  EXPECT_EQ(fx.effect().params[kScale].def.u.fd.value, -32768);
  EXPECT_EQ(fx.effect().params[kCornerA].def.u.td.x_value, 16 << 16);
}

// ---------------------------------------------------------------- cursor, colours, mouse

TEST(HostServices, CursorAndColourKindsMapToHostCodes) {
  // Kinds 0, 1 and 2 map to a cursor and an app colour type. Kinds 3 and -1 return 1 and never
  // reach the host, not even to acquire the App suite.
  const struct {
    int32_t kind;
    PF_Err result;
    PF_CursorType cursor; // recorded by the host, -1 for no call
    PF_AppColorType colorType;
  } cases[] = {
      {0, PF_Err_NONE, PF_Cursor_ARROW, 0},
      {1, PF_Err_NONE, PF_Cursor_WATCH_N_WAIT, 6},
      {2, PF_Err_NONE, PF_Cursor_FINGER_POINTER, 5},
      {3, 1, -1, -1},
      {-1, 1, -1, -1},
  };
  svtest::HostedEffect fx;
  // Colour 6 gets distinct 16-bit channels so the >> 8 conversion shows: 0xFFFF gives 255, 0x8000
  // gives 128 and 0x00FF gives 0.
  fx.host().ui().colors[6] = PF_App_Color{0xFFFF, 0x8000, 0x00FF};
  for (const auto& c : cases) {
    // The host's UI records build up across commands, so they are cleared for each row.
    fx.host().ui().cursorsSet.clear();
    fx.host().ui().colorsAsked.clear();
    int32_t r = -1, g = -1, b = -1;
    fx.Run([&](PluginHost_AE_Impl& h) {
      EXPECT_EQ(h.SetCursor(c.kind), c.result) << c.kind;
      EXPECT_EQ(h.GetAppColor(c.kind, &r, &g, &b), c.result) << c.kind;
    });
    const auto& ui = fx.host().ui();
    if (c.cursor < 0) {
      EXPECT_TRUE(ui.cursorsSet.empty()) << c.kind;
      EXPECT_TRUE(ui.colorsAsked.empty()) << c.kind;
      EXPECT_EQ(r, -1) << c.kind;
      // No row that is refused may acquire the App suite.
      for (const json& call : fx.Calls("AcquireSuite")) EXPECT_NE(call["args"]["name"], kPFAppSuite) << c.kind;
      continue;
    }
    EXPECT_EQ(ui.cursorsSet, std::vector<PF_CursorType>{c.cursor}) << c.kind;
    EXPECT_EQ(ui.colorsAsked, std::vector<PF_AppColorType>{c.colorType}) << c.kind;
    const PF_App_Color color = ui.ColorOf(c.colorType);
    EXPECT_EQ(r, color.red >> 8) << c.kind;
    EXPECT_EQ(g, color.green >> 8) << c.kind;
    EXPECT_EQ(b, color.blue >> 8) << c.kind;
  }
}

TEST(HostServices, InterfaceBackgroundAndMouse) {
  svtest::HostedEffect fx;
  fx.host().ui().mouse = PF_Point{12, 34};
  fx.Run([&](PluginHost_AE_Impl& h) {
    int32_t r = 0, g = 0, b = 0, x = 0, y = 0;
    EXPECT_EQ(h.GetAppColor(0, &r, &g, &b), PF_Err_NONE);
    // Kind 0 is the background colour; the host's 16-bit value is reported as 35 in each channel
    // after the shift.
    EXPECT_EQ(r, 35);
    EXPECT_EQ(g, 35);
    EXPECT_EQ(b, 35);
    EXPECT_EQ(h.GetMousePosition(&x, &y), PF_Err_NONE);
    EXPECT_EQ(x, 12);
    EXPECT_EQ(y, 34);
  });
  EXPECT_EQ(fx.host().messages().List(), std::vector<std::string>()); // every App suite use was released
}

TEST(HostServices, WithoutTheAppSuiteCursorColourAndMouseFail) {
  svtest::HostedEffect fx;
  // With the App suite gone, each of the three calls returns PF_Err_BAD_CALLBACK_PARAM, leaves its
  // outputs untouched and flags a displayed error.
  fx.host().suites().Remove(kPFAppSuite, kPFAppSuiteVersion6);
  PF_OutData out{};
  fx.Run([&](PluginHost_AE_Impl& h) {
    int32_t r = -1, g = -1, b = -1, x = -1, y = -1;
    EXPECT_EQ(h.SetCursor(0), PF_Err_BAD_CALLBACK_PARAM);
    EXPECT_EQ(h.GetAppColor(0, &r, &g, &b), PF_Err_BAD_CALLBACK_PARAM);
    EXPECT_EQ(h.GetMousePosition(&x, &y), PF_Err_BAD_CALLBACK_PARAM);
    EXPECT_EQ(r, -1);
    EXPECT_EQ(x, -1);
    out = *h.outData;
  });
  EXPECT_EQ(Message(out), "Failed to acquire PFAppSuite4.");
  EXPECT_TRUE(out.out_flags & PF_OutFlag_DISPLAY_ERROR_MESSAGE);
}

// ---------------------------------------------------------------- messages

TEST(HostServices, MessagesAreCutToTheHostsBuffer) {
  // 300 characters is more than the host's message buffer, so the reported text is cut to
  // PF_MAX_EFFECT_MSG_LEN.
  const std::string longText(300, 'x');
  svtest::HostedEffect fx;
  fx.Run([&](PluginHost_AE_Impl& h) {
    // Title and text are joined by a newline, and a plain message raises no error flag.
    h.SetReturnMessage(0, 0, 0, "Title", "text");
    EXPECT_EQ(Message(*h.outData), "Title\ntext");
    EXPECT_FALSE(h.outData->out_flags & PF_OutFlag_DISPLAY_ERROR_MESSAGE);
    // ReportError both truncates and sets PF_OutFlag_DISPLAY_ERROR_MESSAGE.
    h.ReportError(longText.c_str());
    EXPECT_EQ(Message(*h.outData), longText.substr(0, PF_MAX_EFFECT_MSG_LEN));
    EXPECT_TRUE(h.outData->out_flags & PF_OutFlag_DISPLAY_ERROR_MESSAGE);
  });
}

// ---------------------------------------------------------------- support library

// The library's module lives in an 8-byte handle kept as global data (any
// built library serves as the one to load here); a
// second load keeps the first, a library that does not load leaves a handle
// holding no module and the message naming the path.
TEST(HostServices, SupportLibrary) {
  const std::string missing = "/no/such/folder/" + std::string(260, 'm') + ".so";
  svtest::HostedEffect fx;
  fx.Run([&](PluginHost_AE_Impl& h) {
    ASSERT_EQ(h.inData->global_data, nullptr);
    // The first load puts a new handle in global_data of both in_data and out_data.
    EXPECT_EQ(h.LoadSupportLibrary(svtest::RipplefoldPlugin().c_str()), PF_Err_NONE);
    PF_Handle held = h.inData->global_data;
    EXPECT_EQ(h.outData->global_data, held);
    EXPECT_EQ(fx.host().handles().Size(held), 8u);
    // With a handle already present, even a path that cannot load returns PF_Err_NONE and
    // allocates nothing.
    EXPECT_EQ(h.LoadSupportLibrary(missing.c_str()), PF_Err_NONE); // loaded already: nothing happens
    EXPECT_EQ(h.inData->global_data, held);
    EXPECT_EQ(fx.Calls("host_new_handle").size(), 1u);
    EXPECT_NE(*static_cast<void**>(h.GetSupportLibrary()), nullptr);
    // Freeing disposes the handle and clears global_data, so the next load starts over.
    EXPECT_EQ(h.FreeSupportLibrary(), 0);
    EXPECT_EQ(h.inData->global_data, nullptr);
    EXPECT_FALSE(fx.host().handles().IsLive(held));

    // A failed load still returns 9001, keeps a handle whose module slot is null, and writes its
    // message without the error flag.
    EXPECT_EQ(h.LoadSupportLibrary(missing.c_str()), 9001);
    EXPECT_EQ(*static_cast<void**>(h.GetSupportLibrary()), nullptr);
    const std::string message = Message(*h.outData);
    EXPECT_EQ(message.size(), size_t(PF_MAX_EFFECT_MSG_LEN));
    EXPECT_EQ(message, ("Cannot load DLL " + missing).substr(0, PF_MAX_EFFECT_MSG_LEN));
    EXPECT_FALSE(h.outData->out_flags & PF_OutFlag_DISPLAY_ERROR_MESSAGE);
    // Freeing the second handle gives the second disposal note counted below.
    EXPECT_EQ(h.FreeSupportLibrary(), 0);
  });
  // The handle is kept locked for the life of the global data, so the host
  // notes each disposal of it.
  const auto& messages = fx.host().messages().List();
  ASSERT_EQ(messages.size(), 2u);
  for (const std::string& m : messages) EXPECT_NE(m.find("disposed while locked"), std::string::npos) << m;
}

TEST(HostServices, SupportLibraryNeedsTheHandleSuite) {
  svtest::HostedEffect fx;
  // Without the handle suite the load throws PF_Err_BAD_CALLBACK_PARAM instead of returning it,
  // and global_data stays null.
  fx.host().suites().Remove(kPFHandleSuite, kPFHandleSuiteVersion2);
  fx.Run([&](PluginHost_AE_Impl& h) {
    PF_Err thrown = PF_Err_NONE;
    try {
      h.LoadSupportLibrary(svtest::RipplefoldPlugin().c_str());
    } catch (PF_Err e) {
      thrown = e;
    }
    EXPECT_EQ(thrown, PF_Err_BAD_CALLBACK_PARAM);
    EXPECT_EQ(h.inData->global_data, nullptr);
  });
}

} // namespace
