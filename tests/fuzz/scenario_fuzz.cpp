// Scenario files as `svhost run` reads them before any action runs: any text
// is parsed and checked (keys, values, items, compositions, layers, effects
// and their parameters, the actions' targets) and the project built, or
// refused with an error naming the file. Nothing is run or written. Beside
// the scenario are "wavecrest.so" (the effect) and "tone.wav" (one second of
// a tone), so that inputs can name a real plug-in and a real audio file.
#include <dlfcn.h>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "audio/synth.h"
#include "audio/wav_writer.h"
#include "fuzz_files.h"
#include "host/host.h"
#include "scenario/scenario.h"

namespace {

void PrepareFolder() {
  namespace fs = std::filesystem;
  const fs::path dir = svfuzz::ScratchDir();
  const fs::path plugin = dir / "wavecrest.so";
  fs::copy_file(SV_FUZZ_WAVECREST_SO, plugin, fs::copy_options::overwrite_existing);
  // Held open for the whole run: each input's host then finds the library
  // loaded, and libFuzzer sees one copy of its coverage counters instead of
  // a new one per load.
  if (!dlopen(plugin.c_str(), RTLD_NOW | RTLD_LOCAL)) throw std::runtime_error(dlerror());
  namespace synth = svhost::synth;
  synth::WriteWav((dir / "tone.wav").string(), *synth::Tone(440.0, 0.5), synth::Format{44100, 2}, 44100,
                  synth::SampleType::kPcm16);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  PrepareFolder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = svfuzz::WriteScratchFile("scenario.json", data, size);
  try {
    svhost::Scenario scenario = svhost::Scenario::Load(path);
    scenario.InputFiles();
    svhost::Host host;
    scenario.Build(host);
    host.Shutdown();
  } catch (const std::exception&) {}
  return 0;
}
