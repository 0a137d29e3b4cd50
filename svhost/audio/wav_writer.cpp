#include "audio/wav_writer.h"

#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <utility>

#include "audio/audio_error.h"
#include "audio/sample_convert.h"

namespace svhost::synth {
namespace {

constexpr int64_t kBlockFrames = 1 << 14;

[[noreturn]] void Fail(const std::string& path, const std::string& what) {
  throw AudioError("audio file \"" + path + "\": " + what);
}

// The samples of a vector, silence past its end.
class SampleGenerator : public Generator {
 public:
  explicit SampleGenerator(const std::vector<float>& samples) : samples_(samples) {}
  void Render(int64_t first_frame, int64_t frame_count, const Format& format, float* out) const override {
    const int64_t total = static_cast<int64_t>(samples_.size());
    for (int64_t i = 0; i < frame_count * format.channels; ++i) {
      const int64_t at = first_frame * format.channels + i;
      out[i] = at >= 0 && at < total ? samples_[static_cast<size_t>(at)] : 0.0f;
    }
  }

 private:
  const std::vector<float>& samples_;
};

int SndfileFormat(const Format& format, int64_t frames, SampleType type) {
  const int64_t bytes = frames * format.channels * (type == SampleType::kPcm16 ? 2 : 4);
  const int container = bytes > 0xFFFFFF00ll - 1024 ? SF_FORMAT_RF64 : SF_FORMAT_WAV;
  return container | (type == SampleType::kPcm16 ? SF_FORMAT_PCM_16 : SF_FORMAT_FLOAT);
}

// Owns the temporary file until it is renamed into place.
class PendingFile {
 public:
  explicit PendingFile(const std::string& path) : path_(path) {
    const std::filesystem::path target(path);
    const auto dir = target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    temp_ = (dir / ("." + target.filename().string() + ".partial-XXXXXX")).string();
    fd_ = mkstemp(temp_.data());
    if (fd_ < 0) Fail(path_, std::string("cannot be created (") + std::strerror(errno) + ")");
    // mkstemp makes the file private; give it the mode a new file would get.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd_, 0666 & ~mask);
  }
  ~PendingFile() {
    if (fd_ >= 0) close(fd_);
    if (!temp_.empty()) std::remove(temp_.c_str());
  }
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;

  // Hands the descriptor over (libsndfile closes it).
  int TakeDescriptor() { return std::exchange(fd_, -1); }
  void Commit() {
    if (std::rename(temp_.c_str(), path_.c_str()) != 0)
      Fail(path_, std::string("cannot be put in place (") + std::strerror(errno) + ")");
    temp_.clear();
  }

 private:
  std::string path_;
  std::string temp_;
  int fd_ = -1;
};

void WriteBlocks(SNDFILE* file, const std::string& path, const Generator& generator, const Format& format,
                 int64_t frames, SampleType type) {
  std::vector<float> block(static_cast<size_t>(kBlockFrames * format.channels));
  std::vector<int16_t> pcm(type == SampleType::kPcm16 ? block.size() : 0);
  for (int64_t done = 0; done < frames;) {
    const int64_t n = std::min(kBlockFrames, frames - done);
    generator.Render(done, n, format, block.data());
    sf_count_t written = 0;
    if (type == SampleType::kPcm16) {
      std::transform(block.begin(), block.begin() + n * format.channels, pcm.begin(),
                     [](float x) { return SampleToInt16(x); });
      written = sf_writef_short(file, pcm.data(), n);
    } else {
      written = sf_writef_float(file, block.data(), n);
    }
    if (written != n) Fail(path, std::string("write failed (") + sf_strerror(file) + ")");
    done += n;
  }
}

} // namespace

void WriteWav(const std::string& path, const Generator& generator, const Format& format, int64_t frames,
              SampleType type) {
  if (frames < 0) Fail(path, "negative length");
  PendingFile pending(path);
  SF_INFO info{};
  info.samplerate = format.rate;
  info.channels = format.channels;
  info.format = SndfileFormat(format, frames, type);
  if (!sf_format_check(&info)) Fail(path, "rate or channel count cannot be written as WAV");
  SNDFILE* file = sf_open_fd(pending.TakeDescriptor(), SFM_WRITE, &info, SF_TRUE);
  if (file == nullptr) Fail(path, std::string("cannot be written (") + sf_strerror(nullptr) + ")");
  try {
    WriteBlocks(file, path, generator, format, frames, type);
  } catch (...) {
    sf_close(file);
    throw;
  }
  if (sf_close(file) != 0) Fail(path, "could not be completed");
  pending.Commit();
}

void WriteWav(const std::string& path, const std::vector<float>& interleaved, const Format& format, SampleType type) {
  const int64_t frames = static_cast<int64_t>(interleaved.size()) / std::max(1, format.channels);
  WriteWav(path, SampleGenerator(interleaved), format, frames, type);
}

} // namespace svhost::synth
