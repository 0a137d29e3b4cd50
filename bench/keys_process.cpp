// `svhost keys` as a whole process against the filter bank alone.
//
// Writes a long stereo 44.1 kHz music file (600 s by default;
// --keys_seconds=N to change, at least 10) and runs the built svhost (or
// --keys_svhost=PATH) on it: three ranges that together ask for all 32
// bands, 30 keyframes a second, in each output format, and with --jobs over
// two copies of the file. For every run it
// reports the child's CPU time (user + system), the filter bank's cost for
// the same windows (windows × the CPU time of one 32-band window with the
// widest vector unit, measured in this process just before), their ratio,
// and the child's peak resident memory. Before timing, each format's output
// of a short stretch is checked against the JSON output of the same stretch,
// value for value, so that a faster writer cannot pass with other numbers.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "audio/synth.h"
#include "child_usage.h"
#include "audio/wav_writer.h"
#include "spectrum/band_filter.h"
#include "test_signals.h"

namespace {

namespace fs = std::filesystem;

double g_seconds = 600.0;
std::string g_svhost = SV_SVHOST_EXE; // --keys_svhost=PATH: another build, to compare
constexpr double kKeyframesPerSecond = 30.0;
constexpr size_t kWindowFrames = 6615; // the band filter benchmark's window
const char* const kRanges[] = {"bands=0-10,type=peak,falloff=exponential:0.3",
                               "bands=11-21,levels=0.1-0.8,falloff=linear:0.5",
                               "bands=22-31,levels=0.1-0.6,out=-1..+1"};

struct Scratch {
  fs::path dir;
  std::string music, copy;

  Scratch() {
    dir = fs::temp_directory_path() / ("svhost-keys-bench-" + std::to_string(getpid()));
    fs::create_directories(dir);
    music = (dir / "music.wav").string();
    copy = (dir / "music-copy.wav").string();
    svhost::synth::WriteWav(music, *svhost::synth::MusicLoop(120.0, 0.8), {44100, 2}, int64_t(g_seconds * 44100),
                            svhost::synth::SampleType::kPcm16);
    fs::copy_file(music, copy);
  }
  ~Scratch() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

Scratch& Files() {
  static Scratch scratch;
  return scratch;
}

using svbench::ChildUsage;
using svbench::Now;

ChildUsage RunChild(const std::vector<std::string>& args) { return svbench::RunChild(args, false); }

std::vector<std::string> KeysArgs(const std::vector<std::string>& audio, const std::string& format,
                                  std::vector<std::string> more) {
  std::vector<std::string> args{g_svhost, "keys"};
  args.insert(args.end(), audio.begin(), audio.end());
  args.insert(args.end(), {"--plugin", SV_WAVECREST_SO, "--fps", "30", "--format", format});
  for (const char* r : kRanges) args.insert(args.end(), {"--range", r});
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// CPU seconds of one 32-band window on the widest vector unit: the median of
// several timed batches.
double FilterSecondsPerWindow() {
  static const double seconds = [] {
    const svtest::StereoSamples window = svtest::Noise(kWindowFrames, 1234);
    std::vector<double> batches;
    constexpr int kBatch = 200;
    for (int b = 0; b < 7; ++b) {
      const double start = Now(CLOCK_PROCESS_CPUTIME_ID);
      for (int i = 0; i < kBatch; ++i) {
        double levels[wavecrest::kBandCount];
        std::fill(std::begin(levels), std::end(levels), 1.0);
        wavecrest::FilterBands({window.data(), kWindowFrames}, {3, 0x199A * 0x1p-16, 1.0}, levels);
        benchmark::DoNotOptimize(levels);
      }
      batches.push_back((Now(CLOCK_PROCESS_CPUTIME_ID) - start) / kBatch);
    }
    std::nth_element(batches.begin(), batches.begin() + 3, batches.end());
    return batches[3];
  }();
  return seconds;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The numbers of each format's output of the first seconds, in keyframe
// order, range after range; empty when a run failed.
std::vector<double> ValuesOf(const std::string& format, const std::string& text) {
  std::vector<double> values;
  if (format == "json") {
    const nlohmann::json doc = nlohmann::json::parse(text);
    for (const auto& range : doc["ranges"])
      for (const auto& key : range["keyframes"]) values.push_back(key["value"].get<double>());
    return values;
  }
  std::istringstream in(text);
  std::string line;
  std::vector<std::vector<double>> columns(3);
  while (std::getline(in, line)) {
    double a, b, c, d;
    if (format == "csv" && std::sscanf(line.c_str(), "%lf,%lf,%lf,%lf", &a, &b, &c, &d) == 4) {
      columns[0].push_back(b);
      columns[1].push_back(c);
      columns[2].push_back(d);
    } else if (format == "ae" && line.rfind('\t', 0) == 0 && std::sscanf(line.c_str(), "\t%lf\t%lf", &a, &b) == 2) {
      values.push_back(b);
    }
  }
  for (const auto& column : columns) values.insert(values.end(), column.begin(), column.end());
  return values;
}

// Every format carries the JSON output's values, for the first ten seconds.
std::string CheckFormatsAgree() {
  std::vector<double> reference;
  for (const char* format : {"json", "csv", "ae"}) {
    const std::string out = (Files().dir / (std::string("check.") + format)).string();
    const ChildUsage usage = RunChild(KeysArgs({Files().music}, format, {"--to", "10", "-o", out}));
    if (usage.status != 0) return std::string("svhost keys --format ") + format + " failed";
    const std::vector<double> values = ValuesOf(format, ReadAll(out));
    if (reference.empty()) reference = values;
    if (values.size() != size_t(3 * 10 * kKeyframesPerSecond) || values != reference)
      return std::string("--format ") + format + " does not carry the JSON output's keyframes (" +
             std::to_string(values.size()) + " values)";
  }
  return "";
}

void Report(benchmark::State& state, const ChildUsage& usage, double windows) {
  const double filter = windows * FilterSecondsPerWindow();
  state.counters["cpu_s"] = usage.cpuSeconds;
  state.counters["wall_s"] = usage.wallSeconds;
  state.counters["filter_s"] = filter;
  state.counters["ratio"] = usage.cpuSeconds / filter;
  state.counters["peak_MB"] = usage.peakMb;
}

void BM_Keys(benchmark::State& state, std::string format) {
  static const std::string agree = CheckFormatsAgree();
  if (!agree.empty()) return state.SkipWithError(agree.c_str());
  const std::string out = (Files().dir / ("keys." + format)).string();
  ChildUsage usage;
  for (auto _ : state) {
    usage = RunChild(KeysArgs({Files().music}, format, {"-o", out}));
    if (usage.status != 0) return state.SkipWithError("svhost keys failed");
    state.SetIterationTime(usage.cpuSeconds);
  }
  Report(state, usage, g_seconds * kKeyframesPerSecond);
}

// Two files in one process, one job per file.
void BM_KeysJobs(benchmark::State& state) {
  const fs::path out = Files().dir / "jobs";
  const std::string jobs = std::to_string(state.range(0));
  ChildUsage usage;
  for (auto _ : state) {
    usage = RunChild(KeysArgs({Files().music, Files().copy}, "json", {"--jobs", jobs, "--out-dir", out.string()}));
    if (usage.status != 0) return state.SkipWithError("svhost keys --jobs failed");
    state.SetIterationTime(usage.cpuSeconds);
  }
  Report(state, usage, 2 * g_seconds * kKeyframesPerSecond);
}

void RegisterAll() {
  for (const char* format : {"json", "csv", "ae"})
    benchmark::RegisterBenchmark((std::string("Keys/") + format).c_str(), BM_Keys, std::string(format))
        ->UseManualTime()
        ->Iterations(1)
        ->Repetitions(3)
        ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("KeysJobs", BM_KeysJobs)
      ->ArgName("jobs")
      ->Arg(1)
      ->Arg(2)
      ->UseManualTime()
      ->Iterations(1)
      ->Repetitions(3)
      ->Unit(benchmark::kMillisecond);
}

// --keys_seconds=N: the length of the music file; --keys_svhost=PATH: the
// svhost to run (the one built beside this benchmark by default).
void ReadOwnFlags(int* argc, char** argv) {
  int kept = 1;
  for (int i = 1; i < *argc; ++i) {
    if (std::strncmp(argv[i], "--keys_seconds=", 15) == 0)
      g_seconds = std::max(10.0, std::atof(argv[i] + 15));
    else if (std::strncmp(argv[i], "--keys_svhost=", 14) == 0)
      g_svhost = argv[i] + 14;
    else
      argv[kept++] = argv[i];
  }
  *argc = kept;
}

} // namespace

int main(int argc, char** argv) {
  ReadOwnFlags(&argc, argv);
  RegisterAll();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
