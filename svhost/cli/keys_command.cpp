// `svhost keys AUDIO [options]`: audio in, keyframes out.
#include "keys_command.h"

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <unistd.h>

#include "audio/audio_source.h"
#include "keys/keys_plot.h"
#include "keys/keys_run.h"
#include "report/project_json.h"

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

// A bar on standard error that follows the Info panel's "(n/N)" texts.
void ShowProgress(const std::string& text) {
  unsigned n = 0, total = 0;
  if (std::sscanf(text.c_str(), "(%u/%u)", &n, &total) != 2 || total == 0) return;
  const unsigned shown = std::min(n, total);
  if (shown != total && shown % std::max(1u, total / 100) != 0) return;
  const int width = 40, filled = int(width * double(shown) / total);
  std::fprintf(stderr, "\r[%s%s] %u/%u", std::string(size_t(filled), '#').c_str(),
               std::string(size_t(width - filled), '.').c_str(), shown, total);
  if (shown == total) std::fputc('\n', stderr);
  std::fflush(stderr);
}

int RunKeysCommand(KeysCli& cli) {
  try {
    KeysOptions& o = cli.options;
    o.fps = ParseFps(cli.fps);
    o.keyframesPerSecond = cli.kps;
    o.from = cli.from;
    o.to = cli.to;
    o.channel = ParseChannel(cli.channel);
    ParseGains(cli.gains, o.gains);
    if (o.plugin.empty()) o.plugin = DefaultPlugin();
    for (const auto& r : cli.ranges) o.ranges.push_back(ParseRangeSpec(r));
    if (o.ranges.empty()) o.ranges.push_back(ParseRangeSpec("bands=0-31"));
    std::vector<std::string> messages;
    KeysResult result = RunKeys(o, ShowProgress, &messages);
    for (const auto& m : messages) std::cerr << "svhost: message: " << m << "\n";
    const std::string text = Render(cli.format, result);
    if (cli.output.empty())
      std::cout << text;
    else
      WriteFileAtomically(cli.output, text);
    if (!cli.plot.empty()) WriteKeysPlot(cli.plot, *AudioSource::Open(o.audio), result);
    return 0;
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
  keys->add_option("--from", cli->from, "work area start, seconds")->check(CLI::NonNegativeNumber);
  keys->add_option("--to", cli->to, "work area end, seconds")->check(CLI::NonNegativeNumber);
  keys->add_option("--format", cli->format, "json, csv or ae")->check(CLI::IsMember({"json", "csv", "ae"}));
  keys->add_option("-o,--output", cli->output, "write to FILE instead of standard output");
  keys->add_option("--plot", cli->plot, "draw the curves over the waveform into FILE.png");
  keys->add_option("--plugin", cli->options.plugin, "the Wavecrest library (default: beside svhost)");
  keys->callback([cli, exit_code] { *exit_code = RunKeysCommand(*cli); });
}

} // namespace svhost
