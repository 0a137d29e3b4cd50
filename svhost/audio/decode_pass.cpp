/*
 * Streams a source from its first frame in blocks of kBlockFrames, either straight into a
 * CacheSink or through a StereoResampler that hands each batch of its output to the same sink. The
 * sink caps what reaches the cache at the frame count FramesAtRate gives, so any output past that
 * length is dropped, and it converts doubles to the cache's sample width in buffers it reuses.
 * After the last block the resampler must be drained, or the frames it still buffers never reach
 * the cache. Memory stays at a few blocks whatever the source's length.
 */
#include "audio/decode_pass.h"

#include <soxr.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "audio/audio_error.h"
#include "audio/cache_file.h"
#include "audio/sample_convert.h"
#include "audio/sndfile_reader.h"

namespace svhost {
namespace {

constexpr int64_t kBlockFrames = 1 << 16;

// Converts stereo doubles to the cache's samples (16 bits, or 24 in a wide
// cache) and appends them, never more than the frame count the cache is to
// hold.
class CacheSink {
 public:
  CacheSink(CacheFile& cache, int64_t total) : cache_(cache), total_(total) {
    if (cache.Wide())
      wide_.resize(2 * kBlockFrames);
    else
      narrow_.resize(2 * kBlockFrames);
  }

  void Put(const double* stereo, int64_t frames) {
    // Caps at what the cache still lacks of total_: once the cache holds total_ frames, frames
    // becomes zero and nothing more is appended.
    frames = std::min(frames, total_ - cache_.Frames());
    for (int64_t done = 0; done < frames;) {
      // Chunks stay within kBlockFrames because the conversion buffers hold exactly 2 ×
      // kBlockFrames samples, while one call of resampler output can be longer when upsampling.
      const int64_t n = std::min(kBlockFrames, frames - done);
      if (cache_.Wide())
        Append(stereo + 2 * done, n, wide_, SampleToInt24);
      else
        Append(stereo + 2 * done, n, narrow_, SampleToInt16);
      done += n;
    }
  }

 private:
  template <typename Sample>
  void Append(const double* stereo, int64_t frames, std::vector<Sample>& samples, Sample (*convert)(double)) {
    for (int64_t i = 0; i < 2 * frames; ++i) samples[size_t(i)] = convert(stereo[i]);
    cache_.Append(samples.data(), frames);
  }

  CacheFile& cache_;
  int64_t total_;
  std::vector<int16_t> narrow_;
  std::vector<int32_t> wide_;
};

class StereoResampler {
 public:
  StereoResampler(const std::string& path, int from, int to) : path_(path) {
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT64_I, SOXR_FLOAT64_I);
    // High quality (20-bit) is well past what 16-bit output can show, near
    // what 24-bit sources hold, and runs the single-precision engine, the
    // same on every x86-64 machine.
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
    soxr_error_t error = nullptr;
    soxr_ = soxr_create(from, to, 2, &error, &io, &quality, &runtime);
    if (error != nullptr)
      Fail("cannot resample from " + std::to_string(from) + " Hz to " + std::to_string(to) + " Hz", error);
    // Room for one block's output. For example, 65536 frames from 44100 to 48000 Hz gives
    // ceil(71330.6) = 71331, plus 64 frames of slack for what the resampler releases late, times
    // two channels: 142790 doubles.
    out_.resize(2 * static_cast<size_t>(std::ceil(kBlockFrames * double(to) / from) + 64));
  }
  ~StereoResampler() { soxr_delete(soxr_); }
  StereoResampler(const StereoResampler&) = delete;
  StereoResampler& operator=(const StereoResampler&) = delete;

  void Feed(const double* stereo, int64_t frames, CacheSink& sink) {
    for (int64_t used = 0; used < frames;) {
      const auto [taken, made] = Process(stereo + 2 * used, frames - used, sink);
      // If soxr neither takes input nor makes output, `used` would never advance, so the loop is
      // ended with an error instead.
      if (taken == 0 && made == 0) Fail("the resampler stopped taking input", "");
      used += taken;
    }
  }

  // Ends the input and writes out what the resampler still holds.
  void Drain(CacheSink& sink) {
    // A null input tells soxr the input has ended. Each call flushes more of its buffered frames,
    // until a call makes none.
    while (Process(nullptr, 0, sink).second > 0) {}
  }

 private:
  std::pair<int64_t, int64_t> Process(const double* stereo, int64_t frames, CacheSink& sink) {
    size_t taken = 0, made = 0;
    // The taken count is asked for only when there is input. The output capacity is given in
    // frames, hence half the doubles.
    const soxr_error_t error = soxr_process(soxr_, stereo, static_cast<size_t>(frames), stereo ? &taken : nullptr,
                                            out_.data(), out_.size() / 2, &made);
    if (error != nullptr) Fail("resampling failed", error);
    sink.Put(out_.data(), static_cast<int64_t>(made));
    return {static_cast<int64_t>(taken), static_cast<int64_t>(made)};
  }

  [[noreturn]] void Fail(const std::string& what, const char* detail) const {
    throw AudioError("audio file \"" + path_ + "\": " + what +
                     (*detail ? std::string(" (") + detail + ")" : std::string()));
  }

  std::string path_;
  soxr_t soxr_ = nullptr;
  std::vector<double> out_;
};

} // namespace

int64_t FramesAtRate(int64_t frames, int source_rate, int rate) {
  // Computes (2·frames·rate + source_rate) / (2·source_rate), which is frames·rate/source_rate
  // rounded half up; 128-bit arithmetic keeps the product from overflowing. For example, 3 frames
  // from 2 Hz to 1 Hz gives (6 + 2) / 4 = 2, which is 1.5 rounded up.
  const __int128 scaled = static_cast<__int128>(frames) * rate * 2 + source_rate;
  return static_cast<int64_t>(scaled / (2 * static_cast<__int128>(source_rate)));
}

void DecodeToCache(SndfileReader& reader, int64_t source_frames, int rate, CacheFile& cache) {
  const int source_rate = reader.Info().samplerate;
  CacheSink sink(cache, FramesAtRate(source_frames, source_rate, rate));
  std::unique_ptr<StereoResampler> resampler;
  if (source_rate != rate) resampler = std::make_unique<StereoResampler>(reader.Path(), source_rate, rate);

  std::vector<double> block(2 * kBlockFrames);
  reader.Seek(0);
  // A read shorter than asked means the decoder ended early. The loop stops there, and the cache
  // is left with fewer frames than the target.
  for (int64_t read = 0; read < source_frames;) {
    const int64_t want = std::min(kBlockFrames, source_frames - read);
    const int64_t got = reader.ReadStereo(block.data(), want);
    if (resampler)
      resampler->Feed(block.data(), got, sink);
    else
      sink.Put(block.data(), got);
    read += got;
    if (got < want) break;
  }
  // Without this drain, the tail that soxr still buffers would never reach the cache.
  if (resampler) resampler->Drain(sink);
}

} // namespace svhost
