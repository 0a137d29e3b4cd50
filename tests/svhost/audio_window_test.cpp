// The mapping from an effect's audio request to frames of the audio layer.
#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <limits>

#include "audio/audio_window.h"

namespace svhost {
namespace {

struct WindowCase {
  const char* name;
  A_long start, duration;
  A_u_long scale;
  A_Time effect_offset, audio_offset;
  double rate;
  int64_t first_frame, frame_count;
};

// A failing case prints as its name, not as a byte dump.
void PrintTo(const WindowCase& c, std::ostream* os) { *os << c.name; }

const WindowCase kWindowCases[] = {
    {"at_zero", 0, 16, 100, {0, 1}, {0, 1}, 44100.0, 0, 7056},
    {"before_the_source", -8, 16, 100, {0, 1}, {0, 1}, 44100.0, -3528, 7056},
    {"effect_layer_starts_later", 0, 1, 30, {30, 30}, {0, 1}, 44100.0, 44100, 1470},
    {"audio_layer_starts_later", 30, 30, 30, {0, 1}, {60, 30}, 44100.0, -44100, 44100},
    {"ntsc_window", 2772, 450, 2997, {1001, 30000}, {0, 1}, 44100.0, 42261, 6622},
    {"ntsc_one_frame", 0, 1001, 30000, {0, 1}, {0, 1}, 44100.0, 0, 1471},
    {"other_rate", 0, 1, 1, {0, 1}, {0, 1}, 48000.0, 0, 48000},
    // Halves round up, also below zero.
    {"half_rounds_up", 5, 0, 2, {0, 1}, {0, 1}, 1.0, 3, 0},
    {"negative_half_rounds_up", -5, 0, 2, {0, 1}, {0, 1}, 1.0, -2, 0},
    {"half_frame", 1, 1, 88200, {0, 1}, {0, 1}, 44100.0, 1, 1},
    {"negative_half_frame", -1, 3, 88200, {0, 1}, {0, 1}, 44100.0, 0, 2},
    // Double arithmetic lands just below the half that exact arithmetic
    // reaches (p = 95277388.49999999 and -7675972.500000003).
    {"double_below_half", 70756, 0, 1000, {-76471, 1000}, {-64986, 30}, 44100.0, 95277388, 0},
    {"double_below_negative_half", -27880, 0, 30, {-72600, 24000}, {-22749, 30}, 44100.0, -7675973, 0},
    {"extremes",
     2147483647,
     2147483647,
     1,
     {2147483647, 1},
     {-2147483647 - 1, 1},
     768000.0,
     4947802323456000,
     1649267440896000},
};

class MapAudioWindowTest : public ::testing::TestWithParam<WindowCase> {};

TEST_P(MapAudioWindowTest, GivesExactFrames) {
  const WindowCase& c = GetParam();
  const auto window = MapAudioWindow(c.start, c.duration, c.scale, c.effect_offset, c.audio_offset, c.rate);
  ASSERT_TRUE(window.has_value());
  EXPECT_EQ(window->first_frame, c.first_frame);
  EXPECT_EQ(window->frame_count, c.frame_count);
}

INSTANTIATE_TEST_SUITE_P(Cases, MapAudioWindowTest, ::testing::ValuesIn(kWindowCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MapAudioWindowTest, RefusesRequestsThatNameNoWindow) {
  const A_Time zero{0, 1};
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_FALSE(MapAudioWindow(0, 10, 0, zero, zero, 44100.0));
  EXPECT_FALSE(MapAudioWindow(0, 10, 100, A_Time{1, 0}, zero, 44100.0));
  EXPECT_FALSE(MapAudioWindow(0, 10, 100, zero, A_Time{1, 0}, 44100.0));
  EXPECT_FALSE(MapAudioWindow(0, -1, 100, zero, zero, 44100.0));
  EXPECT_FALSE(MapAudioWindow(0, 10, 100, zero, zero, 0.0));
  EXPECT_FALSE(MapAudioWindow(0, 10, 100, zero, zero, -44100.0));
  EXPECT_FALSE(MapAudioWindow(0, 10, 100, zero, zero, nan));
  EXPECT_FALSE(MapAudioWindow(0, 10, 100, zero, zero, inf));
  EXPECT_FALSE(MapAudioWindow(0, 10, 1, zero, zero, 1e300));
}

} // namespace
} // namespace svhost
