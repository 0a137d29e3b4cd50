// Small audio files made by the audio tests: hand-built WAV bytes for damaged
// headers, and libsndfile-written files of exact samples.
#pragma once

#include <sndfile.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "audio/sample_convert.h"
#include "audio/synth.h"
#include "test_paths.h"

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

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

inline std::vector<short> Pcm16(const std::vector<float>& samples) {
  std::vector<short> pcm(samples.size());
  for (size_t i = 0; i < samples.size(); ++i) pcm[i] = svhost::SampleToInt16(samples[i]);
  return pcm;
}

// A 16-bit stereo FLAC file at 48 kHz holding `data_frames` frames of noise,
// whose header then claims `claimed` frames (a damaged or cut stream).
inline std::string WriteFlacClaiming(const std::string& name, int64_t data_frames, uint64_t claimed) {
  namespace synth = svhost::synth;
  const std::string path = ScratchDir() + "/" + name;
  WriteSamples(path, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 48000, 2,
               Pcm16(synth::RenderFrames(*synth::Noise(3, 0.5), {48000, 2}, data_frames)));
  std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
  // "fLaC", the metadata block header, then STREAMINFO: the 64 bits at its
  // byte 10 are rate (20), channels - 1 (3), bits - 1 (5), total frames (36).
  constexpr std::streamoff kPackedAt = 4 + 4 + 10;
  unsigned char packed[8];
  file.seekg(kPackedAt);
  file.read(reinterpret_cast<char*>(packed), 8);
  uint64_t value = 0;
  for (unsigned char b : packed) value = value << 8 | b;
  value = (value & ~((uint64_t(1) << 36) - 1)) | claimed;
  for (int i = 7; i >= 0; --i, value >>= 8) packed[i] = static_cast<unsigned char>(value);
  file.seekp(kPackedAt);
  file.write(reinterpret_cast<const char*>(packed), 8);
  if (!file) throw std::runtime_error("test file " + path + ": cannot patch the header");
  return path;
}

// The offset of FLAC frame `number` (below 128) in `bytes`: the first frame
// follows the metadata blocks; later frames start with the same four header
// bytes except the frame number, written as one byte for numbers below 128.
inline size_t FlacFrameOffset(const std::string& bytes, int number) {
  size_t at = 4; // "fLaC"
  for (bool last = false; !last;) {
    last = (static_cast<unsigned char>(bytes.at(at)) & 0x80) != 0;
    const size_t length = size_t(static_cast<unsigned char>(bytes.at(at + 1))) << 16 |
                          size_t(static_cast<unsigned char>(bytes.at(at + 2))) << 8 |
                          static_cast<unsigned char>(bytes.at(at + 3));
    at += 4 + length;
  }
  if (number == 0) return at;
  // A frame header repeats the first one's sync, block size and rate bytes
  // (the channel byte varies with the encoder's stereo choice), then the
  // frame number, then a CRC-8 of those five bytes (polynomial 0x07).
  const auto crc8 = [](const std::string& b, size_t from, size_t count) {
    unsigned crc = 0;
    for (size_t i = from; i < from + count; ++i) {
      crc ^= static_cast<unsigned char>(b[i]);
      for (int k = 0; k < 8; ++k) crc = (crc & 0x80) ? ((crc << 1) ^ 0x07) & 0xFF : (crc << 1) & 0xFF;
    }
    return crc;
  };
  const std::string sync = bytes.substr(at, 3);
  for (size_t found = bytes.find(sync, at + 1); found != std::string::npos; found = bytes.find(sync, found + 1)) {
    if (found + 6 > bytes.size() || static_cast<unsigned char>(bytes[found + 4]) != number) continue;
    if (crc8(bytes, found, 5) == static_cast<unsigned char>(bytes[found + 5])) return found;
  }
  throw std::runtime_error("no FLAC frame " + std::to_string(number));
}

// The byte length of the MPEG-1 Layer III frame whose header is at `at`.
inline size_t Mpeg1Layer3FrameBytes(const std::string& bytes, size_t at) {
  static const int kKbps[] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
  static const int kRates[] = {44100, 48000, 32000};
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(bytes.at(at + i)); };
  if (byte(0) != 0xFF || (byte(1) & 0xFE) != 0xFA) throw std::runtime_error("not an MPEG-1 Layer III frame");
  const int kbps = kKbps[byte(2) >> 4], rate = kRates[(byte(2) >> 2) & 3], padding = (byte(2) >> 1) & 1;
  return size_t(144 * 1000 * kbps / rate + padding);
}

// An MP3 that libsndfile's writer made (its first frame holds the length
// tag, "Xing" or "Info" with the LAME extension) without that first frame: a
// stream that declares neither its length nor its encoder delay.
inline std::string WithoutLengthTag(const std::string& mp3) {
  const size_t tag = mp3.find("Xing") != std::string::npos ? mp3.find("Xing") : mp3.find("Info");
  if (tag == std::string::npos || tag > 64) throw std::runtime_error("the MP3 has no length tag");
  return mp3.substr(Mpeg1Layer3FrameBytes(mp3, 0));
}

// The same MP3 with the frame count of its length tag set to `frames`.
inline std::string WithTaggedFrames(std::string mp3, uint32_t frames) {
  const size_t tag = mp3.find("Xing") != std::string::npos ? mp3.find("Xing") : mp3.find("Info");
  if (tag == std::string::npos || (mp3.at(tag + 7) & 1) == 0) throw std::runtime_error("no tagged frame count");
  for (int i = 0; i < 4; ++i) mp3[tag + 8 + size_t(i)] = char(frames >> (24 - 8 * i));
  return mp3;
}

} // namespace svtest
