// The drawing utilities and the current-context functions, over svhost's
// Drawbot: what reaches the host, and the pixels that result.
#include <gtest/gtest.h>

#include "gui_context.h"
#include "gui_harness.h"
#include "plugin_gui_draw_utils.h"

using nlohmann::json;
using svtest::GuiHarness;

namespace {

// Components are 16-bit, so 0xFFFF is full intensity.
constexpr PluginColor kRed{0xFFFF, 0, 0};
constexpr PluginColor kBlue{0, 0, 0xFFFF};

bool SamePixel(const PF_Pixel& a, const PF_Pixel& b) {
  return a.alpha == b.alpha && a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// Within one step of 8-bit rounding.
bool NearPixel(const PF_Pixel& a, const PF_Pixel& b) {
  // Each channel may differ by −1, 0 or 1. For example, 127 against 128 passes.
  auto near = [](int x, int y) { return x - y <= 1 && y - x <= 1; };
  return near(a.alpha, b.alpha) && near(a.red, b.red) && near(a.green, b.green) && near(a.blue, b.blue);
}

// Pixels are alpha, red, green, blue, the order Pixel returns. kBlack is the opaque black
// background that OpenDrawing gives the session.
constexpr PF_Pixel kBlack{255, 0, 0, 0};
constexpr PF_Pixel kRedPixel{255, 255, 0, 0};
constexpr PF_Pixel kBluePixel{255, 0, 0, 255};

// Runs `draw` between BeginDraw and EndDraw with the current context set.
template <typename Draw>
void DrawEvent(GuiHarness& h, Draw draw) {
  // OpenDrawing must come before the surface is built, so the event is a draw event and the suites
  // have a session to serve.
  h.OpenDrawing();
  PluginGui_AE_Impl surface(h.hostObject.get(), &h.event);
  // The scope opens before BeginDraw and closes after EndDraw, so the Gui* functions draw on this
  // surface throughout the draw.
  CurrentGuiScope current(surface);
  surface.BeginDraw();
  draw(surface);
  surface.EndDraw();
}

} // namespace

// Without a mask, NewImage copies each pixel's first byte into its fourth (40 and 200 here). With
// a mask, each pixel's fourth byte takes the mask's first byte for that pixel (7 and 250). The
// caller's buffer is used in place.
TEST(GuiDrawUtils, NewImageTakesAlphaFromMaskOrFirstByte) {
  uint8_t pixels[8] = {40, 80, 120, 0, 200, 10, 20, 30};
  const uint8_t mask[8] = {7, 99, 99, 99, 250, 0, 0, 0};
  PluginGui_DrawUtils& utils = *SharedDrawUtils();

  PluginGuiImage* plain = utils.NewImage(2, 1, pixels, nullptr);
  EXPECT_EQ(plain->ownedBuffer, nullptr);
  EXPECT_EQ(plain->pixels, pixels);
  EXPECT_EQ(std::vector<uint8_t>(pixels, pixels + 8), (std::vector<uint8_t>{40, 80, 120, 40, 200, 10, 20, 200}));
  utils.DeleteImage(plain);

  PluginGuiImage* masked = utils.NewImage(2, 1, pixels, mask);
  EXPECT_EQ(pixels[3], 7);
  EXPECT_EQ(pixels[7], 250);
  utils.DeleteImage(masked);
  // DeleteImage must accept a null image.
  utils.DeleteImage(nullptr);
}

// Outside a draw, the colour is mid grey, 0x8000 per channel. Inside a draw, each 8-bit
// application component moves to the high byte: 38 becomes 0x2600 and 200 becomes 0xC800.
TEST(GuiDrawUtils, BackgroundColourIsTheApplicationsOnlyDuringADraw) {
  PluginColor c{1, 2, 3};
  GuiGetBackgroundColor(&c);
  EXPECT_EQ(c.red, 0x8000);
  EXPECT_EQ(c.green, 0x8000);
  EXPECT_EQ(c.blue, 0x8000);

  GuiHarness h;
  h.host.ui().background = PF_App_Color{svhost::AppComponent(38), svhost::AppComponent(38), svhost::AppComponent(200)};
  DrawEvent(h, [](PluginGui_AE_Impl&) {
    PluginColor inside{};
    GuiGetBackgroundColor(&inside);
    EXPECT_EQ(inside.red, 0x2600);
    EXPECT_EQ(inside.green, 0x2600);
    EXPECT_EQ(inside.blue, 0xC800);
  });

  GuiHarness without;
  // Without the app suite the draw still runs, and the colour falls back to the same grey.
  without.host.suites().Remove(kPFAppSuite, kPFAppSuiteVersion6);
  DrawEvent(without, [](PluginGui_AE_Impl&) {
    PluginColor grey{};
    GuiGetBackgroundColor(&grey);
    EXPECT_EQ(grey.red, 0x8000);
  });
}

TEST(GuiDrawUtils, NothingIsDrawnOutsideADrawEventOrOnNoSurface) {
  GuiHarness h;
  h.OpenDrawing();
  PluginGui_AE_Impl surface(h.hostObject.get(), &h.event);
  // BeginDraw runs without a CurrentGuiScope, so the Gui* calls below find no current surface.
  surface.BeginDraw();
  // The surface exists but is not the current one: the Gui functions are silent.
  GuiFillRect(PluginRect{0, 0, 15, 300}, kRed);
  GuiFrameRect(PluginRect{0, 0, 10, 10}, kRed);
  GuiDrawLine(0, 0, 10, 10, kRed);
  GuiDrawText(2, 12, kRed, "1");
  // Every utility given no surface returns without effect.
  PluginGui_DrawUtils& utils = *SharedDrawUtils();
  uint8_t pixel[4] = {1, 2, 3, 4};
  PluginGuiImage image{1, 1, nullptr, pixel};
  // Each utility is given a null surface, even though a real surface is open.
  utils.SetPen(nullptr, &kRed, 1);
  utils.MoveTo(nullptr, 1, 1);
  utils.LineTo(nullptr, 2, 2);
  utils.CurveTo(nullptr, 0, 0, 1, 1, 2, 2, 3, 3);
  utils.FillRect(nullptr, PluginRect{0, 0, 5, 5}, kRed);
  utils.FillRectWithImage(nullptr, PluginRect{0, 0, 5, 5}, kRed, &image, 0);
  utils.DrawText(nullptr, 1, 1, "x", nullptr, &kRed);
  utils.DrawImageOpaque(nullptr, PluginPoint{0, 0}, &image);
  utils.DrawImageAlpha(nullptr, PluginPoint{0, 0}, &image);
  surface.EndDraw();
  // None of these calls made a Drawbot object or drew, and the pixel at (5, 5) keeps the black
  // background.
  for (const char* fn : {"NewPen", "NewBrush", "NewPath", "FillPath", "StrokePath", "DrawString", "DrawImage"})
    EXPECT_TRUE(h.CallsOf(fn).empty()) << fn;
  EXPECT_TRUE(SamePixel(h.Pixel(5, 5), kBlack));
}

TEST(GuiDrawUtils, TextsGoToTheHostAsUtf16FromTheirBaseline) {
  GuiHarness h;
  DrawEvent(h, [](PluginGui_AE_Impl& s) {
    // With no colour given, the text is drawn in opaque white, as the brush check below expects.
    SharedDrawUtils()->DrawText(&s, 11, 13, "Apply", nullptr, nullptr);
    GuiDrawText(3, 12, kBlue, "1");
  });
  const auto strings = h.CallsOf("DrawString");
  ASSERT_EQ(strings.size(), 2u);
  EXPECT_EQ(strings[0]["args"]["text"], "Apply");
  // The origin reaches the host unchanged, as the baseline point.
  EXPECT_EQ(strings[0]["args"]["origin"], json::array({11.0, 13.0}));
  EXPECT_EQ(strings[0]["args"]["alignment"], kDRAWBOT_TextAlignment_Left);
  EXPECT_EQ(strings[0]["args"]["truncation"], kDRAWBOT_TextTruncation_None);
  const auto brushes = h.CallsOf("NewBrush");
  ASSERT_EQ(brushes.size(), 2u);
  EXPECT_EQ(brushes[0]["args"]["color"], json::array({1.0, 1.0, 1.0, 1.0})) << "no colour: opaque white";
  EXPECT_EQ(brushes[1]["args"]["color"], json::array({0.0, 0.0, 1.0, 1.0}));
  EXPECT_EQ(h.CallsOf("NewDefaultFont").size(), 1u) << "the font is made once and kept";
  EXPECT_EQ(h.CallsOf("NewDefaultFont")[0]["args"]["size"], 11.0);
  // Some ink lies between the baseline and a cap height above it.
  int inked = 0;
  // This scans rows 4 to 12 above the baseline at y 13, from x 11 rightward. Only the white text
  // has red above 128, so the blue "1" adds nothing.
  for (A_long y = 4; y < 13; ++y)
    for (A_long x = 11; x < 40; ++x) inked += h.Pixel(x, y).red > 128;
  EXPECT_GT(inked, 20);
  // Every object the session handed out has been released.
  EXPECT_TRUE(h.session->Leftovers().empty());
}

TEST(GuiDrawUtils, NoTextWhereTheSupplierHasNone) {
  GuiHarness h;
  // The copy is static, so its address stays valid after the harness registers it.
  static DRAWBOT_SupplierSuite1 textless;
  textless = *static_cast<const DRAWBOT_SupplierSuite1*>(h.host.suites().Find(kDRAWBOT_SupplierSuite, 1));
  // The lambda captures nothing, so it converts to the suite's function pointer. The rest of the
  // copied suite is the host's own.
  textless.SupportsText = [](DRAWBOT_SupplierRef, DRAWBOT_Boolean* yes) -> PF_Err {
    *yes = false;
    return PF_Err_NONE;
  };
  h.host.suites().Add(kDRAWBOT_SupplierSuite, 1, &textless);
  DrawEvent(h, [](PluginGui_AE_Impl&) { GuiDrawText(3, 12, kRed, "Apply"); });
  EXPECT_TRUE(h.CallsOf("DrawString").empty());
  // Without text support, neither the string nor its brush is made.
  EXPECT_TRUE(h.CallsOf("NewBrush").empty());
}

TEST(GuiDrawUtils, LinesAndOutlinesCoverExactPixels) {
  // The frame is 40 wide and 30 tall, with its top-left at window (0, 0).
  GuiHarness h(PF_Rect{0, 0, 40, 30});
  DrawEvent(h, [](PluginGui_AE_Impl&) {
    GuiDrawLine(0, 1, 10, 1, kRed);
    GuiDrawLine(0, 3, 10, 3, kBlue);
    // A PluginRect is top, left, bottom, right: top 5, left 10, bottom 15, right 20.
    GuiFrameRect(PluginRect{5, 10, 15, 20}, kRed);
  });
  // The lines cover their first pixel and stop before their last.
  for (A_long x = 0; x < 12; ++x) {
    EXPECT_TRUE(SamePixel(h.Pixel(x, 1), x < 10 ? kRedPixel : kBlack)) << x;
    EXPECT_TRUE(SamePixel(h.Pixel(x, 3), x < 10 ? kBluePixel : kBlack)) << x;
    // Row 2 between the lines stays black, so each line covers only its own row.
    EXPECT_TRUE(SamePixel(h.Pixel(x, 2), kBlack)) << x;
  }
  // The outline is the 11 x 11 square from (10, 5) to (20, 15), one pixel wide.
  for (A_long y = 4; y <= 16; ++y) {
    for (A_long x = 9; x <= 21; ++x) {
      const bool inSquare = x >= 10 && x <= 20 && y >= 5 && y <= 15;
      const bool border = inSquare && (x == 10 || x == 20 || y == 5 || y == 15);
      EXPECT_TRUE(SamePixel(h.Pixel(x, y), border ? kRedPixel : kBlack)) << x << "," << y;
    }
  }
}

TEST(GuiDrawUtils, FillsAndImagesLandOnTheirRectangle) {
  // The frame's left is 100 and top is 50. Pixel subtracts that offset to reach the canvas, so
  // these checks use window coordinates.
  GuiHarness h(PF_Rect{100, 50, 140, 70});
  uint8_t opaque[2 * 4] = {255, 0, 0, 0, 0, 255, 0, 0}; // blue, green; alpha bytes ignored
  uint8_t premul[2 * 4] = {0, 0, 128, 128, 0, 0, 0, 0}; // half-covered red, nothing
  DrawEvent(h, [&](PluginGui_AE_Impl& s) {
    GuiFillRect(PluginRect{52, 102, 55, 106}, PluginColor{0, 0xFFFF, 0});
    PluginGuiImage a{2, 1, nullptr, opaque};
    PluginGuiImage b{2, 1, nullptr, premul};
    // The image's first pixel lands at window (110, 60) and its second at (111, 60), as the checks
    // below show.
    SharedDrawUtils()->DrawImageOpaque(&s, PluginPoint{60, 110}, &a);
    // The rectangle is one row (62) and two columns (120, 121). The image's pixels are composited
    // over the white fill colour.
    SharedDrawUtils()->FillRectWithImage(&s, PluginRect{62, 120, 63, 122}, PluginColor{0xFFFF, 0xFFFF, 0xFFFF}, &b, 0);
  });
  // The fill covers columns 102..105 and rows 52..54 of the window.
  EXPECT_TRUE(SamePixel(h.Pixel(102, 52), PF_Pixel{255, 0, 255, 0}));
  EXPECT_TRUE(SamePixel(h.Pixel(105, 54), PF_Pixel{255, 0, 255, 0}));
  EXPECT_TRUE(SamePixel(h.Pixel(106, 54), kBlack));
  EXPECT_TRUE(SamePixel(h.Pixel(102, 55), kBlack));
  EXPECT_TRUE(SamePixel(h.Pixel(110, 60), kBluePixel));
  EXPECT_TRUE(SamePixel(h.Pixel(111, 60), PF_Pixel{255, 0, 255, 0}));
  // Half-covered red over white, then the untouched white of the fill.
  EXPECT_TRUE(NearPixel(h.Pixel(120, 62), PF_Pixel{255, 255, 127, 127}));
  // The second image pixel has zero alpha, so the fill shows through.
  EXPECT_TRUE(SamePixel(h.Pixel(121, 62), PF_Pixel{255, 255, 255, 255}));
  const auto images = h.CallsOf("NewImageFromBuffer");
  ASSERT_EQ(images.size(), 2u);
  // The opaque image is passed as 32BGR, so its alpha bytes are ignored. The premultiplied one is
  // passed as BGRA with 2 pixels × 4 bytes = 8 bytes per row.
  EXPECT_EQ(images[0]["args"]["layout"], kDRAWBOT_PixelLayout_32BGR);
  EXPECT_EQ(images[1]["args"]["layout"], kDRAWBOT_PixelLayout_32BGRA_Premul);
  EXPECT_EQ(images[1]["args"]["rowBytes"], 8);
  EXPECT_TRUE(h.session->Leftovers().empty());
}
