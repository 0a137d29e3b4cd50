// svhost's image callbacks and World Suite called the way an effect calls
// them: worlds of every depth, their pixels, and compositing that refuses
// what the host does not implement.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

#include "pf_suites.h"
#include "project_fixture.h"

namespace {

// Runs `body` inside a command of a Wavecrest instance.
struct InCommand : svtest::ProjectFixture {
  // Applies the Wavecrest plugin once, so every Run of this fixture, and every test that shares
  // it, works on the same effect instance.
  InCommand() { fx = &Apply(svtest::WavecrestPlugin()); }

  // Runs body inside a PF_Cmd_EVENT command with the World Suite version 2 acquired from the basic
  // suite. A failed ASSERT in body returns only from body, so the suite is still released and the
  // command still returns PF_Err_NONE.
  void Run(const std::function<void(PF_InData&, const PF_WorldSuite2&)>& body) {
    host.CallInCommand(*fx, PF_Cmd_EVENT, [&](PF_InData* in, PF_OutData*, PF_ParamDef**, PF_LayerDef*) {
      const void* suite = nullptr;
      in->pica_basicP->AcquireSuite(kPFWorldSuite, kPFWorldSuiteVersion2, &suite);
      body(*in, *static_cast<const PF_WorldSuite2*>(suite));
      in->pica_basicP->ReleaseSuite(kPFWorldSuite, kPFWorldSuiteVersion2);
      return PF_Err_NONE;
    });
  }

  // Matches a substring in any message the host has collected since the fixture began. The
  // const_cast lets this const method call messages() on the fixture's host.
  bool Warned(const std::string& text) const {
    for (const auto& m : const_cast<svhost::Host&>(host).messages().List())
      if (m.find(text) != std::string::npos) return true;
    return false;
  }

  // Set by the constructor and dereferenced by Run.
  svhost::EffectInstance* fx = nullptr;
};

// Finds a pixel by stepping rowbytes per row, not width times pixel size, because the host pads
// rows. For example, if a 5-wide ARGB32 world has rowbytes 32, pixel (1, 2) starts at byte 2 * 32
// + 4 = 68.
template <typename Pixel>
Pixel& At(PF_EffectWorld& w, A_long x, A_long y) {
  return reinterpret_cast<Pixel*>(reinterpret_cast<char*>(w.data) + size_t(y) * w.rowbytes)[x];
}

// ---------------------------------------------------------------- worlds

TEST(ImageCallbacks, WorldsOfEveryDepth) {
  // Each row makes a 5 x 3 world one way and gives the format, pixel size and deep flag the host
  // must report for it. Only ARGB64 worlds carry PF_WorldFlag_DEEP; the 16-byte ARGB128 world does
  // not.
  const struct {
    const char* what;
    bool suite;               // World Suite PF_NewWorld, else util new_world
    PF_NewWorldFlags flags;   // new_world
    PF_PixelFormat requested; // PF_NewWorld
    PF_PixelFormat format;    // PF_GetPixelFormat afterwards
    int bytesPerPixel;
    bool deepFlag;
  } cases[] = {
      {"new_world", false, 0, 0, PF_PixelFormat_ARGB32, 4, false},
      {"new_world, cleared", false, PF_NewWorldFlag_CLEAR_PIXELS, 0, PF_PixelFormat_ARGB32, 4, false},
      {"new_world, deep", false, PF_NewWorldFlag_DEEP_PIXELS, 0, PF_PixelFormat_ARGB64, 8, true},
      {"PF_NewWorld argb", true, 0, PF_PixelFormat_ARGB32, PF_PixelFormat_ARGB32, 4, false},
      {"PF_NewWorld bgra", true, 0, PF_PixelFormat_BGRA32, PF_PixelFormat_BGRA32, 4, false},
      {"PF_NewWorld ae16", true, 0, PF_PixelFormat_ARGB64, PF_PixelFormat_ARGB64, 8, true},
      {"PF_NewWorld ae32", true, 0, PF_PixelFormat_ARGB128, PF_PixelFormat_ARGB128, 16, false},
  };
  // One fixture serves every case, each in its own command, so the LiveCount check at the end sees
  // whether all seven worlds were given back.
  InCommand t;
  for (const auto& c : cases) {
    t.Run([&](PF_InData& in, const PF_WorldSuite2& worlds) {
      PF_EffectWorld w{};
      // The suite calls pass true for PF_NewWorld's clear argument; new_world asks for clearing
      // only in the second row, yet every row is checked for zeroed pixels.
      const PF_Err err = c.suite ? worlds.PF_NewWorld(in.effect_ref, 5, 3, true, c.requested, &w)
                                 : in.utils->new_world(in.effect_ref, 5, 3, c.flags, &w);
      ASSERT_EQ(err, PF_Err_NONE) << c.what;
      PF_PixelFormat format = 0;
      EXPECT_EQ(worlds.PF_GetPixelFormat(&w, &format), PF_Err_NONE);
      EXPECT_EQ(format, c.format) << c.what;
      EXPECT_EQ((w.world_flags & PF_WorldFlag_DEEP) != 0, c.deepFlag) << c.what;
      EXPECT_EQ(w.width, 5);
      EXPECT_EQ(w.height, 3);
      // Rows hold at least the pixels and a whole number of 16-byte units: a 5-pixel ARGB32 row
      // needs 20 bytes, so its rowbytes is at least 32.
      EXPECT_GE(w.rowbytes, 5 * c.bytesPerPixel) << c.what;
      EXPECT_EQ(w.rowbytes % 16, 0) << c.what;
      // The pixels start cleared; each row's padding holds the host's guard
      // bytes, which tell a write past the row's end.
      const auto* bytes = reinterpret_cast<const unsigned char*>(w.data);
      // Only the first 5 * bytesPerPixel bytes of a row are counted, since the padding after them
      // holds guard bytes, not zeros.
      for (A_long row = 0; row < 3; ++row) {
        const unsigned char* pixels = bytes + row * w.rowbytes;
        EXPECT_EQ(std::count(pixels, pixels + 5 * c.bytesPerPixel, 0), 5 * c.bytesPerPixel) << c.what << " row " << row;
      }
      // Each world is given back through the same API that made it, and disposal nulls the world's
      // data pointer.
      EXPECT_EQ(c.suite ? worlds.PF_DisposeWorld(in.effect_ref, &w) : in.utils->dispose_world(in.effect_ref, &w),
                PF_Err_NONE);
      EXPECT_EQ(w.data, nullptr);
    });
  }
  // No world is left live and no message was logged: none of these calls warned.
  EXPECT_EQ(t.host.worlds().LiveCount(), 0u);
  EXPECT_EQ(t.host.messages().List(), std::vector<std::string>());
}

TEST(ImageCallbacks, WorldsTheHostCannotMakeOrGiveBack) {
  InCommand t;
  t.Run([&](PF_InData& in, const PF_WorldSuite2& worlds) {
    PF_EffectWorld w{};
    // A FourCC the host has no format for is refused, not mapped to some default.
    EXPECT_EQ(worlds.PF_NewWorld(in.effect_ref, 4, 4, false, PF_FourCC("rgb "), &w), PF_Err_BAD_CALLBACK_PARAM);
    EXPECT_EQ(in.utils->new_world(in.effect_ref, -1, 4, 0, &w), PF_Err_BAD_CALLBACK_PARAM);
    // 40000 x 40000 deep pixels at 8 bytes each is 12.8e9 bytes; the host answers with
    // PF_Err_OUT_OF_MEMORY and leaves w untouched.
    EXPECT_EQ(in.utils->new_world(in.effect_ref, 40000, 40000, PF_NewWorldFlag_DEEP_PIXELS, &w), PF_Err_OUT_OF_MEMORY);
    EXPECT_EQ(w.data, nullptr);

    // A world wrapping the test's own stack array: the host never allocated it, so disposing it is
    // refused and logs the warning checked after Run.
    PF_Pixel mine[4] = {};
    PF_EffectWorld foreign{};
    foreign.data = mine;
    foreign.width = foreign.height = 2;
    foreign.rowbytes = 8;
    EXPECT_EQ(in.utils->dispose_world(in.effect_ref, &foreign), PF_Err_BAD_CALLBACK_PARAM);
    ASSERT_EQ(in.utils->new_world(in.effect_ref, 2, 2, 0, &w), PF_Err_NONE);
    // The copy keeps the data pointer that disposal nulls in w, so the second dispose hands the
    // host a world it has already taken back.
    PF_EffectWorld copy = w;
    EXPECT_EQ(in.utils->dispose_world(in.effect_ref, &w), PF_Err_NONE);
    EXPECT_EQ(in.utils->dispose_world(in.effect_ref, &copy), PF_Err_BAD_CALLBACK_PARAM); // already given back
  });
  EXPECT_TRUE(t.Warned("dispose_world of an image the host did not allocate"));
}

// The pixel getters hand out a world's pixels only at the depth asked for.
TEST(ImageCallbacks, PixelDataMatchesTheDepth) {
  const struct {
    PF_PixelFormat format;
    bool eight, sixteen;
  } cases[] = {
      {PF_PixelFormat_ARGB32, true, false},
      {PF_PixelFormat_BGRA32, true, false},
      {PF_PixelFormat_ARGB64, false, true},
      {PF_PixelFormat_ARGB128, false, false},
  };
  InCommand t;
  for (const auto& c : cases) {
    t.Run([&](PF_InData& in, const PF_WorldSuite2& worlds) {
      PF_EffectWorld w{};
      ASSERT_EQ(worlds.PF_NewWorld(in.effect_ref, 3, 3, true, c.format, &w), PF_Err_NONE);
      // Both pointers start as non-null junk (the world's address), so a refused getter must
      // itself write nullptr for the checks below to pass.
      PF_Pixel8* p8 = reinterpret_cast<PF_Pixel8*>(&w);
      PF_Pixel16* p16 = reinterpret_cast<PF_Pixel16*>(&w);
      // The 8-bit getter serves both 4-byte orders, the 16-bit getter serves only ARGB64, and
      // neither serves ARGB128.
      EXPECT_EQ(in.utils->get_pixel_data8(&w, nullptr, &p8), c.eight ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM);
      EXPECT_EQ(in.utils->get_pixel_data16(&w, nullptr, &p16), c.sixteen ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM);
      EXPECT_EQ(static_cast<void*>(p8), c.eight ? static_cast<void*>(w.data) : nullptr) << c.format;
      EXPECT_EQ(static_cast<void*>(p16), c.sixteen ? static_cast<void*>(w.data) : nullptr) << c.format;
      worlds.PF_DisposeWorld(in.effect_ref, &w);
    });
  }
}

TEST(ImageCallbacks, FillAndCopyAcrossDepths) {
  InCommand t;
  t.Run([&](PF_InData& in, const PF_WorldSuite2& worlds) {
    PF_EffectWorld eight{}, deep{};
    in.utils->new_world(in.effect_ref, 2, 2, 0, &eight);
    in.utils->new_world(in.effect_ref, 2, 2, PF_NewWorldFlag_DEEP_PIXELS, &deep);
    // PF_Pixel is alpha, red, green, blue: opaque, red 128, blue 1.
    const PF_Pixel color{255, 128, 0, 1};
    // Left, top, right, bottom of {1, 1, 2, 2} cover only pixel (1, 1), so pixel (0, 0) stays
    // cleared.
    const PF_Rect corner{1, 1, 2, 2};
    EXPECT_EQ(in.utils->fill(in.effect_ref, &color, &corner, &eight), PF_Err_NONE);
    EXPECT_EQ(At<PF_Pixel>(eight, 0, 0).alpha, 0);
    EXPECT_EQ(in.utils->copy(in.effect_ref, &eight, &deep, nullptr, nullptr), PF_Err_NONE);
    // Copying into a deep world rescales 0..255 to 0..32768, so alpha 255 becomes 32768.
    const PF_Pixel16 converted = At<PF_Pixel16>(deep, 1, 1);
    EXPECT_EQ(converted.alpha, 32768);
    EXPECT_EQ(converted.red, 16448); // 128 / 255 of 32768, rounded
    EXPECT_EQ(converted.blue, 129);  // 1 / 255 of 32768 is 128.5
    // With no colour and no rectangle the whole deep world is filled with zero, which clears pixel
    // (1, 1) too.
    EXPECT_EQ(in.utils->fill(in.effect_ref, nullptr, nullptr, &deep), PF_Err_NONE);
    EXPECT_EQ(At<PF_Pixel16>(deep, 1, 1).alpha, 0);
    in.utils->dispose_world(in.effect_ref, &eight);
    in.utils->dispose_world(in.effect_ref, &deep);
  });
}

// ---------------------------------------------------------------- compositing

// A half-transparent red source over opaque blue, by alpha convention and
// with rgb_only.
TEST(ImageCallbacks, TransferAlphaConventions) {
  // Source is alpha 128 pure red and destination is opaque blue. Premultiplied keeps red at 255
  // and blue at 255 * 127 / 255 = 127; straight scales red to 255 * 128 / 255 = 128. COPY takes
  // the source pixel whole, and with rgb_only it keeps the destination's alpha 255.
  const struct {
    const char* what;
    PF_ModeFlags flags;
    bool rgbOnly;
    PF_TransferMode xfer;
    PF_Pixel result;
  } cases[] = {
      {"premultiplied in front", PF_MF_Alpha_PREMUL, false, PF_Xfer_IN_FRONT, {255, 255, 0, 127}},
      {"straight in front", PF_MF_Alpha_STRAIGHT, false, PF_Xfer_IN_FRONT, {255, 128, 0, 127}},
      {"copy", PF_MF_Alpha_PREMUL, false, PF_Xfer_COPY, {128, 255, 0, 0}},
      {"copy, colour only", PF_MF_Alpha_PREMUL, true, PF_Xfer_COPY, {255, 255, 0, 0}},
  };
  InCommand t;
  for (const auto& c : cases) {
    t.Run([&](PF_InData& in, const PF_WorldSuite2&) {
      PF_EffectWorld source{}, destination{};
      in.utils->new_world(in.effect_ref, 1, 1, 0, &source);
      in.utils->new_world(in.effect_ref, 1, 1, 0, &destination);
      At<PF_Pixel>(source, 0, 0) = PF_Pixel{128, 255, 0, 0};
      At<PF_Pixel>(destination, 0, 0) = PF_Pixel{255, 0, 0, 255};
      PF_ModeFlags flags = c.flags;
      // The fields are transfer mode, random seed 0, opacity 255, rgb_only, and the 16-bit opacity
      // 32768, which is full.
      const PF_CompositeMode mode{c.xfer, 0, 255, c.rgbOnly, 32768};
      // A null source rectangle and offset (0, 0) composite the whole 1 x 1 source onto the
      // destination's only pixel.
      EXPECT_EQ(in.utils->transfer_rect(in.effect_ref, PF_Quality_HI, &flags, PF_Field_FRAME, nullptr, &source, &mode,
                                        nullptr, 0, 0, &destination),
                PF_Err_NONE);
      const PF_Pixel got = At<PF_Pixel>(destination, 0, 0);
      // The whole pixel is compared byte for byte, and a failure prints its channels in alpha,
      // red, green, blue order.
      EXPECT_EQ(std::memcmp(&got, &c.result, sizeof got), 0)
          << c.what << ": " << int(got.alpha) << " " << int(got.red) << " " << int(got.green) << " " << int(got.blue);
      in.utils->dispose_world(in.effect_ref, &source);
      in.utils->dispose_world(in.effect_ref, &destination);
    });
  }
}

// What the host does not implement is refused, with a warning, and the
// destination is left as it was.
TEST(ImageCallbacks, UnimplementedCompositingIsRefused) {
  enum Call { kTransfer, kTransform };
  const struct {
    const char* what;
    Call call;
    PF_TransferMode xfer;
    bool mask, deepSource;
    A_long matrices;
    bool singular;
    const char* warning;
  } cases[] = {
      {"add mode", kTransfer, PF_Xfer_ADD, false, false, 1, false, "transfer_rect refused: transfer mode 4"},
      {"dissolve in a transform", kTransform, PF_Xfer_DISSOLVE, false, false, 1, false,
       "transform_world refused: transfer mode 3"},
      {"a mask", kTransfer, PF_Xfer_IN_FRONT, true, false, 1, false, "transfer_rect refused: masks"},
      {"depths differ", kTransfer, PF_Xfer_COPY, false, true, 1, false,
       "transfer_rect refused: source and destination"},
      {"motion blur", kTransform, PF_Xfer_COPY, false, false, 2, false, "transform_world refused: exactly one matrix"},
      {"singular matrix", kTransform, PF_Xfer_COPY, false, false, 1, true, "transform_world refused: the matrix"},
  };
  // Each case gets its own fixture, so Warned at the end finds only the message this case
  // produced.
  for (const auto& c : cases) {
    InCommand t;
    t.Run([&](PF_InData& in, const PF_WorldSuite2&) {
      PF_EffectWorld source{}, destination{};
      // With deepSource, a 16-bit source meets an 8-bit destination.
      in.utils->new_world(in.effect_ref, 2, 2, c.deepSource ? PF_NewWorldFlag_DEEP_PIXELS : 0, &source);
      in.utils->new_world(in.effect_ref, 2, 2, 0, &destination);
      const PF_Pixel red{255, 255, 0, 0}, blue{255, 0, 0, 255};
      // Red source and blue destination: any write to the destination would show in pixel (1, 1)'s
      // red or blue.
      in.utils->fill(in.effect_ref, &red, nullptr, &source);
      in.utils->fill(in.effect_ref, &blue, nullptr, &destination);
      const PF_CompositeMode mode{c.xfer, 0, 255, false, 32768};
      // The mask world copies the source world's header and shares its pixels; it is passed only
      // in the mask case.
      PF_MaskWorld mask{};
      mask.mask = source;
      // The first matrix is the identity, or, with its top-left set to 0, singular. The second is
      // used only when two matrices are passed, as in the motion blur case.
      const PF_FloatMatrix m[2] = {{{{c.singular ? 0.0 : 1.0, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
                                   {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}};
      PF_ModeFlags flags = 0;
      const PF_Err err = c.call == kTransfer
                             ? in.utils->transfer_rect(in.effect_ref, PF_Quality_HI, &flags, PF_Field_FRAME, nullptr,
                                                       &source, &mode, c.mask ? &mask : nullptr, 0, 0, &destination)
                             : in.utils->transform_world(in.effect_ref, PF_Quality_HI, &flags, PF_Field_FRAME, &source,
                                                         &mode, nullptr, m, c.matrices, true, nullptr, &destination);
      EXPECT_EQ(err, PF_Err_BAD_CALLBACK_PARAM) << c.what;
      // Blue 255 and red 0 at (1, 1) mean the refused call left the fill in place.
      EXPECT_EQ(At<PF_Pixel>(destination, 1, 1).blue, 255) << c.what;
      EXPECT_EQ(At<PF_Pixel>(destination, 1, 1).red, 0) << c.what;
      in.utils->dispose_world(in.effect_ref, &source);
      in.utils->dispose_world(in.effect_ref, &destination);
    });
    EXPECT_TRUE(t.Warned(c.warning)) << c.what;
  }
}

// A matrix given destination to source is used as it is.
TEST(ImageCallbacks, TransformMatrixInEitherDirection) {
  InCommand t;
  // The same shift is passed once as source to destination and once as destination to source.
  for (const bool sourceToDestination : {true, false}) {
    t.Run([&](PF_InData& in, const PF_WorldSuite2&) {
      PF_EffectWorld source{}, destination{};
      in.utils->new_world(in.effect_ref, 4, 1, 0, &source);
      in.utils->new_world(in.effect_ref, 4, 1, 0, &destination);
      // Source reds run 0, 10, 20, 30 from left to right, so the red a pixel shows names the
      // source column it came from.
      for (A_long x = 0; x < 4; ++x) At<PF_Pixel>(source, x, 0) = PF_Pixel{255, A_u_char(10 * x), 0, 0};
      // The translation sits in the third row, so this matrix moves x by +1 and y by 0.
      const PF_FloatMatrix right{{{1, 0, 0}, {0, 1, 0}, {1, 0, 1}}}; // one pixel to the right
      const PF_CompositeMode mode{PF_Xfer_COPY, 0, 255, false, 32768};
      PF_ModeFlags flags = 0;
      // A whole-pixel shift lets even low quality give exact reds.
      EXPECT_EQ(in.utils->transform_world(in.effect_ref, PF_Quality_LO, &flags, PF_Field_FRAME, &source, &mode, nullptr,
                                          &right, 1, sourceToDestination, nullptr, &destination),
                PF_Err_NONE);
      // Source to destination moves the picture right: pixel 2 shows source 1.
      // Destination to source reads one pixel further right: pixel 2 shows 3.
      EXPECT_EQ(At<PF_Pixel>(destination, 2, 0).red, sourceToDestination ? 10 : 30);
      in.utils->dispose_world(in.effect_ref, &source);
      in.utils->dispose_world(in.effect_ref, &destination);
    });
  }
}

} // namespace
