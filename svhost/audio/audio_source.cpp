#include "audio/audio_source.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include "audio/cache_file.h"
#include "audio/decode_pass.h"
#include "audio/sndfile_reader.h"

namespace svhost {
namespace {

[[noreturn]] void FailOpen(const std::string& path, const std::string& what) {
  throw AudioError("audio file \"" + path + "\": " + what);
}

// What the file system can say before the decoder looks at the file.
void CheckReadableFile(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  if (ec == std::errc::too_many_symbolic_link_levels) FailOpen(path, "is a loop of symbolic links, not a file");
  if (!fs::exists(status)) FailOpen(path, "no such file");
  if (fs::is_directory(status)) FailOpen(path, "is a folder, not a file");
  // A FIFO or device would block or never end: only files are read.
  if (!fs::is_regular_file(status)) FailOpen(path, "is not a regular file (a device, FIFO or socket)");
  if (!std::ifstream(path, std::ios::binary)) FailOpen(path, "cannot be opened for reading");
}

void CheckPlausible(const SndfileReader& reader) {
  const SF_INFO& info = reader.Info();
  const std::string& path = reader.Path();
  if (info.frames <= 0) FailOpen(path, "holds no audio frames");
  // libsndfile's answer when it cannot find where the data ends, e.g. for
  // an Ogg stream that was cut off.
  if (info.frames >= SF_COUNT_MAX) FailOpen(path, "damaged or truncated: its length is unknown");
  if (info.samplerate < AudioSource::kMinRate || info.samplerate > AudioSource::kMaxRate)
    FailOpen(path, "implausible sample rate " + std::to_string(info.samplerate) + " Hz (expected " +
                       std::to_string(AudioSource::kMinRate) + " to " + std::to_string(AudioSource::kMaxRate) + ")");
  if (info.channels < 1 || info.channels > AudioSource::kMaxChannels)
    FailOpen(path, "implausible channel count " + std::to_string(info.channels) + " (expected 1 to " +
                       std::to_string(AudioSource::kMaxChannels) + ")");
}

std::string FramesAndSeconds(int64_t frames, int rate) {
  return std::to_string(frames) + " frames (" + std::to_string(double(frames) / rate) + " s)";
}

// An MPEG stream is as long as it decodes to. Its length tag, when it has
// one, is checked against that: a stream that ends before the bytes its tag
// counts was cut off, and is refused as damaged; a tag whose length
// disagrees with the stream's otherwise is wrong (a frame count of 0, too
// small or too large), and is reported in `note`.
int64_t MpegFrames(const SndfileReader& reader, int64_t decoded, std::string* note) {
  const std::optional<MpegLengthTag>& tag = reader.LengthTag();
  if (!tag) return decoded;
  const std::string& path = reader.Path();
  const int rate = reader.Info().samplerate;
  std::error_code ec;
  const uintmax_t size = std::filesystem::file_size(path, ec);
  if (tag->bytes && !ec && size < tag->streamStart + *tag->bytes)
    FailOpen(path, "damaged or truncated: its length tag counts " + std::to_string(*tag->bytes) +
                       " bytes of MPEG stream but the file holds " + std::to_string(size - tag->streamStart) +
                       " (they decode to " + FramesAndSeconds(decoded, rate) + ")");
  // With a count it can use, libmpg123 takes the tag's length less the
  // encoder delay and padding as the stream's.
  if (tag->frames != 0 && reader.Info().frames == decoded) return decoded;
  *note = "audio file \"" + path + "\": its length tag counts " + std::to_string(tag->frames) + " MPEG frames (" +
          std::to_string(double(tag->frames) * tag->samplesPerFrame / rate) + " s) but its stream decodes to " +
          FramesAndSeconds(decoded, rate) + ": the decoded length is used";
  return decoded;
}

// The number of frames the source holds. Plain PCM and float data hold what
// the header says, as far as the file goes (libsndfile counts what is
// there); their first frames are decoded so that data that cannot be read is
// refused at open, not at the first render. Compressed data is decoded
// whole: what decodes is the length. MPEG is as MpegFrames says. Any other
// header that declares more is damage (a file cut off, even exactly between
// two frames, or a length made up), refused as a truncated file is; a stream
// that declares no exact length (a container's estimate) is as long as it
// decodes to.
int64_t MeasureFrames(SndfileReader& reader, std::string* note) {
  const int64_t declared = reader.Info().frames;
  if (reader.IsUncompressed()) {
    constexpr int64_t kProbeFrames = 4096;
    const int64_t want = std::min<int64_t>(kProbeFrames, declared);
    std::vector<double> probe(2 * want);
    if (reader.ReadStereo(probe.data(), want) == 0)
      FailOpen(reader.Path(), "damaged: its audio data cannot be decoded");
    return declared;
  }
  const int64_t decoded = reader.DecodeToEnd();
  if (decoded == 0) FailOpen(reader.Path(), "damaged: its audio data cannot be decoded");
  if (reader.IsMpeg()) return MpegFrames(reader, decoded, note);
  if (reader.LengthDeclared() && decoded < declared)
    FailOpen(reader.Path(), "damaged or truncated: its header declares " +
                                FramesAndSeconds(declared, reader.Info().samplerate) + " but its data decodes to " +
                                FramesAndSeconds(decoded, reader.Info().samplerate));
  return reader.LengthDeclared() ? declared : decoded;
}

} // namespace

std::shared_ptr<AudioSource> AudioSource::Open(const std::string& path) {
  CheckReadableFile(path);
  auto reader = std::make_unique<SndfileReader>(path);
  CheckPlausible(*reader);
  std::string note;
  const int64_t frames = MeasureFrames(*reader, &note);
  auto source = std::shared_ptr<AudioSource>(new AudioSource(std::move(reader), frames));
  source->lengthNote_ = std::move(note);
  return source;
}

AudioSource::AudioSource(std::unique_ptr<SndfileReader> reader, int64_t frames)
    : reader_(std::move(reader)), frames_(frames) {}
AudioSource::~AudioSource() {
  for (auto& [key, cache] : caches_)
    if (cache) cache->Abandon();
  for (auto& decoder : decoders_) decoder.join();
}

const std::string& AudioSource::Path() const { return reader_->Path(); }
int AudioSource::SampleRate() const { return reader_->Info().samplerate; }
int AudioSource::Channels() const { return reader_->Info().channels; }
int64_t AudioSource::Frames() const { return frames_; }
double AudioSource::DurationSeconds() const {
  return static_cast<double>(Frames()) / static_cast<double>(SampleRate());
}
std::string AudioSource::FormatName() const { return reader_->FormatName(); }
int64_t AudioSource::FramesAt(int rate) const { return FramesAtRate(Frames(), SampleRate(), rate); }

void AudioSource::Fail(const std::string& what) const { FailOpen(Path(), what); }

bool AudioSource::DeepSamples() const { return reader_->DeepSamples(); }

template <typename Sample, typename ReadInsideFrames>
void AudioSource::ReadWindow(int64_t first_frame, int64_t frame_count, int rate, Sample* out, ReadInsideFrames inside) {
  if (rate < kMinRate || rate > kMaxRate)
    Fail("cannot be read at " + std::to_string(rate) + " Hz (expected " + std::to_string(kMinRate) + " to " +
         std::to_string(kMaxRate) + ")");
  int64_t end = 0;
  if (frame_count < 0 || __builtin_add_overflow(first_frame, frame_count, &end))
    Fail("invalid read of " + std::to_string(frame_count) + " frames from frame " + std::to_string(first_frame));

  // Silence where the window lies outside [0, FramesAt(rate)).
  const int64_t inside_first = std::max<int64_t>(first_frame, 0);
  const int64_t inside_end = std::min<int64_t>(end, FramesAt(rate));
  if (inside_first >= inside_end) {
    std::fill(out, out + 2 * frame_count, Sample{0});
    return;
  }
  const int64_t before = inside_first - first_frame;
  const int64_t count = inside_end - inside_first;
  std::fill(out, out + 2 * before, Sample{0});
  inside(inside_first, count, out + 2 * before);
  std::fill(out + 2 * (before + count), out + 2 * frame_count, Sample{0});
}

void AudioSource::ReadStereo16(int64_t first_frame, int64_t frame_count, int rate, int16_t* out) {
  ReadWindow(first_frame, frame_count, rate, out,
             [&](int64_t first, int64_t count, int16_t* to) { ReadInside(first, count, rate, to); });
}

void AudioSource::ReadStereo24(int64_t first_frame, int64_t frame_count, int rate, int32_t* out) {
  ReadWindow(first_frame, frame_count, rate, out,
             [&](int64_t first, int64_t count, int32_t* to) { ReadInside24(first, count, rate, to); });
}

void AudioSource::ReadInside24(int64_t first, int64_t count, int rate, int32_t* out) {
  if (!DeepSamples()) {
    // 16 bits are all there is: the same samples as a 16-bit read, shifted
    // up.
    narrow_.resize(size_t(2 * count));
    ReadInside(first, count, rate, narrow_.data());
    for (int64_t i = 0; i < 2 * count; ++i) out[i] = int32_t(narrow_[size_t(i)]) * 256;
    return;
  }
  if (rate == SampleRate() && reader_->IsUncompressed()) {
    reader_->Seek(first);
    const int64_t got = reader_->ReadStereo24(out, count);
    std::fill(out + 2 * got, out + 2 * count, int32_t{0}); // frames the header promised but the data lacks
    return;
  }
  CacheFor(rate, true).Read(first, count, out);
}

namespace {

// Frames read ahead for short reads: about 1.5 s at 44.1 kHz, 256 KB.
constexpr int64_t kBlockFrames = int64_t(1) << 16;

} // namespace

void AudioSource::ReadInside(int64_t first, int64_t count, int rate, int16_t* out) {
  if (count > kBlockFrames / 2) {
    ReadFromFile(first, count, rate, out);
    return;
  }
  if (!block_.Holds(first, count, rate)) FillBlock(first, rate);
  std::copy_n(block_.stereo->data() + 2 * (first - block_.first), 2 * count, out);
}

std::shared_ptr<const int16_t> AudioSource::ViewStereo16(int64_t first_frame, int64_t frame_count, int rate) {
  if (rate < kMinRate || rate > kMaxRate) return nullptr;
  if (frame_count <= 0 || frame_count > kBlockFrames / 2 || first_frame < 0 ||
      first_frame > FramesAt(rate) - frame_count)
    return nullptr;
  if (!block_.Holds(first_frame, frame_count, rate)) FillBlock(first_frame, rate);
  return std::shared_ptr<const int16_t>(block_.stereo, block_.stereo->data() + 2 * (first_frame - block_.first));
}

// Starts the block at `first` and fills it as far as the source goes; what
// the old block already holds of it is kept instead of read again. A block
// still viewed by someone is left to them and the frames go to a new one.
void AudioSource::FillBlock(int64_t first, int rate) {
  const int64_t count = std::min(kBlockFrames, FramesAt(rate) - first);
  std::shared_ptr<std::vector<int16_t>> old = block_.stereo;
  if (!old || old.use_count() > 2) {
    block_.stereo = std::make_shared<std::vector<int16_t>>();
  }
  std::vector<int16_t>& stereo = *block_.stereo;
  stereo.resize(size_t(2 * kBlockFrames));
  int64_t kept = 0;
  if (old && block_.rate == rate && first >= block_.first && first < block_.first + block_.count) {
    kept = std::min(count, block_.first + block_.count - first);
    std::memmove(stereo.data(), old->data() + 2 * (first - block_.first), size_t(2 * kept) * sizeof(int16_t));
  }
  old.reset();
  block_.rate = 0; // holds nothing until the read succeeds
  if (count > kept) ReadFromFile(first + kept, count - kept, rate, stereo.data() + 2 * kept);
  block_.rate = rate;
  block_.first = first;
  block_.count = count;
}

void AudioSource::ReadFromFile(int64_t first, int64_t count, int rate, int16_t* out) {
  if (rate == SampleRate() && reader_->IsUncompressed())
    ReadDirect(first, count, out);
  else
    CacheFor(rate, false).Read(first, count, out);
}

void AudioSource::ReadDirect(int64_t first, int64_t count, int16_t* out) {
  reader_->Seek(first);
  const int64_t got = reader_->ReadStereo16(out, count);
  // Frames the header promised but the data does not hold: silence.
  std::fill(out + 2 * got, out + 2 * count, int16_t{0});
}

namespace {

// The decode pass of one rate, on its own decoder; how it ends is left in
// the cache for the reads waiting on it.
void RunDecodePass(SndfileReader& reader, int64_t frames, int rate, CacheFile& cache) noexcept {
  try {
    DecodeToCache(reader, frames, rate, cache);
    cache.Finish("");
  } catch (const std::exception& e) {
    cache.Finish(e.what());
  } catch (...) {
    cache.Finish("audio file \"" + reader.Path() + "\": decoding failed");
  }
}

} // namespace

CacheFile& AudioSource::CacheFor(int rate, bool wide) {
  const std::pair<int, bool> key{rate, wide};
  auto& cache = caches_[key];
  if (cache) return *cache;
  // A file that cannot be decoded again is not retried on every read: the
  // first failure is the answer for that rate from then on.
  if (const auto failed = failures_.find(key); failed != failures_.end()) throw AudioError(failed->second);
  try {
    auto fresh = std::make_unique<CacheFile>(Path(), wide);
    auto decoder = std::make_shared<SndfileReader>(Path());
    CacheFile* target = fresh.get();
    // On a second core: the first windows are read while the rest of the
    // file is still being decoded.
    try {
      decoders_.emplace_back(
          [decoder, frames = frames_, rate, target] { RunDecodePass(*decoder, frames, rate, *target); });
    } catch (const std::system_error&) {
      RunDecodePass(*decoder, frames_, rate, *target); // no thread to be had: decode it all now
    }
    cache = std::move(fresh);
  } catch (const AudioError& e) {
    caches_.erase(key);
    failures_.emplace(key, e.what());
    throw;
  }
  return *cache;
}

} // namespace svhost
