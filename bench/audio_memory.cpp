// Memory and time of reading long audio files through AudioSource.
//
// Writes two long 16-bit stereo WAV files into a temporary folder (two hours
// each by default; --audio_hours=N to change): one at 48 kHz, which is
// resampled to 44.1 kHz on its first read, and one at 44.1 kHz, which is
// read straight from the file. Each benchmark reports the process's peak
// resident memory (peak_rss_MB, the high-water mark so far) and the resident
// memory when it ends (rss_MB). A decoded two-hour file held in memory would
// take about 1270 MB.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "audio/audio_source.h"
#include "audio/synth.h"
#include "audio/wav_writer.h"

namespace {

double g_hours = 2.0;
constexpr int64_t kWindowFrames = 6615; // 0.15 s at 44.1 kHz, the effect's window

double PeakRssMb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0;
}

double RssMb() {
  long pages = 0, resident = 0;
  std::ifstream("/proc/self/statm") >> pages >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1048576.0);
}

void ReportMemory(benchmark::State& state) {
  state.counters["peak_rss_MB"] = PeakRssMb();
  state.counters["rss_MB"] = RssMb();
}

// The long files, written once for the whole run and removed at exit.
struct LongFiles {
  std::filesystem::path dir;
  std::string at48k, at44k;

  LongFiles() {
    dir = std::filesystem::temp_directory_path() / ("svhost-audio-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    at48k = (dir / "tone48k.wav").string();
    at44k = (dir / "tone44k.wav").string();
    const auto tone = svhost::synth::Tone(440.0, 0.5);
    const auto frames = [](int rate) { return static_cast<int64_t>(g_hours * 3600 * rate); };
    svhost::synth::WriteWav(at48k, *tone, {48000, 2}, frames(48000), svhost::synth::SampleType::kPcm16);
    svhost::synth::WriteWav(at44k, *tone, {44100, 2}, frames(44100), svhost::synth::SampleType::kPcm16);
  }
  ~LongFiles() { std::filesystem::remove_all(dir); }
};

LongFiles& Files() {
  static LongFiles files;
  return files;
}

void BM_WriteLongFiles(benchmark::State& state) {
  for (auto _ : state) Files();
  ReportMemory(state);
}

// Open plus the first read at 44.1 kHz: the whole file is decoded, resampled
// and written to the cache in this one call.
void BM_FirstReadResampled(benchmark::State& state) {
  std::vector<int16_t> out(2 * kWindowFrames);
  for (auto _ : state) {
    auto source = svhost::AudioSource::Open(Files().at48k);
    source->ReadStereo16(1000, kWindowFrames, 44100, out.data());
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["MB_audio_per_s"] =
      benchmark::Counter(g_hours * 3600 * 48000 * 4 / 1048576.0, benchmark::Counter::kIsIterationInvariantRate);
  ReportMemory(state);
}

// A source of each long file, ready to read at 44.1 kHz (the 48 kHz one
// with its cache built), shared by the benchmarks below.
svhost::AudioSource& Ready(const std::string& path) {
  static std::map<std::string, std::shared_ptr<svhost::AudioSource>> sources;
  auto& source = sources[path];
  if (!source) {
    source = svhost::AudioSource::Open(path);
    int16_t frame[2];
    source->ReadStereo16(0, 1, 44100, frame);
  }
  return *source;
}

// Effect-sized windows at random places once the data is ready: from the
// resampled cache, and straight from a 44.1 kHz file.
void ReadRandomWindows(benchmark::State& state, const std::string& path) {
  svhost::AudioSource* source = &Ready(path);
  std::vector<int16_t> out(2 * kWindowFrames);
  std::mt19937_64 random(1);
  std::uniform_int_distribution<int64_t> start(0, source->FramesAt(44100) - kWindowFrames);
  for (auto _ : state) {
    source->ReadStereo16(start(random), kWindowFrames, 44100, out.data());
    benchmark::DoNotOptimize(out.data());
  }
  ReportMemory(state);
}

void BM_WindowFromResampledCache(benchmark::State& state) { ReadRandomWindows(state, Files().at48k); }
void BM_WindowPassThrough(benchmark::State& state) { ReadRandomWindows(state, Files().at44k); }

// Every window of the file in order, as a keyframe pass over the whole
// length at 30 keyframes a second does.
void BM_SweepWholeFile(benchmark::State& state) {
  svhost::AudioSource* source = &Ready(state.range(0) == 48000 ? Files().at48k : Files().at44k);
  std::vector<int16_t> out(2 * kWindowFrames);
  const int64_t frames = source->FramesAt(44100);
  for (auto _ : state) {
    for (int64_t first = 0; first < frames; first += 1470)
      source->ReadStereo16(first - kWindowFrames / 2, kWindowFrames, 44100, out.data());
    benchmark::DoNotOptimize(out.data());
  }
  ReportMemory(state);
}

BENCHMARK(BM_WriteLongFiles)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_FirstReadResampled)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_WindowFromResampledCache)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WindowPassThrough)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SweepWholeFile)->Arg(48000)->Arg(44100)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv) {
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--audio_hours=", 14) == 0)
      g_hours = std::atof(argv[i] + 14);
    else
      args.push_back(argv[i]);
  }
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
