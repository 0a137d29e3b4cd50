/*
 * Decodes a file with FFmpeg through stdio-backed I/O callbacks of its own, after a probe of the
 * content that accepts only the containers in kContainers. Restart builds a fresh State (file, I/O
 * context, demuxer, decoder, packet, frame). On the first open only, it records the rate,
 * channels, depth, length and format name. DecodeMore alternates between receiving decoded frames
 * and sending packets of the chosen audio stream, turning each frame into interleaved doubles in
 * pending_. Read copies from pending_ and advances position_. Seek goes forward by reading and
 * discarding, and backward by Restart, so every seek lands on the exact frame.
 */
#include "audio/ffmpeg_decoder.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avstring.h>
#include <libavutil/channel_layout.h>
}

#include "audio/audio_error.h"

namespace svhost {

const char* const FfmpegDecoder::kContainers =
    "mov,mp4,m4a,3gp,3g2,mj2,matroska,webm,ogg,aac,asf,avi,flv,mpegts,mpeg,ac3,eac3,dts,caf,wv,ape,tta,amr";

namespace {

constexpr int kIoBufferSize = 1 << 16;

std::string ErrorText(int error) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(error, text, sizeof text);
  return text;
}

int ReadFile(void* opaque, uint8_t* buffer, int size) {
  const size_t got = std::fread(buffer, 1, size_t(size), static_cast<std::FILE*>(opaque));
  // A read of zero bytes, at end of file or on a read error, is reported to FFmpeg as AVERROR_EOF,
  // which ends the stream.
  return got > 0 ? int(got) : AVERROR_EOF;
}

int64_t SeekFile(void* opaque, int64_t offset, int whence) {
  auto* file = static_cast<std::FILE*>(opaque);
  // AVSEEK_SIZE asks only for the file's size. The size is measured by seeking to the end, and the
  // previous position is then restored.
  if (whence & AVSEEK_SIZE) {
    const off_t here = ftello(file);
    if (fseeko(file, 0, SEEK_END) != 0) return AVERROR(EIO);
    const off_t size = ftello(file);
    fseeko(file, here, SEEK_SET);
    return size;
  }
  // AVSEEK_FORCE is an FFmpeg flag that fseeko does not take; masking it leaves a plain SEEK_SET,
  // SEEK_CUR or SEEK_END.
  whence &= ~AVSEEK_FORCE;
  if (fseeko(file, off_t(offset), whence) != 0) return AVERROR(EIO);
  return ftello(file);
}

// What a container would open beside the file (a playlist's entries, a
// reference to another file): nothing, whatever it names.
int RefuseOtherFiles(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) { return AVERROR(EPERM); }

// One sample of a decoded frame, normalised to full scale 1.0.
double SampleAt(const AVFrame& frame, int channel, int index, int channels) {
  const auto format = AVSampleFormat(frame.format);
  const bool planar = av_sample_fmt_is_planar(format) != 0;
  // A planar frame keeps each channel in its own plane, indexed by sample. A packed frame
  // interleaves all channels in plane 0, at index × channels + channel.
  const uint8_t* base = frame.extended_data[planar ? channel : 0];
  const size_t at = planar ? size_t(index) : size_t(index) * size_t(channels) + size_t(channel);
  auto read = [&](auto zero) {
    decltype(zero) v;
    // memcpy reads the sample whatever the alignment of the address.
    std::memcpy(&v, base + at * sizeof v, sizeof v);
    return v;
  };
  // Mapping to the packed format lets one switch cover planar and packed layouts alike. Formats
  // not listed give silence.
  switch (av_get_packed_sample_fmt(format)) {
    // Unsigned 8-bit samples are centred on 128: 0 gives -1.0 and 255 gives about 0.992.
    case AV_SAMPLE_FMT_U8: return (double(read(uint8_t{})) - 128.0) / 128.0;
    case AV_SAMPLE_FMT_S16: return double(read(int16_t{})) / 32768.0;
    case AV_SAMPLE_FMT_S32: return double(read(int32_t{})) / 2147483648.0;
    case AV_SAMPLE_FMT_S64: return double(read(int64_t{})) / 9223372036854775808.0;
    case AV_SAMPLE_FMT_FLT: return double(read(float{}));
    case AV_SAMPLE_FMT_DBL: return read(double{});
    default: return 0.0;
  }
}

} // namespace

// One pass of FFmpeg over the file, from its start.
struct FfmpegDecoder::State {
  // With custom I/O, closing the format context leaves the I/O context alone, so its buffer and
  // the context itself are freed here. The file is closed last because the callbacks read from it.
  ~State() {
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    avformat_close_input(&format);
    if (io) av_freep(&io->buffer);
    avio_context_free(&io);
    if (file) std::fclose(file);
  }

  std::FILE* file = nullptr;
  AVIOContext* io = nullptr;
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  AVPacket* packet = nullptr;
  AVFrame* frame = nullptr;
  int stream = -1;
  bool flushed = false; // the end of the packets was told to the decoder
};

FfmpegDecoder::FfmpegDecoder(const std::string& path) : path_(path) {}
FfmpegDecoder::~FfmpegDecoder() = default;

void FfmpegDecoder::Fail(const std::string& what) const { throw AudioError("audio file \"" + path_ + "\": " + what); }

std::unique_ptr<FfmpegDecoder> FfmpegDecoder::Open(const std::string& path) {
  // FFmpeg's warnings about damaged data would run over the progress line;
  // what matters is said in the errors.
  static std::once_flag quiet;
  std::call_once(quiet, [] {
    if (av_log_get_level() > AV_LOG_ERROR) av_log_set_level(AV_LOG_ERROR);
  });
  std::unique_ptr<FfmpegDecoder> decoder(new FfmpegDecoder(path));
  // Restart leaves state_ null without throwing when the probe rejects the file, and Open turns
  // that into a null result. Every other failure throws.
  decoder->Restart();
  if (!decoder->state_) return nullptr;
  return decoder;
}

void FfmpegDecoder::Restart() {
  pending_.clear();
  pending_at_ = 0;
  position_ = 0;
  // The previous pass is freed before the new one is built. If the new one then stops at the
  // probe, state_ stays null, which Seek checks for.
  state_.reset();
  auto s = std::make_unique<State>();
  s->file = std::fopen(path_.c_str(), "rb");
  if (s->file == nullptr) Fail("cannot be opened for reading");
  auto* buffer = static_cast<unsigned char*>(av_malloc(kIoBufferSize));
  if (buffer == nullptr) Fail("out of memory");
  // The stream is read-only (write flag 0, no write callback). The FILE* is the opaque pointer
  // that ReadFile and SeekFile receive.
  s->io = avio_alloc_context(buffer, kIoBufferSize, 0, s->file, ReadFile, nullptr, SeekFile);
  if (s->io == nullptr) {
    // Until the I/O context exists, nothing else holds the buffer, so it is freed here. Afterwards
    // State's destructor frees it through io->buffer.
    av_free(buffer);
    Fail("out of memory");
  }
  s->format = avformat_alloc_context();
  if (s->format == nullptr) Fail("out of memory");
  s->format->pb = s->io;
  s->format->flags |= AVFMT_FLAG_CUSTOM_IO;
  s->format->io_open = RefuseOtherFiles;
  // Only a container of the list is taken: anything else is not a file read
  // here, even where FFmpeg would read it. The probe looks at the content
  // alone: a name ending in .m4a does not make a text an MP4.
  const AVInputFormat* container = nullptr;
  // The probe is given an empty name, so only the bytes decide. A rejected or unrecognised file
  // returns with state_ null.
  if (av_probe_input_buffer2(s->io, &container, "", nullptr, 0, 0) < 0 || container == nullptr ||
      av_match_list(container->name, kContainers, ',') <= 0)
    return;
  AVDictionary* options = nullptr;
  // The whitelist holds avformat_open_input to the same list as the probe.
  av_dict_set(&options, "format_whitelist", kContainers, 0);
  const int opened = avformat_open_input(&s->format, path_.c_str(), container, &options);
  av_dict_free(&options);
  if (opened < 0) // the context is freed by FFmpeg on failure
    Fail(std::string("damaged or truncated: it starts as ") +
         (container->long_name ? container->long_name : container->name) + " but cannot be read as one (" +
         ErrorText(opened) + ")");
  if (int e = avformat_find_stream_info(s->format, nullptr); e < 0)
    Fail("damaged: its streams cannot be read (" + ErrorText(e) + ")");
  const AVCodec* codec = nullptr;
  s->stream = av_find_best_stream(s->format, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
  if (s->stream == AVERROR_STREAM_NOT_FOUND) Fail("holds no sound track");
  // Index 0 stands in for a negative result only so that the message below can name a codec.
  const AVStream& stream = *s->format->streams[s->stream < 0 ? 0 : s->stream];
  if (s->stream < 0 || codec == nullptr)
    Fail("its sound (" + std::string(avcodec_get_name(stream.codecpar->codec_id)) + ") has no decoder here");
  s->codec = avcodec_alloc_context3(codec);
  s->packet = av_packet_alloc();
  s->frame = av_frame_alloc();
  if (!s->codec || !s->packet || !s->frame) Fail("out of memory");
  if (int e = avcodec_parameters_to_context(s->codec, stream.codecpar); e < 0)
    Fail("its sound cannot be decoded (" + ErrorText(e) + ")");
  s->codec->pkt_timebase = stream.time_base;
  s->codec->thread_count = 1; // the same samples on every machine
  if (int e = avcodec_open2(s->codec, codec, nullptr); e < 0)
    Fail("its sound cannot be decoded (" + ErrorText(e) + ")");
  // rate_ is 0 only before the first open. A Restart after a backward seek keeps the values found
  // first.
  if (rate_ == 0) {
    rate_ = s->codec->sample_rate;
    channels_ = s->codec->ch_layout.nb_channels;
    deep_ = s->codec->bits_per_raw_sample > 16;
    // Exact only where the stream counts time in its own samples.
    if (stream.duration > 0 && stream.duration != AV_NOPTS_VALUE && stream.time_base.num == 1 &&
        stream.time_base.den == rate_ && s->format->duration_estimation_method == AVFMT_DURATION_FROM_STREAM) {
      length_ = stream.duration;
      declared_ = true;
    } else if (s->format->duration > 0) {
      // The container's duration is in AV_TIME_BASE units (microseconds). For example, 2,500,000
      // at 44100 Hz gives 110250 frames, and never less than 1.
      length_ = std::max<int64_t>(1, av_rescale(s->format->duration, rate_, AV_TIME_BASE));
    }
    const AVCodecDescriptor* what = avcodec_descriptor_get(stream.codecpar->codec_id);
    format_name_ =
        std::string(s->format->iformat->long_name ? s->format->iformat->long_name : s->format->iformat->name) + ", " +
        (what && what->long_name ? what->long_name : avcodec_get_name(stream.codecpar->codec_id));
  }
  state_ = std::move(s);
}

bool FfmpegDecoder::DecodeMore() {
  State& s = *state_;
  for (;;) {
    int result = avcodec_receive_frame(s.codec, s.frame);
    if (result == 0) {
      const AVFrame& f = *s.frame;
      // A frame whose rate or channel count differs from the first open's would break the fixed
      // interleaving of pending_.
      if (f.sample_rate != rate_ || f.ch_layout.nb_channels != channels_) {
        av_frame_unref(s.frame);
        Fail("damaged: its format changes part-way");
      }
      pending_.resize(size_t(f.nb_samples) * size_t(channels_));
      for (int i = 0; i < f.nb_samples; ++i)
        for (int c = 0; c < channels_; ++c)
          pending_[size_t(i) * size_t(channels_) + size_t(c)] = SampleAt(f, c, i, channels_);
      pending_at_ = 0;
      av_frame_unref(s.frame);
      // A frame with no samples leaves pending_ empty, so decoding continues instead of reporting
      // data.
      if (!pending_.empty()) return true;
      continue;
    }
    if (result == AVERROR_EOF) return false;
    // EAGAIN after the flush means the decoder will give nothing more, and any other code is a
    // decode error: both fail.
    if (result != AVERROR(EAGAIN) || s.flushed)
      Fail("damaged: decoding failed after frame " + std::to_string(position_) + " (" + ErrorText(result) + ")");
    // The decoder wants a packet of the sound track.
    for (;;) {
      result = av_read_frame(s.format, s.packet);
      if (result == AVERROR_EOF) {
        // A null packet puts the decoder into drain mode, so its buffered frames come out before
        // AVERROR_EOF.
        avcodec_send_packet(s.codec, nullptr);
        s.flushed = true;
        break;
      }
      if (result < 0)
        Fail("damaged: reading failed after frame " + std::to_string(position_) + " (" + ErrorText(result) + ")");
      // Packets of other streams, such as video, are dropped.
      if (s.packet->stream_index != s.stream) {
        av_packet_unref(s.packet);
        continue;
      }
      result = avcodec_send_packet(s.codec, s.packet);
      av_packet_unref(s.packet);
      if (result < 0 && result != AVERROR(EAGAIN))
        Fail("damaged: decoding failed after frame " + std::to_string(position_) + " (" + ErrorText(result) + ")");
      break;
    }
  }
}

int64_t FfmpegDecoder::Read(double* out, int64_t frames) {
  int64_t done = 0;
  while (done < frames) {
    // pending_ is refilled only once it is used up. The end of the stream ends the loop with fewer
    // frames than asked.
    if (pending_at_ >= pending_.size() && !DecodeMore()) break;
    const int64_t left = int64_t(pending_.size() - pending_at_) / channels_;
    const int64_t n = std::min(frames - done, left);
    std::copy_n(pending_.data() + pending_at_, size_t(n) * size_t(channels_), out + done * channels_);
    pending_at_ += size_t(n) * size_t(channels_);
    done += n;
  }
  position_ += done;
  return done;
}

void FfmpegDecoder::Seek(int64_t frame) {
  // Decoding only runs forward, so going back means starting again from the file's first frame.
  if (frame < position_) Restart();
  if (!state_) Fail("cannot be opened again");
  std::vector<double> skipped;
  while (position_ < frame) {
    // Skipping goes in chunks of at most 4096 frames, so memory stays small however far the target
    // is.
    const int64_t n = std::min<int64_t>(4096, frame - position_);
    skipped.resize(size_t(n) * size_t(channels_));
    if (Read(skipped.data(), n) < n) break;
  }
  if (position_ != frame) Fail("cannot seek to frame " + std::to_string(frame) + " (the sound ends before it)");
}

} // namespace svhost
