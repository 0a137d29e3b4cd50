// `svhost keys` through the Windows plug-in under svhost-wine against the
// Linux plug-in under svhost, each as a whole process (Wine's start
// included): a 300 s song by default (--wine_seconds=N), three ranges that ask
// for all 32 bands, 30 keyframes a second. Reports each run's CPU time (user
// and system of the process and what it waited for), wall time and peak
// memory, the ratio of the two CPU times, and the cost of starting
// svhost-wine alone (`--version`), which is where a constant difference goes.
// Wine's server process is not a child of the run: its CPU time is read from
// /proc before and after and reported on its own. Before timing, both write
// the keyframes of the whole song and they must be the same bytes.
//
// Needs the Windows build (make windows); --wine_build=DIR names another
// folder than build-win beside the build.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "audio/synth.h"
#include "audio/wav_writer.h"
#include "child_usage.h"

namespace {

namespace fs = std::filesystem;

double g_seconds = 300.0;
std::string g_wine_build = fs::path(SV_SVHOST_EXE).parent_path().parent_path().string() + "/build-win";
const char* const kRanges[] = {"bands=0-10,type=peak,falloff=exponential:0.3", "bands=11-21,levels=0.1-0.8",
                               "bands=22-31,levels=0.1-0.6,out=-1..+1"};

struct Scratch {
  fs::path dir = fs::temp_directory_path() / ("svhost-keys-wine-bench-" + std::to_string(getpid()));
  std::string music = (dir / "music.wav").string();
  Scratch() {
    fs::create_directories(dir);
    svhost::synth::WriteWav(music, *svhost::synth::MusicLoop(120.0, 0.8), {44100, 2}, int64_t(g_seconds * 44100),
                            svhost::synth::SampleType::kPcm16);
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

std::vector<std::string> KeysArgs(const std::string& program, const std::string& plugin, const std::string& out) {
  std::vector<std::string> args{program, "keys", Files().music, "--plugin", plugin, "-o", out};
  for (const char* range : kRanges) {
    args.push_back("--range");
    args.push_back(range);
  }
  return args;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// CPU seconds used so far by every running wineserver (0 when none runs).
double WineServerCpuSeconds() {
  double total = 0;
  DIR* proc = opendir("/proc");
  if (!proc) return 0;
  while (dirent* entry = readdir(proc)) {
    const std::string pid = entry->d_name;
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat("/proc/" + pid + "/stat");
    std::string line;
    std::getline(stat, line);
    const size_t open = line.find('('), close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos) continue;
    if (line.substr(open + 1, close - open - 1) != "wineserver") continue;
    std::istringstream fields(line.substr(close + 2));
    std::string field;
    unsigned long utime = 0, stime = 0;
    for (int i = 3; fields >> field; ++i) {
      if (i == 14) utime = std::stoul(field);
      if (i == 15) {
        stime = std::stoul(field);
        break;
      }
    }
    total += double(utime + stime) / double(sysconf(_SC_CLK_TCK));
  }
  closedir(proc);
  return total;
}

struct Sides {
  std::string linux_svhost = SV_SVHOST_EXE, linux_plugin = SV_WAVECREST_SO;
  std::string wine_svhost = g_wine_build + "/svhost-wine", wine_plugin = g_wine_build + "/wavecrest.aex";
};

void Report(benchmark::State& state, const svbench::ChildUsage& linux_run, const svbench::ChildUsage& wine_run,
            double server_seconds, double start_seconds) {
  state.counters["svhost_cpu_s"] = linux_run.cpuSeconds;
  state.counters["svhost_wine_cpu_s"] = wine_run.cpuSeconds;
  state.counters["cpu_ratio"] = wine_run.cpuSeconds / linux_run.cpuSeconds;
  state.counters["svhost_wall_s"] = linux_run.wallSeconds;
  state.counters["svhost_wine_wall_s"] = wine_run.wallSeconds;
  state.counters["wineserver_cpu_s"] = server_seconds;
  state.counters["wine_start_cpu_s"] = start_seconds;
  state.counters["svhost_peak_mb"] = linux_run.peakMb;
  state.counters["svhost_wine_peak_mb"] = wine_run.peakMb;
}

void BM_KeysThroughWindowsPlugin(benchmark::State& state) {
  const Sides sides;
  if (!fs::exists(sides.wine_svhost) || !fs::exists(sides.wine_plugin)) {
    state.SkipWithError(("no Windows build in " + g_wine_build + " (make windows)").c_str());
    return;
  }
  const std::string linux_out = (Files().dir / "linux.json").string(), wine_out = (Files().dir / "wine.json").string();
  // Wine's prefix is set up and its server started before anything is timed.
  svbench::RunChild({sides.wine_svhost, "--version"}, true);
  if (svbench::RunChild(KeysArgs(sides.linux_svhost, sides.linux_plugin, linux_out), true).status != 0 ||
      svbench::RunChild(KeysArgs(sides.wine_svhost, sides.wine_plugin, wine_out), true).status != 0 ||
      ReadAll(linux_out) != ReadAll(wine_out)) {
    state.SkipWithError("svhost and svhost-wine did not write the same keyframes");
    return;
  }
  for (auto _ : state) {
    const svbench::ChildUsage start = svbench::RunChild({sides.wine_svhost, "--version"}, true);
    const svbench::ChildUsage linux_run =
        svbench::RunChild(KeysArgs(sides.linux_svhost, sides.linux_plugin, linux_out), true);
    const double server_before = WineServerCpuSeconds();
    const svbench::ChildUsage wine_run =
        svbench::RunChild(KeysArgs(sides.wine_svhost, sides.wine_plugin, wine_out), true);
    Report(state, linux_run, wine_run, WineServerCpuSeconds() - server_before, start.cpuSeconds);
  }
}
BENCHMARK(BM_KeysThroughWindowsPlugin)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(3)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--wine_seconds=", 15) == 0) g_seconds = std::max(10.0, std::atof(argv[i] + 15));
    if (std::strncmp(argv[i], "--wine_build=", 13) == 0) g_wine_build = argv[i] + 13;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
