// `svhost keys AUDIO [options]`: audio in, keyframes out.
#include "keys_command.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <memory>
#include <sstream>
#include <unistd.h>

#include "audio/audio_source.h"
#include "keys/keys_plot.h"
#include "progress_display.h"
#include "keys/keys_run.h"
#include "output/output_file.h"
#include "output/run_files.h"

namespace svhost {

namespace {

struct KeysCli {
  KeysOptions options;
  std::string fps = "30";
  std::vector<std::string> ranges;
  std::string channel = "mix";
  std::string gains;
  std::string format = "json";
  std::string output;
  std::string plot;
  std::optional<double> kps, from, to;
};

// The Wavecrest library beside this program, unless --plugin names another.
std::string DefaultPlugin() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string("wavecrest.so") : (exe.parent_path() / "wavecrest.so").string();
}

FrameRate ParseFps(const std::string& text) {
  FrameRate rate;
  try {
    size_t used = 0;
    const double v = std::stod(text, &used);
    if (used == text.size() && FrameRateFromNumber(v, &rate)) return rate;
  } catch (const std::exception&) {
  }
  throw KeysError("--fps '" + text + "': a frame rate is a whole number, 23.976, 29.97 or 59.94");
}

int ParseChannel(const std::string& text) {
  if (text == "left") return 1;
  if (text == "right") return 2;
  if (text == "mix") return 3;
  throw KeysError("--channel '" + text + "': left, right or mix");
}

void ParseGains(const std::string& text, double gains[4]) {
  if (text.empty()) return;
  size_t start = 0;
  for (int i = 0; i < 4; ++i) {
    const size_t comma = text.find(',', start);
    if ((i < 3) == (comma == std::string::npos)) throw KeysError("--gains '" + text + "': four numbers SUB,BASE,MID,TREBLE");
    const std::string part = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    try {
      size_t used = 0;
      gains[i] = std::stod(part, &used);
      if (used != part.size() || gains[i] < 0 || gains[i] > 50) throw std::invalid_argument(part);
    } catch (const std::exception&) {
      throw KeysError("--gains '" + text + "': '" + part + "' is not a gain from 0 to 50");
    }
    start = comma + 1;
  }
}

std::string Render(const std::string& format, const KeysResult& result) {
  if (format == "json") return KeysJson(result);
  if (format == "csv") return KeysCsv(result);
  return KeysClipboard(result);
}

// Refuses, before anything runs, outputs that would overwrite the audio, the
// plug-in or each other.
void CheckOutputs(const KeysCli& cli) {
  try {
    RunFiles files;
    files.AddInput(cli.options.audio, "the audio");
    files.AddInput(cli.options.plugin, "the plug-in");
    files.ClaimOutput(cli.output.empty() ? kStandardOutput : cli.output, "the keyframe output");
    if (!cli.plot.empty()) files.ClaimOutput(cli.plot, "the plot");
  } catch (const OutputError& e) {
    throw KeysError(e.what());
  }
}

// NaN and infinity pass the options' range checks; no option takes them.
void CheckFinite(const KeysCli& cli) {
  const std::pair<const char*, std::optional<double>> numbers[] = {
      {"--kps", cli.kps}, {"--from", cli.from}, {"--to", cli.to}, {"--scale", cli.options.scale}, {"--q", cli.options.q}};
  for (const auto& [name, value] : numbers)
    if (value && !std::isfinite(*value)) throw KeysError(std::string(name) + ": a finite number is needed");
  for (const auto& [name, value] : {std::pair{"--from", cli.from}, std::pair{"--to", cli.to}})
    if (value && *value < 0) throw KeysError(std::string(name) + ": seconds from 0 are needed");
}

// The effect counts a run's time in ticks of 1/(rate x 100) s and steps by
// (ticks a second / rate) ticks, both truncated: at rates such as 29.97 the
// keyframes come slightly closer together than the frames. Saved projects
// rely on that spacing, so it is kept; a user is told once.
void NoteKeyframeSpacing(const KeysOptions& o) {
  // The keyframes-per-second slider holds 16.16 fixed-point values.
  const double rate = o.keyframesPerSecond ? std::round(*o.keyframesPerSecond * 65536.0) / 65536.0 : o.fps.PerSecond();
  const long ticks = long(rate * 100.0);
  const long step = ticks > 0 ? long(double(ticks) / rate) : 0;
  if (step <= 0 || double(step) / double(ticks) == 1.0 / rate) return;
  std::ostringstream text;
  text << "svhost keys: note: at " << std::setprecision(5) << rate << " keyframes a second the keyframes are "
       << step << "/" << ticks << " s (" << std::fixed << std::setprecision(6) << double(step) / double(ticks) << " s) apart, slightly closer than 1/rate ("
       << 1.0 / rate << " s): the effect counts time in truncated hundredths of a keyframe\n";
  std::cerr << text.str();
}

// Keyframes lost without a word are a failure: an effect that reported why
// it wrote none fails the command; a work area shorter than one step is
// worth a warning.
int CheckSomethingWritten(const KeysResult& result, const std::vector<std::string>& messages) {
  for (const auto& rk : result.ranges)
    if (!rk.keys.empty()) return 0;
  if (!messages.empty()) {
    std::cerr << "svhost keys: the effect wrote no keyframes\n";
    return 1;
  }
  std::cerr << "svhost keys: warning: no keyframes: the work area (" << TimeToSeconds(result.workStart) << " to "
            << TimeToSeconds(result.workEnd) << " s) is shorter than one keyframe step\n";
  return 0;
}

int RunKeysCommand(KeysCli& cli) {
  try {
    CheckFinite(cli);
    KeysOptions& o = cli.options;
    o.fps = ParseFps(cli.fps);
    o.keyframesPerSecond = cli.kps;
    o.from = cli.from;
    o.to = cli.to;
    o.channel = ParseChannel(cli.channel);
    ParseGains(cli.gains, o.gains);
    if (o.plugin.empty()) o.plugin = DefaultPlugin();
    CheckOutputs(cli);
    for (const auto& r : cli.ranges) o.ranges.push_back(ParseRangeSpec(r));
    if (o.ranges.empty()) o.ranges.push_back(ParseRangeSpec("bands=0-31"));
    for (const auto& r : o.ranges)
      if (!r.warning.empty()) std::cerr << "svhost keys: warning: " << r.warning << "\n";
    NoteKeyframeSpacing(o);
    std::vector<std::string> messages;
    ProgressDisplay progress = ProgressDisplay::ForStandardError();
    KeysResult result = RunKeys(o, [&progress](const std::string& text) { progress.Show(text); }, &messages);
    for (const auto& m : messages) std::cerr << "svhost: message: " << m << "\n";
    if (const int failed = CheckSomethingWritten(result, messages)) return failed;
    WriteOutputFile(cli.output.empty() ? kStandardOutput : cli.output, Render(cli.format, result));
    if (!cli.plot.empty()) WriteKeysPlot(cli.plot, *AudioSource::Open(o.audio), result);
    return 0;
  } catch (const OutputError& e) {
    std::cerr << "svhost keys: " << e.what() << "\n";
    return 1;
  } catch (const KeysError& e) {
    std::cerr << "svhost keys: " << e.what() << "\n";
    return 2;
  } catch (const std::exception& e) {
    std::cerr << "svhost keys: " << e.what() << "\n";
    return 1;
  }
}

} // namespace

void AddKeysCommand(CLI::App& app, int* exit_code) {
  auto cli = std::make_shared<KeysCli>();
  auto* keys = app.add_subcommand("keys", "audio in, keyframes out: Wavecrest's Apply on an audio file");
  keys->add_option("audio", cli->options.audio, "the audio file")->required()->check(CLI::ExistingFile);
  keys->add_option("--range", cli->ranges,
                   "up to three: bands=0-10,levels=0.3-0.75,type=average|peak|trigger,"
                   "falloff=instant|linear:0.5|exponential:0.5|none,out=0..100");
  keys->add_option("--fps", cli->fps, "composition frame rate (29.97 is 30000/1001)")->capture_default_str();
  keys->add_option("--kps", cli->kps, "keyframes per second (turns Use Comp FPS off)")->check(CLI::Range(1.0, 200.0));
  keys->add_option("--channel", cli->channel, "left, right or mix")->capture_default_str();
  keys->add_option("--scale", cli->options.scale, "Scale")->check(CLI::Range(0.0, 10000.0));
  keys->add_option("--q", cli->options.q, "Q, the resonance")->check(CLI::Range(0x42 / 65536.0, 1.0));
  keys->add_option("--gains", cli->gains, "zone gains SUB,BASE,MID,TREBLE (0 to 50 each)");
  // Checked by the command itself: the library's check would print infinity
  // as a 300-digit number.
  keys->add_option("--from", cli->from, "work area start, seconds (0 or more)");
  keys->add_option("--to", cli->to, "work area end, seconds");
  keys->add_option("--format", cli->format, "json, csv or ae")->check(CLI::IsMember({"json", "csv", "ae"}));
  keys->add_option("-o,--output", cli->output, "write to FILE instead of standard output (- is standard output)");
  keys->add_option("--plot", cli->plot, "draw the curves over the waveform into FILE.png (- is standard output)");
  keys->add_option("--plugin", cli->options.plugin, "the Wavecrest library (default: beside svhost)");
  keys->callback([cli, exit_code] { *exit_code = RunKeysCommand(*cli); });
}

} // namespace svhost
