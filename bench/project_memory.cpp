// What a project costs in memory for what a scenario names.
//
// BM_LayerModel: the project model's cost per plain layer, in process: the
// growth of resident memory while 100,000 layers of one solid are added
// (--layers=N to change), divided by their number.
//
// BM_PlainLayersRun: `svhost run` on a scenario of those 100,000 plain
// layers and no action, as a whole process: its peak resident memory.
//
// BM_SharedImageRun: `svhost run` on three image items naming one PNG of
// 8192 x 8192 (256 MB as pixels), each under another spelling of its name,
// with a layer of each and no action: its peak resident memory. One decode
// shared by the three takes about 256 MB; one each, 768 MB and more.
#include <benchmark/benchmark.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "child_usage.h"
#include "project/model.h"
#include "scenario_files.h"

namespace {

long g_layers = 100000;
namespace fs = std::filesystem;

double RssMb() {
  long pages = 0, resident = 0;
  std::ifstream("/proc/self/statm") >> pages >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1048576.0);
}

// A folder of its own for the run, removed at the end.
struct Scratch {
  fs::path dir = fs::temp_directory_path() / ("svhost-project-bench-" + std::to_string(getpid()));
  Scratch() { fs::create_directories(dir); }
  ~Scratch() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

void BM_LayerModel(benchmark::State& state) {
  for (auto _ : state) {
    svhost::Project project;
    auto comp = std::make_unique<svhost::Comp>();
    auto item = std::make_unique<svhost::Item>();
    item->id = "plate";
    item->width = item->height = 64;
    const double before = RssMb();
    for (long i = 0; i < g_layers; ++i) project.AddLayer(*comp, item.get(), "", comp->layers.size());
    const double after = RssMb();
    state.counters["bytes_per_layer"] = (after - before) * 1048576.0 / double(g_layers);
    state.counters["layers_MB"] = after - before;
  }
}
BENCHMARK(BM_LayerModel)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_PlainLayersRun(benchmark::State& state) {
  Scratch scratch;
  nlohmann::json layers = nlohmann::json::array();
  for (long i = 0; i < g_layers; ++i) layers.push_back({{"source", "plate"}});
  const nlohmann::json doc = {{"items", {{{"id", "plate"}, {"solid", {{"width", 64}, {"height", 64}}}}}},
                              {"comps", {{{"id", "main"}, {"width", 64}, {"height", 64}, {"layers", layers}}}},
                              {"actions", nlohmann::json::array()}};
  const std::string file = svtest::WriteJson((scratch.dir / "layers.json").string(), doc);
  for (auto _ : state) {
    const svbench::ChildUsage usage =
        svbench::RunChild({SV_SVHOST_EXE, "run", file, "--out", (scratch.dir / "out").string()}, true);
    if (usage.status != 0) state.SkipWithError("svhost run failed");
    state.counters["peak_MB"] = usage.peakMb;
    state.counters["scenario_MB"] = double(fs::file_size(file)) / 1048576.0;
  }
}
BENCHMARK(BM_PlainLayersRun)->Iterations(1)->Unit(benchmark::kSecond);

// Writes a PNG of one colour a row at a time. The bench itself never holds
// the picture: a child's peak counts the peak of the process that started it
// (the kernel keeps it across the exec), so a picture made here in memory
// would be counted as svhost's.
void WriteOneColourPng(const std::string& path, png_uint_32 width, png_uint_32 height) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) throw std::runtime_error("cannot write " + path);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    throw std::runtime_error("cannot write " + path);
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<png_byte> row(size_t(width) * 4, 0x80);
  for (png_uint_32 y = 0; y < height; ++y) png_write_row(png, row.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(file);
}

void BM_SharedImageRun(benchmark::State& state) {
  Scratch scratch;
  WriteOneColourPng((scratch.dir / "big.png").string(), 8192, 8192);
  fs::create_directories(scratch.dir / "sub");
  fs::create_symlink(scratch.dir / "big.png", scratch.dir / "link.png");
  nlohmann::json items = nlohmann::json::array(), layers = nlohmann::json::array();
  const char* names[] = {"big.png", "sub/../big.png", "link.png"};
  for (int i = 0; i < 3; ++i) {
    items.push_back({{"id", "picture" + std::to_string(i)}, {"image", names[i]}});
    layers.push_back({{"source", "picture" + std::to_string(i)}});
  }
  const nlohmann::json doc = {{"items", items},
                              {"comps", {{{"id", "main"}, {"width", 64}, {"height", 64}, {"layers", layers}}}},
                              {"actions", nlohmann::json::array()}};
  const std::string file = svtest::WriteJson((scratch.dir / "images.json").string(), doc);
  for (auto _ : state) {
    const svbench::ChildUsage usage =
        svbench::RunChild({SV_SVHOST_EXE, "run", file, "--out", (scratch.dir / "out").string()}, true);
    if (usage.status != 0) state.SkipWithError("svhost run failed");
    state.counters["peak_MB"] = usage.peakMb;
    state.counters["png_KB"] = double(fs::file_size(scratch.dir / "big.png")) / 1024.0;
  }
}
BENCHMARK(BM_SharedImageRun)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::string(argv[i]).rfind("--layers=", 0) == 0) g_layers = std::atol(argv[i] + 9);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
