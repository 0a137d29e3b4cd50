// A `keys` command that is refused changes no file: what can refuse it is
// checked before the first output is written, and options that the command
// would ignore are refused by name instead.
#include <gtest/gtest.h>

#include <filesystem>

#include "audio/wav_writer.h"
#include "audio_test_files.h"
#include "scenario_files.h"
#include "test_paths.h"

namespace {

using svtest::ReadAll;

// The plot window of 1 to 100 s overshoots the four-second tone, so the command must be refused
// before either output is touched.
TEST(KeysRefusal, ARefusedCommandLeavesTheOutputsAsTheyWere) {
  const std::string dir = svtest::ScratchDir();
  const std::string audio = dir + "/tone.wav";
  svhost::synth::WriteWav(audio, *svhost::synth::Tone(440, 0.5), {44100, 1}, 44100 * 4,
                          svhost::synth::SampleType::kPcm16);
  // Both outputs already hold known text, so any truncation, partial write or overwrite shows up
  // as changed contents below.
  const std::string keys = svtest::WriteText(dir + "/a.json", "an earlier run's keyframes");
  const std::string plot = svtest::WriteText(dir + "/p.png", "an earlier run's plot");
  const std::string err = dir + "/err.txt";
  const int code =
      svtest::RunCommand(svtest::SvhostExe() + " keys " + audio + " --plugin " + svtest::WavecrestPlugin() + " -o " +
                         keys + " --plot " + plot + " --plot-from 1 --plot-to 100 2>" + err);
  // 2 is the refusal code; the message must name the option pair and the audio's span starting at
  // 0 to 4.0.
  EXPECT_EQ(code, 2);
  EXPECT_NE(ReadAll(err).find("--plot-from/--plot-to: the plot must lie inside the audio (0 to 4.0"), std::string::npos)
      << ReadAll(err);
  EXPECT_EQ(ReadAll(keys), "an earlier run's keyframes");
  EXPECT_EQ(ReadAll(plot), "an earlier run's plot");
}

TEST(KeysRefusal, ListBandsRefusesWhatItWouldIgnore) {
  const std::string dir = svtest::ScratchDir();
  // Each case pairs an option with the name the error message must quote for it; {} stands for the
  // scratch directory.
  const struct {
    const char* options;
    const char* name;
  } cases[] = {{"-o {}/bands.json", "-o/--output"},
               {"--out-dir {}/out", "--out-dir"},
               {"--range bands=0-3", "--range"},
               {"--plot {}/bands.png", "--plot"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options);
    std::string options = c.options;
    // Only the first {} is replaced, which is enough since each case holds at most one.
    if (const size_t at = options.find("{}"); at != std::string::npos) options.replace(at, 2, dir);
    const std::string err = dir + "/err.txt";
    // No audio is given, so the refusal comes from the option check alone; only standard error is
    // examined.
    EXPECT_EQ(svtest::RunCommand(svtest::SvhostExe() + " keys --list-bands " + options + " >/dev/null 2>" + err), 2);
    EXPECT_NE(ReadAll(err).find(std::string("svhost keys: --list-bands prints the band table and stops: ") + c.name +
                                " has nothing to do with it"),
              std::string::npos)
        << ReadAll(err);
  }
  // The refused -o and --out-dir leave nothing behind in the scratch directory.
  EXPECT_FALSE(std::filesystem::exists(dir + "/bands.json"));
  EXPECT_FALSE(std::filesystem::exists(dir + "/out"));
}

} // namespace
