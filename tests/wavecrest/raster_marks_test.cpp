/*
 * Checks the raster drawing helpers pixel by pixel on small frames: single marks, alpha halving
 * over cells and outlines, glyphs and captions with their dimmed cells, and range boxes with
 * rings. Most cases draw on an opaque frame and compare an ASCII view. As the cases show, '-' in
 * that view is alpha halved once (127), '=' is halved twice (63) and '#' is a lit mark. The
 * table-driven cases also require every guard byte around the frame to be unchanged, while drawing
 * across each edge checks clipping.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <functional>
#include <string>

#include "picture/raster_marks.h"
#include "test_frame.h"

namespace {

using svtest::Argb;
using svtest::TestFrame;
using namespace wavecrest;

// Opaque, green 0: unlit pixels read '.' in the ASCII view.
constexpr Argb kOpaque = {255, 10, 0, 30};

// A mark writes 255 into alpha and green and keeps red and blue, even on a transparent pixel. The
// neighbour at (2, 1) is left as it was.
TEST(RasterMarks, PlotMarkSetsAlphaAndGreenOnly) {
  TestFrame frame(3, 3, {0, 10, 20, 30});
  PlotMark(frame.Frame(), 1, 1);
  EXPECT_EQ(frame.Pixel(1, 1), (Argb{255, 10, 255, 30}));
  EXPECT_EQ(frame.Pixel(2, 1), (Argb{0, 10, 20, 30}));
}

// Arguments run top, bottom, left, right, inclusive, so (1, 1, 1, 2) covers (1, 1) and (2, 1).
// Halving floors, taking 255 to 127, and the second call takes (1, 1) alone to 63.
TEST(RasterMarks, DimCellHalvesAlphaRoundingDown) {
  TestFrame frame(3, 2, kOpaque);
  DimCell(frame.Frame(), 1, 1, 1, 2);
  EXPECT_EQ(frame.Pixel(1, 1)[kAlpha], 127);
  DimCell(frame.Frame(), 1, 1, 1, 1);
  EXPECT_EQ(frame.Pixel(1, 1)[kAlpha], 63);
  EXPECT_EQ(frame.Pixel(2, 1), (Argb{127, 10, 0, 30}));
}

// One table entry: the frame size, a drawing call on the frame, and the expected ASCII view with
// one newline-ended line per row.
struct RasterCase {
  const char* name;
  int width, height;
  std::function<void(const RasterFrame&)> draw;
  const char* expected;
};

// A failing case prints as its name, not as a byte dump.
void PrintTo(const RasterCase& c, std::ostream* os) { *os << c.name; }

class RasterOps : public ::testing::TestWithParam<RasterCase> {};

// A fresh opaque frame per case, so '.' marks every pixel the drawing left alone. The guard check
// fails any write outside the frame's pixels.
TEST_P(RasterOps, DrawsExactlyThePicture) {
  const RasterCase& c = GetParam();
  TestFrame frame(c.width, c.height, kOpaque);
  c.draw(frame.Frame());
  EXPECT_EQ(frame.Ascii(), c.expected);
  EXPECT_EQ(frame.DamagedGuardBytes(), 0);
}

// Clipping, as these cases show, keeps columns 1 to width - 1 and rows 1 to height - 1. Column and
// row 0 stay untouched, while the last column and row can change. A glyph's cell runs from one
// pixel left of and above its position. A range box's rings lie one pixel outside and one inside
// its lines, and each ring's corners are halved twice.
const RasterCase kRasterCases[] = {
    {"DimCellOverlapsHalveTwice", 5, 5,
     [](const RasterFrame& f) {
       // The two cells overlap only at (2, 2), which ends at alpha 63.
       DimCell(f, 1, 2, 1, 2);
       DimCell(f, 2, 3, 2, 3);
     },
     ".....\n"
     ".--..\n"
     ".-=-.\n"
     "..--.\n"
     ".....\n"},
    {"DimOutlineHalvesCornersTwice", 7, 6, [](const RasterFrame& f) { DimOutline(f, 1, 4, 1, 5); },
     ".......\n"
     ".=---=.\n"
     ".-...-.\n"
     ".-...-.\n"
     ".=---=.\n"
     ".......\n"},
    {"ClipSparesColumnAndRowZero", 4, 3, [](const RasterFrame& f) { DimCell(f, -2, 10, -2, 10); },
     "....\n"
     ".---\n"
     ".---\n"},
    {"GlyphAtOriginLosesColumnAndRowZero", 6, 7, [](const RasterFrame& f) { DrawGlyph(f, Glyph::kS, 0, 0); },
     "......\n"
     ".----.\n"
     ".##--.\n"
     ".--#-.\n"
     ".##--.\n"
     ".----.\n"
     "......\n"},
    {"GlyphPastTheCornerIsClipped", 6, 7, [](const RasterFrame& f) { DrawGlyph(f, Glyph::kS, 3, 4); },
     "......\n"
     "......\n"
     "......\n"
     "..----\n"
     "..--##\n"
     "..-#--\n"
     "..--##\n"},
    {"CaptionAboveTheFrameWritesNothing", 40, 3, [](const RasterFrame& f) { DrawCaption(f, Caption::kOutputs, 2, -5); },
     "........................................\n"
     "........................................\n"
     "........................................\n"},
    // One row lower only the cells reaching y + 5 touch row 1: T, P and S,
    // not the shorter cells of O and U.
    {"CaptionOneRowLowerDimsTallCellsOnly", 40, 3,
     [](const RasterFrame& f) { DrawCaption(f, Caption::kOutputs, 2, -4); },
     "........................................\n"
     "...........------=-----....------=-----.\n"
     "........................................\n"},
    {"RangeBoxWithRingsOutsideAndInside", 11, 9, [](const RasterFrame& f) { DrawRangeBox(f, 2, 6, 2, 8); },
     "...........\n"
     ".=-------=.\n"
     ".-#######-.\n"
     ".-#=---=#-.\n"
     ".-#-...-#-.\n"
     ".-#=---=#-.\n"
     ".-#######-.\n"
     ".=-------=.\n"
     "...........\n"},
    // The inner ring's top lies below its bottom: only its row pass runs, so
    // the rows beside the line are halved twice between left + 1 and right - 1.
    {"FlatRangeBoxIsOneLine", 10, 7, [](const RasterFrame& f) { DrawRangeBox(f, 3, 3, 2, 7); },
     "..........\n"
     "..........\n"
     ".=-====-=.\n"
     ".-######-.\n"
     ".=-====-=.\n"
     "..........\n"
     "..........\n"},
    {"RangeBoxAcrossTheBorderIsClipped", 6, 5, [](const RasterFrame& f) { DrawRangeBox(f, -1, 2, -3, 3); },
     "......\n"
     ".-=#-.\n"
     ".###-.\n"
     ".---=.\n"
     "......\n"},
    {"OutputsCaption", 42, 9, [](const RasterFrame& f) { DrawCaption(f, Caption::kOutputs, 2, 2); },
     "..........................................\n"
     ".-----==---==----=----=----==----=-----...\n"
     ".--##-=#--#=#####=###-=#--#=#####=-###-...\n"
     ".-#--#=#--#==----=---#=#--#==----=#----...\n"
     ".-#--#=#--#==-#--=###-=#--#==-#--=-##--...\n"
     ".-#--#=#--#==-#--=#---=#--#==-#--=---#-...\n"
     ".--##-==##-==-#--=#---=-##-==-#--=###--...\n"
     "...........------=-----....------=-----...\n"
     "..........................................\n"},
    {"SpectrumCaption", 83, 9, [](const RasterFrame& f) { DrawCaption(f, Caption::kSpectrum, 2, 2); },
     "...................................................................................\n"
     ".-----=----=----=----=-----=----=----==-----.------=----=----=----==---=----=-----.\n"
     ".--###=###-=-###=-###=#####=###-=#--#=#---#-.------=###-=###-=###-==###=-###=-###-.\n"
     ".-#---=---#=#---=#---=-----=---#=#--#=##-##-.--#---=---#=---#=#--#=#---=#---=#----.\n"
     ".--##-=###-=-###=#---=--#--=###-=#--#=#-#-#-.-###--=###-=####=#--#=#-##=-###=-##--.\n"
     ".----#=#---=#---=#---=--#--=#--#=#--#=#---#-.--#---=#--#=#--#=#--#=#--#=#---=---#-.\n"
     ".-###-=#---=-###=-###=--#--=#--#=-##-=#---#-.------=#--#=#--#=#--#==###=-###=###--.\n"
     ".-----=----=----=----=-----=-----....-------.------=----=-----....-----=----=-----.\n"
     "...................................................................................\n"},
};

// Names each instance after the case's name field, so names must be unique and consist only of
// letters, digits and underscores for gtest to accept them.
INSTANTIATE_TEST_SUITE_P(Table, RasterOps, ::testing::ValuesIn(kRasterCases),
                         [](const ::testing::TestParamInfo<RasterCase>& info) { return info.param.name; });

// Each glyph at (2, 2) on a 9 x 9 frame: its bitmap and the cell dimmed
// around it, from (1, 1) to (2 + cell right, 2 + cell bottom).
struct GlyphCase {
  Glyph glyph;
  const char* expected;
};

// Cells differ by glyph. S, P, R, E, C, A, G, Two and Three dim through column 6; T, U, M, Plus, N
// and O through column 7; One through column 5. The U, N and O cells stop at row 6, one short of
// the others.
const GlyphCase kGlyphCases[] = {
    {Glyph::kS,
     ".........\n"
     ".------..\n"
     ".--###-..\n"
     ".-#----..\n"
     ".--##--..\n"
     ".----#-..\n"
     ".-###--..\n"
     ".------..\n"
     ".........\n"},
    {Glyph::kP,
     ".........\n"
     ".------..\n"
     ".-###--..\n"
     ".----#-..\n"
     ".-###--..\n"
     ".-#----..\n"
     ".-#----..\n"
     ".------..\n"
     ".........\n"},
    {Glyph::kR,
     ".........\n"
     ".------..\n"
     ".-###--..\n"
     ".----#-..\n"
     ".-###--..\n"
     ".-#--#-..\n"
     ".-#--#-..\n"
     ".------..\n"
     ".........\n"},
    {Glyph::kE,
     ".........\n"
     ".------..\n"
     ".--###-..\n"
     ".-#----..\n"
     ".--###-..\n"
     ".-#----..\n"
     ".--###-..\n"
     ".------..\n"
     ".........\n"},
    {Glyph::kC,
     ".........\n"
     ".------..\n"
     ".--###-..\n"
     ".-#----..\n"
     ".-#----..\n"
     ".-#----..\n"
     ".--###-..\n"
     ".------..\n"
     ".........\n"},
    {Glyph::kT,
     ".........\n"
     ".-------.\n"
     ".-#####-.\n"
     ".-------.\n"
     ".---#---.\n"
     ".---#---.\n"
     ".---#---.\n"
     ".-------.\n"
     ".........\n"},
    {Glyph::kU,
     ".........\n"
     ".-------.\n"
     ".-#--#--.\n"
     ".-#--#--.\n"
     ".-#--#--.\n"
     ".-#--#--.\n"
     ".--##---.\n"
     ".........\n"
     ".........\n"},
    {Glyph::kM,
     ".........\n"
     ".-------.\n"
     ".-#---#-.\n"
     ".-##-##-.\n"
     ".-#-#-#-.\n"
     ".-#---#-.\n"
     ".-#---#-.\n"
     ".-------.\n"
     ".........\n"},
    {Glyph::kPlus,
     ".........\n"
     ".-------.\n"
     ".-------.\n"
     ".--#----.\n"
     ".-###---.\n"
     ".--#----.\n"
     ".-------.\n"
     ".-------.\n"
     ".........\n"},
    {Glyph::kA,
     ".........\n"
     ".------..\n"
     ".-###--..\n"
     ".----#-..\n"
     ".-####-..\n"
     ".-#--#-..\n"
     ".-#--#-..\n"
     ".------..\n"
     ".........\n"},
    {Glyph::kN,
     ".........\n"
     ".-------.\n"
     ".-###---.\n"
     ".-#--#--.\n"
     ".-#--#--.\n"
     ".-#--#--.\n"
     ".-#--#--.\n"
     ".........\n"
     ".........\n"},
    {Glyph::kG,
     ".........\n"
     ".------..\n"
     ".--###-..\n"
     ".-#----..\n"
     ".-#-##-..\n"
     ".-#--#-..\n"
     ".--###-..\n"
     ".------..\n"
     ".........\n"},
    {Glyph::kO,
     ".........\n"
     ".-------.\n"
     ".--##---.\n"
     ".-#--#--.\n"
     ".-#--#--.\n"
     ".-#--#--.\n"
     ".--##---.\n"
     ".........\n"
     ".........\n"},
    {Glyph::kOne,
     ".........\n"
     ".-----...\n"
     ".--#--...\n"
     ".-##--...\n"
     ".--#--...\n"
     ".--#--...\n"
     ".-###-...\n"
     ".-----...\n"
     ".........\n"},
    {Glyph::kTwo,
     ".........\n"
     ".------..\n"
     ".--##--..\n"
     ".-#--#-..\n"
     ".---#--..\n"
     ".--#---..\n"
     ".-####-..\n"
     ".------..\n"
     ".........\n"},
    {Glyph::kThree,
     ".........\n"
     ".------..\n"
     ".-###--..\n"
     ".----#-..\n"
     ".--##--..\n"
     ".----#-..\n"
     ".-###--..\n"
     ".------..\n"
     ".........\n"},
};

// Each glyph gets its own frame so dimming from earlier glyphs cannot add up, and a failure names
// the glyph by its enum number.
TEST(RasterMarks, GlyphBitmapsAndCells) {
  for (const GlyphCase& c : kGlyphCases) {
    TestFrame frame(9, 9, kOpaque);
    DrawGlyph(frame.Frame(), c.glyph, 2, 2);
    EXPECT_EQ(frame.Ascii(), c.expected) << "glyph " << static_cast<int>(c.glyph);
  }
}

// Only the three range numbers are exercised.
TEST(RasterMarks, DigitGlyphsOfTheRanges) {
  EXPECT_EQ(DigitGlyph(1), Glyph::kOne);
  EXPECT_EQ(DigitGlyph(2), Glyph::kTwo);
  EXPECT_EQ(DigitGlyph(3), Glyph::kThree);
}

} // namespace
