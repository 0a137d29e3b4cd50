/*
 * Renders a generator to a WAV or RF64 file through libsndfile. WriteWav checks the format, opens
 * the OutputFile and lets WriteBlocks render fixed-size blocks into a libsndfile handle on the
 * output's descriptor. When that descriptor cannot seek, libsndfile writes to an unlinked scratch
 * file instead, which is copied to the output once sf_close has finished the header. Commit comes
 * only after all of that succeeds, and an OutputError is rethrown as AudioError. The in-memory
 * overload wraps its vector in a SampleGenerator.
 */
#include "audio/wav_writer.h"

#include <sndfile.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "audio/audio_error.h"
#include "audio/sample_convert.h"
#include "output/output_file.h"

namespace svhost::synth {
namespace {

// Each block needs kBlockFrames × channels floats: 32768 for stereo, however long the file is.
constexpr int64_t kBlockFrames = 1 << 14;

[[noreturn]] void Fail(const std::string& path, const std::string& what) {
  throw AudioError("audio file \"" + path + "\": " + what);
}

// The samples of a vector, silence past its end.
class SampleGenerator : public Generator {
 public:
  // Keeps a reference, so the vector must outlive the generator; the in-memory WriteWav keeps it
  // alive for the whole call.
  explicit SampleGenerator(const std::vector<float>& samples) : samples_(samples) {}
  void Render(int64_t first_frame, int64_t frame_count, const Format& format, float* out) const override {
    const int64_t total = static_cast<int64_t>(samples_.size());
    for (int64_t i = 0; i < frame_count * format.channels; ++i) {
      // Sample index of frame first_frame: with 2 channels, first_frame 3 and i 1 give 7; indices
      // outside the vector read as 0.
      const int64_t at = first_frame * format.channels + i;
      out[i] = at >= 0 && at < total ? samples_[static_cast<size_t>(at)] : 0.0f;
    }
  }

 private:
  const std::vector<float>& samples_;
};

int SndfileFormat(const Format& format, int64_t frames, SampleType type) {
  // Size of the sample data in bytes: 2 per PCM16 sample, 4 per float sample.
  const int64_t bytes = frames * format.channels * (type == SampleType::kPcm16 ? 2 : 4);
  // RF64 is chosen past 0xFFFFFF00 − 1024 bytes: 44100 Hz stereo PCM16 is 176400 bytes a second,
  // so about 24348 seconds.
  const int container = bytes > 0xFFFFFF00ll - 1024 ? SF_FORMAT_RF64 : SF_FORMAT_WAV;
  return container | (type == SampleType::kPcm16 ? SF_FORMAT_PCM_16 : SF_FORMAT_FLOAT);
}

// An unnamed file in the temporary folder (removed however the program
// ends), for a WAV file on its way to a pipe; nothing when not `wanted`.
struct ScratchFile {
  ScratchFile(bool wanted, const std::string& path) {
    if (!wanted) return;
    std::error_code ec;
    const auto dir = std::filesystem::temp_directory_path(ec);
    if (ec) Fail(path, "no temporary folder for the scratch file (" + ec.message() + ")");
    std::string name = (dir / "svgen-wav-XXXXXX").string();
    // mkstemp fills in the XXXXXX of `name` in place, so the buffer must be writable.
    fd = mkstemp(name.data());
    if (fd < 0) Fail(path, std::string("cannot make a scratch file (") + std::strerror(errno) + ")");
    // From here on the file exists only through `fd`, so it is gone once `fd` is closed.
    unlink(name.c_str());
  }
  ~ScratchFile() {
    if (fd >= 0) close(fd);
  }
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  void CopyTo(OutputFile& out) const {
    std::vector<char> block(size_t(1) << 16);
    // libsndfile leaves the offset at the end of the file, so reading back starts from the
    // beginning.
    if (lseek(fd, 0, SEEK_SET) != 0) Fail(out.path(), std::string("cannot read back (") + std::strerror(errno) + ")");
    for (;;) {
      const ssize_t n = read(fd, block.data(), block.size());
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) Fail(out.path(), std::string("cannot read back (") + std::strerror(errno) + ")");
      if (n == 0) return;
      out.Write(block.data(), size_t(n));
    }
  }

  int fd = -1;
};

void WriteBlocks(SNDFILE* file, const std::string& path, const Generator& generator, const Format& format,
                 int64_t frames, SampleType type) {
  std::vector<float> block(static_cast<size_t>(kBlockFrames * format.channels));
  // Only PCM16 needs a conversion buffer; float blocks go to libsndfile as they are.
  std::vector<int16_t> pcm(type == SampleType::kPcm16 ? block.size() : 0);
  for (int64_t done = 0; done < frames;) {
    const int64_t n = std::min(kBlockFrames, frames - done);
    generator.Render(done, n, format, block.data());
    sf_count_t written = 0;
    if (type == SampleType::kPcm16) {
      // Converts only the n × channels samples that were rendered, since the last block may be
      // shorter.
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
  SF_INFO info{};
  info.samplerate = format.rate;
  info.channels = format.channels;
  info.format = SndfileFormat(format, frames, type);
  // Checked before the output is opened, so a rejected format creates nothing.
  if (!sf_format_check(&info)) Fail(path, "rate or channel count cannot be written as WAV");
  try {
    // The output decides how the bytes travel: a temporary file renamed into
    // place, a device or FIFO written directly, or standard output.
    OutputFile out(path);
    // The WAV header is completed at the end, by going back to the start:
    // a pipe cannot go back, so its file is made in a scratch file first.
    const bool pipe = lseek(out.Descriptor(), 0, SEEK_CUR) < 0 && errno == ESPIPE;
    const ScratchFile scratch(pipe, path);
    // SF_FALSE keeps libsndfile from closing the descriptor, which stays owned by `out` or
    // `scratch`.
    SNDFILE* file = sf_open_fd(pipe ? scratch.fd : out.Descriptor(), SFM_WRITE, &info, SF_FALSE);
    if (file == nullptr) Fail(path, std::string("cannot be written (") + sf_strerror(nullptr) + ")");
    try {
      WriteBlocks(file, path, generator, format, frames, type);
    } catch (...) {
      sf_close(file);
      throw;
    }
    // Closing writes the final header sizes, so a failure here means an incomplete file.
    if (sf_close(file) != 0) Fail(path, "could not be completed");
    if (pipe) scratch.CopyTo(out);
    out.Commit();
  } catch (const OutputError& e) {
    throw AudioError(e.what());
  }
}

void WriteWav(const std::string& path, const std::vector<float>& interleaved, const Format& format, SampleType type) {
  // A trailing partial frame is dropped: 5 samples in stereo give 2 frames; max(1, …) avoids
  // dividing by zero.
  const int64_t frames = static_cast<int64_t>(interleaved.size()) / std::max(1, format.channels);
  WriteWav(path, SampleGenerator(interleaved), format, frames, type);
}

} // namespace svhost::synth
