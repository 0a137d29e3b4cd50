// `svhost keys AUDIO [options]`: audio in, keyframes out.
#include "keys_command.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iomanip>
#include <iostream>
#include <memory>
#include <sstream>
#include <unistd.h>

#include "audio/audio_source.h"
#include "keys/keys_batch.h"
#include "keys/keys_plot.h"
#include "progress_display.h"
#include "keys/keys_run.h"
#include "output/output_file.h"
#include "output/run_files.h"
#include "plugin/library.h"
#include "process/self_command.h"

namespace svhost {

namespace {

struct KeysCli {
  KeysOptions options;
  std::vector<std::string> audio;
  std::string fps = "30";
  std::vector<std::string> ranges;
  std::string channel = "mix";
  std::string gains;
  std::string format = "json";
  std::string output;
  std::string outDir;
  int jobs = 1;
  std::string plot;
  bool plotGiven = false; // --plot, with or without a file
  PlotSpan plotSpan;
  bool keepExtension = false;
  bool listBands = false;
  std::optional<double> kps, from, to;
};

// The Wavecrest library beside this program, unless --plugin names another.
// Wavecrest beside the program: wavecrest.so beside svhost, wavecrest.aex
// beside svhost-wine (whose own file is its launcher's folder, not Wine's
// loader, which /proc/self/exe names there).
std::string DefaultPlugin() {
  const char* name = kLoadsWindowsLibraries ? "wavecrest.aex" : "wavecrest.so";
  std::error_code ec;
  const auto program = std::filesystem::canonical(ThisProgramCommand().front(), ec);
  return ec ? std::string(name) : (program.parent_path() / name).string();
}

FrameRate ParseFps(const std::string& text) {
  FrameRate rate;
  try {
    size_t used = 0;
    const double v = std::stod(text, &used);
    if (used == text.size() && FrameRateFromNumber(v, &rate)) return rate;
  } catch (const std::exception&) {}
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
    if ((i < 3) == (comma == std::string::npos))
      throw KeysError("--gains '" + text + "': four numbers SUB,BASE,MID,TREBLE");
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

// The file extension of a format's output in --out-dir.
std::string ExtensionOf(const std::string& format) { return format == "ae" ? "txt" : format; }

// Refuses, before anything runs, outputs that would overwrite an audio file,
// the plug-in or each other: `outputs` are (path, role) pairs.
void CheckOutputs(const KeysCli& cli, const std::vector<std::pair<std::string, std::string>>& outputs) {
  try {
    RunFiles files;
    for (const auto& audio : cli.audio) files.AddInput(audio, "the audio" + (cli.audio.size() > 1 ? " " + audio : ""));
    files.AddInput(cli.options.plugin, "the plug-in");
    for (const auto& [path, role] : outputs) files.ClaimOutput(path, role);
  } catch (const OutputError& e) {
    throw KeysError(e.what());
  }
}

// An output name with "%r" stands for one file per range, "%r" replaced by
// the range's number (kick_%r.txt: kick_1.txt, kick_2.txt ...).
bool PerRange(const std::string& output) { return output.find("%r") != std::string::npos; }

std::string RangeFileName(std::string output, int range) {
  for (size_t at = output.find("%r"); at != std::string::npos; at = output.find("%r", at))
    output.replace(at, 2, std::to_string(range));
  return output;
}

// The outputs of one file's run: the keyframes (standard output when no -o;
// one file per range for a name with %r) and the plot.
std::vector<std::pair<std::string, std::string>> SingleOutputs(const KeysCli& cli) {
  std::vector<std::pair<std::string, std::string>> outputs;
  if (PerRange(cli.output)) {
    const size_t ranges = std::max<size_t>(1, cli.ranges.size());
    for (size_t r = 1; r <= ranges; ++r)
      outputs.emplace_back(RangeFileName(cli.output, int(r)), "the keyframe output of range " + std::to_string(r));
  } else {
    outputs.emplace_back(cli.output.empty() ? kStandardOutput : cli.output, "the keyframe output");
  }
  if (cli.plotGiven) outputs.emplace_back(cli.plot, "the plot");
  return outputs;
}

// NaN and infinity pass the options' range checks; no option takes them.
void CheckFinite(const KeysCli& cli) {
  const std::pair<const char*, std::optional<double>> numbers[] = {{"--kps", cli.kps},
                                                                   {"--from", cli.from},
                                                                   {"--to", cli.to},
                                                                   {"--scale", cli.options.scale},
                                                                   {"--q", cli.options.q},
                                                                   {"--plot-from", cli.plotSpan.from},
                                                                   {"--plot-to", cli.plotSpan.to},
                                                                   {"--shift", cli.options.shift}};
  for (const auto& [name, value] : numbers)
    if (value && !std::isfinite(*value)) throw KeysError(std::string(name) + ": a finite number is needed");
  for (const auto& [name, value] :
       {std::pair{"--from", cli.from}, std::pair{"--to", cli.to}, std::pair{"--plot-from", cli.plotSpan.from},
        std::pair{"--plot-to", cli.plotSpan.to}})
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
  text << "svhost keys: note: at " << std::setprecision(5) << rate << " keyframes a second the keyframes are " << step
       << "/" << ticks << " s (" << std::fixed << std::setprecision(6) << double(step) / double(ticks)
       << " s) apart, slightly closer than 1/rate (" << 1.0 / rate
       << " s): the effect counts time in truncated hundredths of a keyframe\n";
  std::cerr << text.str();
}

// Keyframes lost without a word are a failure: an effect that reported why
// it wrote none fails the file (std::runtime_error); a work area shorter than
// one step is worth a warning.
void CheckSomethingWritten(const KeysResult& result, const std::vector<std::string>& messages) {
  for (const auto& rk : result.ranges)
    if (!rk.keys.empty()) return;
  if (!messages.empty()) throw std::runtime_error("the effect wrote no keyframes");
  std::cerr << "svhost keys: warning: no keyframes: the work area (" << TimeToSeconds(result.workStart) << " to "
            << TimeToSeconds(result.workEnd) << " s) is shorter than one keyframe step\n";
}

// The options every file shares; throws KeysError for a bad one.
void ReadOptions(KeysCli& cli) {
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
  for (const auto& r : o.ranges)
    if (!r.warning.empty()) std::cerr << "svhost keys: warning: " << r.warning << "\n";
  if (cli.audio.empty()) throw KeysError("give an audio file (or --list-bands)");
  if (cli.outDir.empty() && cli.audio.size() > 1)
    throw KeysError("several audio files: give --out-dir DIR for their outputs");
  if (!cli.outDir.empty() && !cli.output.empty()) throw KeysError("-o/--output and --out-dir: give one of them");
  if (!cli.outDir.empty() && !cli.plot.empty())
    throw KeysError("--plot with --out-dir takes no file name: each file's plot goes to DIR/NAME.png");
  if (cli.outDir.empty() && cli.plotGiven && cli.plot.empty()) throw KeysError("--plot: give the PNG file to draw");
  if (!cli.plotGiven && (cli.plotSpan.from || cli.plotSpan.to))
    throw KeysError("--plot-from/--plot-to: they choose what --plot draws; give --plot too");
  if (cli.plotSpan.from && cli.plotSpan.to && *cli.plotSpan.from >= *cli.plotSpan.to)
    throw KeysError("--plot-from/--plot-to: the plot must end after it starts");
  if (cli.keepExtension && cli.outDir.empty()) throw KeysError("--keep-ext names the files in --out-dir: give it too");
  if (!cli.outDir.empty()) {
    const std::string clash = BatchNameClash(cli.audio, ExtensionOf(cli.format), cli.keepExtension);
    if (!clash.empty()) throw KeysError("--out-dir: " + clash);
  }
}

// --list-bands prints the table and stops: an option that asks for a run's
// output or shape would be silently ignored, so it is refused instead.
void RefuseWithListBands(const KeysCli& cli) {
  const std::pair<const char*, bool> given[] = {{"-o/--output", !cli.output.empty()},
                                                {"--out-dir", !cli.outDir.empty()},
                                                {"--range", !cli.ranges.empty()},
                                                {"--plot", cli.plotGiven}};
  for (const auto& [name, is_given] : given)
    if (is_given)
      throw KeysError(std::string("--list-bands prints the band table and stops: ") + name +
                      " has nothing to do with it; leave one of them out");
}

// One file's run: its keyframes to `output` (standard output when empty),
// its plot to `plot` (none when empty). Returns the number of keyframes of
// each range.
size_t RunOneFile(const KeysCli& cli, const std::string& audio, const std::string& output, const std::string& plot,
                  const std::function<void(const std::string&, const std::string&)>& progress,
                  const std::string& message_prefix) {
  KeysOptions o = cli.options;
  o.audio = audio;
  std::vector<std::string> messages;
  const KeysResult result = RunKeys(o, progress, &messages);
  for (const auto& m : messages) std::cerr << "svhost: message: " << message_prefix << m << "\n";
  for (const auto& rk : result.ranges) std::cerr << "svhost keys: " << message_prefix << LevelReport(rk) << "\n";
  CheckSomethingWritten(result, messages);
  // Everything that can refuse the command is checked before the first
  // output is written.
  std::shared_ptr<AudioSource> plotted = plot.empty() ? nullptr : AudioSource::Open(o.audio);
  if (plotted) CheckPlotSpan(*plotted, result, cli.plotSpan);
  if (PerRange(output)) {
    for (const auto& rk : result.ranges) {
      KeysResult one = result;
      one.ranges = {rk};
      WriteKeysOutput(RangeFileName(output, rk.range), cli.format, one);
    }
  } else {
    WriteKeysOutput(output.empty() ? kStandardOutput : output, cli.format, result);
  }
  if (plotted) WriteKeysPlot(plot, *plotted, result, cli.plotSpan);
  return result.ranges.empty() ? 0 : result.ranges[0].keys.size();
}

// File `i`'s outputs in --out-dir: its keyframes, and its plot ("" without
// --plot).
std::string BatchOutputOf(const KeysCli& cli, size_t i) {
  return BatchOutputPath(cli.outDir, cli.audio[i], ExtensionOf(cli.format), cli.keepExtension);
}
std::string BatchPlotOf(const KeysCli& cli, size_t i) {
  return cli.plotGiven ? BatchOutputPath(cli.outDir, cli.audio[i], "png", cli.keepExtension) : std::string();
}

// File `i`'s run in its worker; returns the line that reports it.
std::string BatchFileWork(const KeysCli& cli, size_t i) {
  const std::string output = BatchOutputOf(cli, i);
  const std::string plot = BatchPlotOf(cli, i);
  const size_t keys = RunOneFile(cli, cli.audio[i], output, plot, nullptr, cli.audio[i] + ": ");
  return std::to_string(keys) + " keyframes a range -> " + output + (plot.empty() ? "" : ", plot " + plot);
}

// --out-dir: every file in a process of its own, up to --jobs at a time, one
// line per file on standard error as each one finishes. Each worker reads
// the command line again (RunKeysFileChild): the options are the command's
// own, whichever they are.
int RunBatchFiles(const KeysCli& cli) {
  std::vector<std::pair<std::string, std::string>> outputs;
  for (size_t i = 0; i < cli.audio.size(); ++i) {
    outputs.emplace_back(BatchOutputOf(cli, i), "the keyframe output of " + cli.audio[i]);
    if (cli.plotGiven) outputs.emplace_back(BatchPlotOf(cli, i), "the plot of " + cli.audio[i]);
  }
  CheckOutputs(cli, outputs);
  std::error_code ec;
  std::filesystem::create_directories(cli.outDir, ec);
  if (ec) throw KeysError("--out-dir '" + cli.outDir + "': cannot create the folder (" + ec.message() + ")");
  auto job_of = [&](size_t i) {
    return nlohmann::json{{"args", ProgramArguments()}, {"plugin", cli.options.plugin}, {"index", i}};
  };
  const size_t total = cli.audio.size();
  auto report = [&](const BatchOutcome& outcome, size_t finished) {
    std::cerr << "[" << finished << "/" << total << "] " << outcome.name << ": " << (outcome.ok ? "" : "FAILED: ")
              << outcome.text << std::endl;
  };
  const auto outcomes = RunBatch(cli.audio, cli.jobs, kKeysFileWork, job_of, report);
  const auto failed = std::count_if(outcomes.begin(), outcomes.end(), [](const BatchOutcome& o) { return !o.ok; });
  if (failed) std::cerr << "svhost keys: " << failed << " of " << total << " files failed\n";
  return failed ? 1 : 0;
}

int RunKeysCommand(KeysCli& cli) {
  try {
    if (cli.listBands) {
      RefuseWithListBands(cli);
      std::cout << BandTable();
      return 0;
    }
    CheckFinite(cli);
    ReadOptions(cli);
    NoteKeyframeSpacing(cli.options);
    if (!cli.outDir.empty()) return RunBatchFiles(cli);
    CheckOutputs(cli, SingleOutputs(cli));
    ProgressDisplay progress = ProgressDisplay::ForStandardError();
    RunOneFile(
        cli, cli.audio.front(), cli.output, cli.plot,
        [&progress](const std::string& work, const std::string& text) {
          progress.SetWork(work, "keyframes");
          progress.Show(text);
        },
        "");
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

// Keeps std::cerr quiet while it lives.
class QuietStandardError {
 public:
  QuietStandardError() : previous_(std::cerr.rdbuf(nullptr)) {}
  ~QuietStandardError() {
    std::cerr.rdbuf(previous_);
    std::cerr.clear();
  }
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;

 private:
  std::streambuf* previous_;
};

// The keys subcommand of `app`, its options read into `*cli`.
CLI::App* DefineKeysCommand(CLI::App& app, KeysCli* cli) {
  auto* keys = app.add_subcommand("keys", "audio in, keyframes out: Wavecrest's Apply on an audio file");
  keys->add_option("audio", cli->audio, "the audio file; several with --out-dir");
  keys->add_option("--range", cli->ranges,
                   "up to three: bands=0-10 (or hz=40-120),levels=0.3-0.75 (or auto: from the song's median to its "
                   "99th percentile),type=average|peak|trigger,falloff=instant|linear:0.5|exponential:0.5|none "
                   "(none adds each step's value to the last, so the output keeps rising: a counter, not a level),"
                   "out=0..100 (or 0-100)");
  keys->add_flag("--list-bands", cli->listBands, "print each band's number and centre frequency, and stop");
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
  keys->add_option("--shift", cli->options.shift,
                   "move every keyframe by SECONDS (negative: earlier), e.g. -0.07 to meet kicks' onsets")
      ->check(CLI::Range(-60.0, 60.0));
  keys->add_option("--format", cli->format, "json, csv or ae")->check(CLI::IsMember({"json", "csv", "ae"}));
  keys->add_option("-o,--output", cli->output,
                   "write to FILE instead of standard output (- is standard output); %r in FILE writes one file per "
                   "range, %r its number (kick_%r.txt: kick_1.txt, kick_2.txt...)");
  keys->add_option("--out-dir", cli->outDir, "write each audio file's keyframes to DIR/NAME.json|csv|txt");
  keys->add_flag("--keep-ext", cli->keepExtension, "with --out-dir: name outputs NAME.EXT.json (song.wav.json)");
  keys->add_option("--jobs", cli->jobs, "with --out-dir: files processed side by side")->check(CLI::Range(1, 64));
  CLI::Option* plot =
      keys->add_option("--plot", cli->plot,
                       "draw the curves over the waveform into FILE.png (- is standard output); with --out-dir, no "
                       "file: DIR/NAME.png for each");
  plot->expected(0, 1);
  keys->add_option("--plot-from", cli->plotSpan.from, "the plot starts here, seconds (default: the work area's)");
  keys->add_option("--plot-to", cli->plotSpan.to, "the plot ends here, seconds (default: the work area's)");
  keys->add_option("--plugin", cli->options.plugin, "the Wavecrest library (default: beside svhost)");
  return keys;
}

// Whether --plot was given, with or without a file.
bool PlotGiven(CLI::App* keys) { return keys->get_option("--plot")->count() > 0; }

} // namespace

void AddKeysCommand(CLI::App& app, int* exit_code) {
  auto cli = std::make_shared<KeysCli>();
  CLI::App* keys = DefineKeysCommand(app, cli.get());
  keys->callback([cli, keys, exit_code] {
    cli->plotGiven = PlotGiven(keys);
    *exit_code = RunKeysCommand(*cli);
  });
}

int RunKeysFileChild(const nlohmann::json& job, int outcome_fd) {
  return RunBatchWorker(job, outcome_fd, [](const nlohmann::json& file) {
    KeysCli cli;
    CLI::App app;
    CLI::App* keys = DefineKeysCommand(app, &cli);
    std::vector<std::string> words = {"svhost"};
    for (const auto& word : file.at("args")) words.push_back(word.get<std::string>());
    std::vector<const char*> argv;
    for (const std::string& word : words) argv.push_back(word.c_str());
    app.parse(int(argv.size()), argv.data());
    cli.plotGiven = PlotGiven(keys);
    // The plug-in the command chose, found where the command looked.
    cli.options.plugin = file.at("plugin").get<std::string>();
    {
      // What reading the options says (warnings) the command has said.
      const QuietStandardError quiet;
      CheckFinite(cli);
      ReadOptions(cli);
    }
    return BatchFileWork(cli, file.at("index").get<size_t>());
  });
}

} // namespace svhost
