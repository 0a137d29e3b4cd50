// Small audio files made by the audio tests: hand-built WAV bytes for damaged
// headers, and libsndfile-written files of exact samples.
#pragma once

#include <sndfile.h>

#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace svtest {

inline void PutLe(std::string& bytes, uint32_t value, int size) {
  for (int i = 0; i < size; ++i) bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A 16-bit PCM WAV header as written by hand, followed by `payload` bytes of
// data; `data_length` is what the header claims.
inline std::string WavBytes(uint32_t rate, uint16_t channels, uint32_t data_length, uint32_t payload) {
  std::string b = "RIFF";
  PutLe(b, 36 + data_length, 4);
  b += "WAVEfmt ";
  PutLe(b, 16, 4);
  PutLe(b, 1, 2); // PCM
  PutLe(b, channels, 2);
  PutLe(b, rate, 4);
  PutLe(b, rate * channels * 2u, 4);
  PutLe(b, channels * 2u, 2);
  PutLe(b, 16, 2);
  b += "data";
  PutLe(b, data_length, 4);
  for (uint32_t i = 0; i < payload; ++i) b.push_back(static_cast<char>(i * 7));
  return b;
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Writes interleaved samples with libsndfile in `format` (e.g. SF_FORMAT_WAV |
// SF_FORMAT_PCM_16). Sample is short, int, float or double.
template <typename Sample>
void WriteSamples(const std::string& path, int format, int rate, int channels, const std::vector<Sample>& samples) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = format;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (file == nullptr) throw std::runtime_error("test file " + path + ": " + sf_strerror(nullptr));
  const sf_count_t frames = static_cast<sf_count_t>(samples.size()) / channels;
  sf_count_t written = 0;
  if constexpr (std::is_same_v<Sample, short>) written = sf_writef_short(file, samples.data(), frames);
  if constexpr (std::is_same_v<Sample, int>) written = sf_writef_int(file, samples.data(), frames);
  if constexpr (std::is_same_v<Sample, float>) written = sf_writef_float(file, samples.data(), frames);
  if constexpr (std::is_same_v<Sample, double>) written = sf_writef_double(file, samples.data(), frames);
  sf_close(file);
  if (written != frames) throw std::runtime_error("test file " + path + ": short write");
}

} // namespace svtest
