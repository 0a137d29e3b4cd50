// Writes signals as WAV files through libsndfile.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "audio/synth.h"

namespace svhost::synth {

enum class SampleType {
  kPcm16, // converted as the decoder converts: × 32768, rounded, clipped
  kFloat, // 32-bit float, written as given (not clipped)
};

// Writes `frames` frames of `generator` to `path`, block by block, as
// svhost's outputs are written (output/output_file.h): a file goes to a
// temporary name in the same folder, renamed to `path` only once complete,
// so a failure never leaves a half-written file; a device or FIFO is written
// directly and "-" is standard output. Sizes past what
// RIFF can hold are written as RF64. Throws AudioError naming the file.
void WriteWav(const std::string& path, const Generator& generator, const Format& format, int64_t frames,
              SampleType type);
// The same for interleaved samples already in memory.
void WriteWav(const std::string& path, const std::vector<float>& interleaved, const Format& format, SampleType type);

} // namespace svhost::synth
