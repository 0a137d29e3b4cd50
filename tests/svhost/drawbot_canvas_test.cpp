// svhost's Drawbot canvas: which pixels strokes and fills cover, how image
// buffers of each layout come out, the state stack, the texts' conversion
// and the bookkeeping of objects.
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "drawbot/canvas.h"
#include "drawbot/drawbot_objects.h"
#include "drawbot/drawing_session.h"
#include "host/host.h"
#include "drawbot/utf16_text.h"

using svhost::CanvasImage;
using svhost::DrawbotCanvas;
using svhost::DrawbotPath;

namespace {

// Colours are floats from 0 to 1 with opaque alpha. The canvas stores 8-bit channels, so white
// reads back as 255.
constexpr DRAWBOT_ColorRGBA kBlack{0, 0, 0, 1};
constexpr DRAWBOT_ColorRGBA kWhite{1, 1, 1, 1};

using Pixels = std::set<std::pair<int, int>>; // (x, y)

// The pixels of the canvas that are white.
Pixels WhitePixels(const DrawbotCanvas& canvas) {
  // Only the red channel is tested. A pixel that anti-aliasing left partly covered, with red below
  // 255, does not count as white.
  Pixels white;
  for (A_long y = 0; y < canvas.Height(); ++y)
    for (A_long x = 0; x < canvas.Width(); ++x)
      if (canvas.PixelAt(x, y).red == 255) white.insert({x, y});
  return white;
}

// Every pixel of the rectangle [x0, x1] x [y0, y1].
Pixels Block(int x0, int y0, int x1, int y1) {
  Pixels p;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) p.insert({x, y});
  return p;
}

// Takes `a` by value, so the caller's set is left unchanged.
Pixels Minus(Pixels a, const Pixels& b) {
  for (const auto& p : b) a.erase(p);
  return a;
}

// Gives a one-pixel ring. For example, Border(2, 1, 6, 4) is the 5 x 4 block minus its 3 x 2
// inside, leaving 14 pixels.
Pixels Border(int x0, int y0, int x1, int y1) {
  return Minus(Block(x0, y0, x1, y1), Block(x0 + 1, y0 + 1, x1 - 1, y1 - 1));
}

} // namespace

TEST(DrawbotCanvas, StrokesCoverWholePixels) {
  struct Case {
    const char* name;
    DrawbotPath path;
    float width;
    Pixels covered;
  };
  auto line = [](float x0, float y0, float x1, float y1) {
    DrawbotPath p;
    p.MoveTo(x0, y0);
    p.LineTo(x1, y1);
    return p;
  };
  DrawbotPath rect;
  // Rect takes x, y, width and height, so its edges run from (2, 1) to (6, 4). That is the same
  // ring the open loop traces by returning to its start.
  rect.Rect(2, 1, 4, 3);
  DrawbotPath loop = line(2, 1, 6, 1);
  loop.LineTo(6, 4);
  loop.LineTo(2, 4);
  loop.LineTo(2, 1);
  // A line covers its start pixel but not its end pixel. Going right from 1 to 6 gives pixels
  // 1..5, and going left from 6 to 1 gives 2..6. Width 2 on y = 4 covers rows 3 and 4, while width
  // 3 covers rows 3 to 5.
  const Case cases[] = {
      {"rightward line: first pixel in, last out", line(1, 2, 6, 2), 1, Block(1, 2, 5, 2)},
      {"leftward line", line(6, 2, 1, 2), 1, Block(2, 2, 6, 2)},
      {"downward line", line(3, 1, 3, 5), 1, Block(3, 1, 3, 4)},
      {"width 2 straddles the line", line(1, 4, 6, 4), 2, Block(1, 3, 5, 4)},
      {"width 3 centred on the pixel row", line(1, 4, 6, 4), 3, Block(1, 3, 5, 5)},
      {"closed rectangle", rect, 1, Border(2, 1, 6, 4)},
      {"open loop back to its start", loop, 1, Border(2, 1, 6, 4)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The canvas origin is (0, 0), so path coordinates are pixel coordinates.
    DrawbotCanvas canvas(0, 0, 12, 8, kBlack);
    canvas.SetAntiAlias(kDRAWBOT_AntiAliasPolicy_High);
    canvas.Stroke(c.path, kWhite, c.width);
    EXPECT_EQ(WhitePixels(canvas), c.covered);
  }
}

TEST(DrawbotCanvas, FillsFollowTheRuleAndTheFrameOrigin) {
  DrawbotPath nested;
  // In canvas pixels the outer rectangle covers 0..5 and the inner one 2..3. Inside the inner
  // rectangle the winding count is 2, which fills, while even-odd's count of 2 leaves a hole.
  nested.Rect(10, 20, 6, 6);
  nested.Rect(12, 22, 2, 2); // same direction: a hole only under even-odd
  struct Case {
    DRAWBOT_FillType type;
    Pixels covered;
  } cases[] = {
      {kDRAWBOT_FillType_Winding, Block(0, 0, 5, 5)},
      {kDRAWBOT_FillType_EvenOdd, Minus(Block(0, 0, 5, 5), Block(2, 2, 3, 3))},
  };
  for (const auto& c : cases) {
    // The canvas covers window pixels from (10, 20): the fill lands at its origin.
    DrawbotCanvas canvas(10, 20, 8, 8, kBlack);
    canvas.Fill(nested, kWhite, c.type);
    EXPECT_EQ(WhitePixels(canvas), c.covered) << c.type;
  }
}

// A 1 x 1 image is drawn at (1, 1) on an opaque black canvas, so the result is always opaque. For
// example, straight BGRA with red 200 and alpha 128 gives 200 * 128 / 255, about 100, the same red
// the premultiplied case holds directly.
TEST(DrawbotCanvas, ImageBuffersOfEachLayout) {
  struct Case {
    const char* name;
    DRAWBOT_PixelLayout layout;
    std::vector<uint8_t> bytes; // one pixel
    PF_Pixel drawnOverBlack;    // alpha, red, green, blue
  } cases[] = {
      {"32BGR ignores its fourth byte", kDRAWBOT_PixelLayout_32BGR, {10, 20, 30, 0}, {255, 30, 20, 10}},
      {"32BGRA premultiplied", kDRAWBOT_PixelLayout_32BGRA_Premul, {0, 0, 100, 200}, {255, 100, 0, 0}},
      {"32BGRA straight", kDRAWBOT_PixelLayout_32BGRA_Straight, {0, 0, 200, 128}, {255, 100, 0, 0}},
      {"32ARGB straight", kDRAWBOT_PixelLayout_32ARGB_Straight, {255, 1, 2, 3}, {255, 1, 2, 3}},
      {"24RGB", kDRAWBOT_PixelLayout_24RGB, {7, 8, 9}, {255, 7, 8, 9}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CanvasImage image;
    // The third argument is the row length in bytes. Here it is one pixel's bytes: 4 for the
    // 32-bit layouts and 3 for 24RGB.
    ASSERT_TRUE(svhost::ImageFromBuffer(1, 1, A_long(c.bytes.size()), c.layout, c.bytes.data(), &image));
    DrawbotCanvas canvas(0, 0, 2, 2, kBlack);
    canvas.DrawImage(image, DRAWBOT_PointF32{1, 1}, 1.0f);
    const PF_Pixel p = canvas.PixelAt(1, 1);
    EXPECT_EQ(p.alpha, c.drawnOverBlack.alpha);
    // A tolerance of 1 absorbs rounding in the alpha conversion.
    EXPECT_NEAR(p.red, c.drawnOverBlack.red, 1);
    EXPECT_NEAR(p.green, c.drawnOverBlack.green, 1);
    EXPECT_NEAR(p.blue, c.drawnOverBlack.blue, 1);
    EXPECT_EQ(canvas.PixelAt(0, 0).red, 0) << "only its own pixel";
  }
  CanvasImage image;
  const uint8_t bytes[8] = {};
  EXPECT_FALSE(svhost::ImageFromBuffer(1, 1, 4, 99, bytes, &image)) << "unknown layout";
  // Two pixels of 4 bytes need 8 bytes per row, but 4 is given, so the call is refused.
  EXPECT_FALSE(svhost::ImageFromBuffer(2, 1, 4, kDRAWBOT_PixelLayout_32BGR, bytes, &image)) << "row too short";
}

// The pushed state changes anti-aliasing and adds a (5, 5) translation, held in the matrix's last
// row. The first square therefore lands at (5, 5). Pop restores anti-aliasing to Medium and
// removes the translation, so the second square lands at (0, 0).
TEST(DrawbotCanvas, StateStackRestoresTransformAndPolicies) {
  DrawbotCanvas canvas(0, 0, 10, 10, kBlack);
  // With nothing pushed, Pop returns false rather than popping.
  EXPECT_FALSE(canvas.Pop()) << "nothing pushed";
  canvas.Push();
  canvas.SetAntiAlias(kDRAWBOT_AntiAliasPolicy_None);
  canvas.Transform(DRAWBOT_MatrixF32{{{1, 0, 0}, {0, 1, 0}, {5, 5, 1}}});
  canvas.PaintRect(DRAWBOT_RectF32{0, 0, 1, 1}, kWhite);
  EXPECT_EQ(canvas.Depth(), 1);
  EXPECT_TRUE(canvas.Pop());
  EXPECT_EQ(canvas.AntiAlias(), kDRAWBOT_AntiAliasPolicy_Medium);
  canvas.PaintRect(DRAWBOT_RectF32{0, 0, 1, 1}, kWhite);
  EXPECT_EQ(WhitePixels(canvas), (Pixels{{0, 0}, {5, 5}}));
}

// The inputs are zero-terminated. A surrogate pair becomes one 4-byte sequence, while a surrogate
// without its partner becomes U+FFFD on its own.
TEST(DrawbotCanvas, TextsFromUtf16) {
  struct Case {
    std::vector<DRAWBOT_UTF16Char> text;
    std::string utf8;
  } cases[] = {
      {{'A', 'p', 'p', 'l', 'y', 0}, "Apply"},
      {{0xE9, 0x4E2D, 0}, "\xC3\xA9\xE4\xB8\xAD"},
      {{0xD83D, 0xDE00, 0}, "\xF0\x9F\x98\x80"},
      {{0xD83D, 'x', 0xDE00, 0}, "\xEF\xBF\xBDx\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) EXPECT_EQ(svhost::Utf16ToUtf8(c.text.data()), c.utf8);
}

// Both registries draw references from the shared counter `next`. A default object is counted as a
// pen, and the Surface is not listed as unreleased.
TEST(DrawbotObjects, ReleasesAreCountedPerObject) {
  uintptr_t next = 0x1000;
  svhost::DrawbotObjects objects(&next);
  svhost::DrawbotObject pen, host;
  host.kind = svhost::DrawbotKind::Surface;
  void* penRef = objects.Add(pen);
  void* pathRef = objects.Add([] {
    svhost::DrawbotObject path;
    path.kind = svhost::DrawbotKind::Path;
    return path;
  }());
  void* surfaceRef = objects.Add(host);
  EXPECT_EQ(objects.Unreleased(), "1 pen(s), 1 path(s)");
  svhost::DrawbotKind kind;
  using R = svhost::DrawbotObjects::Release;
  // The first release succeeds. Releasing again, releasing the Surface, or releasing a reference
  // never added each gives a distinct result instead of an error.
  EXPECT_EQ(objects.ReleaseObject(penRef, &kind), R::Done);
  EXPECT_EQ(objects.Find(penRef, svhost::DrawbotKind::Pen), nullptr) << "released";
  EXPECT_EQ(objects.ReleaseObject(penRef, &kind), R::AlreadyReleased);
  EXPECT_EQ(objects.ReleaseObject(surfaceRef, &kind), R::NotReleasable);
  EXPECT_EQ(objects.ReleaseObject(reinterpret_cast<void*>(7), &kind), R::Unknown);
  EXPECT_EQ(objects.Find(pathRef, svhost::DrawbotKind::Pen), nullptr) << "another kind";
  EXPECT_EQ(objects.Unreleased(), "1 path(s)");

  // The second registry takes numbers from the same counter but finds none of the first registry's
  // references.
  svhost::DrawbotObjects later(&next);
  EXPECT_EQ(later.Find(pathRef, svhost::DrawbotKind::Path), nullptr) << "references do not carry over";
}

TEST(DrawbotSuites, ServeOnlyTheActiveDrawingAndReportReleasesTwice) {
  svhost::Host host;
  // Both suites come from the host's suite table and are used through their function tables.
  const auto& supplier = *static_cast<const DRAWBOT_SupplierSuite1*>(host.suites().Find(kDRAWBOT_SupplierSuite, 1));
  const auto& draw = *static_cast<const DRAWBOT_DrawbotSuite1*>(host.suites().Find(kDRAWBOT_DrawSuite, 1));
  PF_ContextRecord context{};
  svhost::DrawingSession session(&host.ui().nextDrawbotNumber, &context, PF_Rect{0, 0, 10, 10}, kBlack);
  DRAWBOT_SupplierRef sup = nullptr;
  // GetSupplier succeeds only while host.ui().drawing points at this session.
  EXPECT_EQ(draw.GetSupplier(static_cast<DRAWBOT_DrawRef>(session.DrawRef()), &sup), PF_Err_BAD_CALLBACK_PARAM)
      << "not the draw event being handled";

  host.ui().drawing = &session;
  ASSERT_EQ(draw.GetSupplier(static_cast<DRAWBOT_DrawRef>(session.DrawRef()), &sup), PF_Err_NONE);
  DRAWBOT_PathRef path = nullptr;
  DRAWBOT_PenRef pen = nullptr;
  ASSERT_EQ(supplier.NewPath(sup, &path), PF_Err_NONE);
  ASSERT_EQ(supplier.NewPen(sup, &kWhite, 1.0f, &pen), PF_Err_NONE);
  EXPECT_EQ(supplier.ReleaseObject(reinterpret_cast<DRAWBOT_ObjectRef>(path)), PF_Err_NONE);
  EXPECT_EQ(supplier.ReleaseObject(reinterpret_cast<DRAWBOT_ObjectRef>(path)), PF_Err_BAD_CALLBACK_PARAM);
  // Releasing the path a second time and releasing the host's supplier each return
  // BAD_CALLBACK_PARAM and add a host message. The pen is never released, so it is reported as a
  // leftover.
  EXPECT_EQ(supplier.ReleaseObject(reinterpret_cast<DRAWBOT_ObjectRef>(sup)), PF_Err_BAD_CALLBACK_PARAM);
  // With no active drawing, further Drawbot calls would be refused again.
  host.ui().drawing = nullptr;

  EXPECT_EQ(host.messages().List(),
            (std::vector<std::string>{"Drawbot path released twice",
                                      "the host's Drawbot supplier was released by the plug-in"}));
  EXPECT_EQ(session.Leftovers(), (std::vector<std::string>{"Drawbot objects never released: 1 pen(s)"}));
}
