// What svgen accepts, and what it writes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>

#include <functional>

#include "audio/audio_source.h"
#include "audio/signal_request.h"
#include "test_paths.h"

namespace svhost::synth {
namespace {

using ::testing::HasSubstr;

// One invalid request: a change applied to a valid tone request, and the text that
// CheckSignalRequest's message must then contain.
struct BadRequest {
  const char* name;
  std::function<void(SignalRequest&)> change;
  const char* problem;
};

// A failing case prints as its name, not as a byte dump.
void PrintTo(const BadRequest& c, std::ostream* os) { *os << c.name; }

// Each case breaks one field and matches only part of the message, so wording around it can
// change. Cases for fields used by sweep, clicks or music also set the kind, so the change is
// checked under that kind.
const BadRequest kBadRequests[] = {
    {"unknown_kind", [](SignalRequest& r) { r.kind = "drums"; }, "unknown signal \"drums\""},
    {"no_output", [](SignalRequest& r) { r.out.clear(); }, "no output file"},
    {"zero_seconds", [](SignalRequest& r) { r.seconds = 0; }, "--seconds must be above 0"},
    {"too_long", [](SignalRequest& r) { r.seconds = 90000; }, "at most 86400, not 90000"},
    {"under_a_frame", [](SignalRequest& r) { r.seconds = 1e-6; }, "shorter than one frame"},
    {"low_rate", [](SignalRequest& r) { r.format.rate = 999; }, "--rate must be 1000 to 768000"},
    {"high_rate", [](SignalRequest& r) { r.format.rate = 768001; }, "not 768001"},
    {"no_channels", [](SignalRequest& r) { r.format.channels = 0; }, "--channels must be 1 to 8"},
    {"loud", [](SignalRequest& r) { r.amplitude = 1.5; }, "--amplitude must be 0 to 1, not 1.5"},
    {"tone_above_nyquist", [](SignalRequest& r) { r.frequency = 22050; },
     "--freq must be above 0 and below half the rate (22050 Hz), not 22050"},
    {"tone_zero", [](SignalRequest& r) { r.frequency = 0; }, "--freq must be above 0"},
    {"sweep_from",
     [](SignalRequest& r) {
       r.kind = "sweep";
       r.from_hz = -1;
     },
     "--from must"},
    {"sweep_to",
     [](SignalRequest& r) {
       r.kind = "sweep";
       r.to_hz = 30000;
     },
     "--to must"},
    {"clicks_interval",
     [](SignalRequest& r) {
       r.kind = "clicks";
       r.interval = 0;
     },
     "--interval must be above 0"},
    {"music_tempo",
     [](SignalRequest& r) {
       r.kind = "music";
       r.bpm = 1000;
     },
     "--bpm must be 20 to 400, not 1000"},
};

class BadSignalRequestTest : public ::testing::TestWithParam<BadRequest> {};

// Starts from the tone defaults plus an output path, which on their own must pass.
TEST_P(BadSignalRequestTest, SaysWhatIsWrong) {
  SignalRequest request = DefaultRequest("tone");
  request.out = "out.wav";
  // An empty string means the request is accepted; checking it first means any problem found next
  // comes from the case's change alone.
  ASSERT_EQ(CheckSignalRequest(request), "");
  GetParam().change(request);
  EXPECT_THAT(CheckSignalRequest(request), HasSubstr(GetParam().problem));
}

INSTANTIATE_TEST_SUITE_P(Requests, BadSignalRequestTest, ::testing::ValuesIn(kBadRequests),
                         [](const auto& info) { return std::string(info.param.name); });

// Every kind, as svgen writes it, opens as a source of the asked shape.
TEST(SignalRequestTest, WritesEveryKindAsAskedFor) {
  // Each kind is written into its own file in the scratch folder, named after the kind.
  const std::string dir = svtest::ScratchDir();
  // Every kind gets the same shape (0.25 s, 48 kHz, mono, float), so the same checks apply to
  // each.
  for (const char* kind : {"tone", "noise", "clicks", "silence", "sweep", "music"}) {
    SignalRequest request = DefaultRequest(kind);
    request.out = dir + "/" + kind + ".wav";
    request.seconds = 0.25;
    request.format = {48000, 1};
    request.type = SampleType::kFloat;
    ASSERT_EQ(CheckSignalRequest(request), "") << kind;
    WriteSignal(request);
    const auto source = AudioSource::Open(request.out);
    EXPECT_EQ(source->SampleRate(), 48000) << kind;
    EXPECT_EQ(source->Channels(), 1) << kind;
    // 0.25 s at 48000 Hz is 12000 frames, so the written length must match the requested seconds
    // exactly, with nothing added or dropped.
    EXPECT_EQ(source->Frames(), 12000) << kind;
    EXPECT_THAT(source->FormatName(), HasSubstr("32 bit float")) << kind;
  }
}

TEST(SignalRequestTest, MusicDefaultsToEightSecondsOfAFullerLevel) {
  const SignalRequest music = DefaultRequest("music");
  EXPECT_EQ(music.seconds, 8.0);
  EXPECT_EQ(music.amplitude, 0.8);
  EXPECT_EQ(DefaultRequest("tone").seconds, 2.0);
  // 8 s at 44100 Hz is 352800 frames, so RequestFrames is the seconds multiplied by the default
  // rate.
  EXPECT_EQ(RequestFrames(music), 352800);
}

} // namespace
} // namespace svhost::synth
