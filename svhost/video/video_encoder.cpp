/*
 * Encodes composed pictures and mixed sound into a container file through FFmpeg, sending every
 * byte to an OutputFile through custom AVIO callbacks. The constructor opens the container, opens
 * the video encoder where the container names one and the sound encoder where sound is wanted,
 * then writes the header. After that, AddPicture and AddSound feed frames in order, and Finish
 * flushes both encoders and writes the trailer. All FFmpeg objects live in State. Sound passes
 * through a FIFO so the encoder receives blocks of the size it needs. Output failures the
 * callbacks catch are rethrown as OutputError ahead of FFmpeg's codes.
 */
#include "video_encoder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <new>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include "audio/sample_convert.h"
#include "gif_palette.h"
#include "output/output_file.h"

namespace svhost {

namespace {

// The write context and every read-back context get buffers of this size. The bit rate is given
// only to the .mp4 container's sound encoder.
constexpr int kIoBufferSize = 1 << 16;
constexpr int64_t kAacBitRate = 192000;

// FFmpeg's free functions take the pointer's address and null it, so these deleters let unique_ptr
// own codec contexts, frames and packets.
struct CodecFree {
  void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameFree {
  void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketFree {
  void operator()(AVPacket* p) const { av_packet_free(&p); }
};
using CodecContext = std::unique_ptr<AVCodecContext, CodecFree>;
using Frame = std::unique_ptr<AVFrame, FrameFree>;
using Packet = std::unique_ptr<AVPacket, PacketFree>;

std::string ErrorText(int error) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(error, text, sizeof text);
  return text;
}

// The picture format the container's video encoder is given: lossless
// formats keep Cairo's 8-bit RGB as it is.
AVPixelFormat PictureFormat(Container container, const AVCodec& codec) {
  if (container == Container::kMp4) return AV_PIX_FMT_YUV420P;
  if (container == Container::kMov4444) return AV_PIX_FMT_YUVA444P10LE;
  if (container == Container::kMov422Hq) return AV_PIX_FMT_YUV422P10LE;
  if (container == Container::kGif) return AV_PIX_FMT_PAL8; // a palette made for each picture
  // An encoder that lists 0RGB32 gets Cairo's native words with the alpha byte unused. Any other
  // encoder gets RGB32, the same native-endian ARGB layout.
  for (const AVPixelFormat* f = codec.pix_fmts; f && *f != AV_PIX_FMT_NONE; ++f)
    if (*f == AV_PIX_FMT_0RGB32) return *f;
  return AV_PIX_FMT_RGB32;
}

// Whether the pictures are stored as YUV (then converted with BT.709's
// matrix in video range, and tagged so).
bool StoresYuv(Container container) {
  return container == Container::kMp4 || container == Container::kMov4444 || container == Container::kMov422Hq;
}

// The samples the mix is queued as: 16 bits, or 24 bits in the top of
// 32-bit words.
AVSampleFormat MixFormat(int bits) { return bits == 24 ? AV_SAMPLE_FMT_S32 : AV_SAMPLE_FMT_S16; }

// An encoder that lists the mix's format (S32 for 24 bits, S16 otherwise) takes the queued samples
// unchanged. Any other encoder gets its first listed format, or FLTP when it lists none, and
// OpenSound's converter bridges the difference.
AVSampleFormat SoundFormat(const AVCodec& codec, int bits) {
  for (const AVSampleFormat* f = codec.sample_fmts; f && *f != AV_SAMPLE_FMT_NONE; ++f)
    if (*f == MixFormat(bits)) return *f; // lossless encoders take the mix's own samples
  return codec.sample_fmts ? codec.sample_fmts[0] : AV_SAMPLE_FMT_FLTP;
}

} // namespace

struct VideoEncoder::State {
  State(OutputFile& o, const VideoSettings& s) : out(o), settings(s) {}
  ~State();

  [[noreturn]] void Fail(const std::string& what, int error) const;
  void OpenContainer();
  void OpenVideo();
  void OpenSound();
  CodecContext OpenCodec(const char* name, AVStream** stream,
                         void (*configure)(State&, AVCodecContext&, const AVCodec&));
  void Send(AVCodecContext& codec, AVStream& stream, const AVFrame* frame);
  void EncodeSoundBlock(int frames);
  const unsigned char* Unpremultiplied(const unsigned char* argb, int stride, int width, int height);
  void Scale(const unsigned char* argb, int stride, int width, int height, AVPixelFormat to, uint8_t* const* data,
             const int* linesize);
  void AddGifPicture(const unsigned char* argb, int stride, int width, int height);

  OutputFile& out;
  VideoSettings settings;
  std::string ioError; // the first failure of the output, told to FFmpeg as EIO
  AVFormatContext* format = nullptr;
  AVIOContext* io = nullptr;
  CodecContext video, sound;
  AVStream* videoStream = nullptr;
  AVStream* soundStream = nullptr;
  Frame picture = Frame(av_frame_alloc()), soundFrame = Frame(av_frame_alloc());
  Packet packet = Packet(av_packet_alloc());
  SwsContext* scaler = nullptr;
  SwrContext* converter = nullptr;
  AVAudioFifo* fifo = nullptr;
  std::vector<int32_t> block;     // a block of the queued sound, for the encoder
  std::vector<int16_t> narrow;    // the mix rounded to 16 bits, reused
  std::vector<int32_t> wide;      // the mix's 24 bits in the top of 32, reused
  std::vector<uint32_t> straight; // a picture with its alpha unpremultiplied, reused
  std::vector<uint32_t> sized;    // a GIF picture scaled to the file's size, reused
  int soundBlock = 1024;          // frames the sound encoder takes at a time
  // Presentation stamps: pictures counts frames of the video time base, and soundFrames counts
  // samples at kVideoAudioRate.
  int64_t pictures = 0, soundFrames = 0;
};

namespace {

// FFmpeg's output callbacks: the bytes go to the OutputFile. They are
// called from C and must not throw: a failure is kept and reported as EIO.
int WriteBytes(void* opaque, uint8_t* data, int size) noexcept {
  auto* state = static_cast<VideoEncoder::State*>(opaque);
  // Only the first failure's text is kept, so the message thrown later names the cause rather than
  // a follow-on error.
  try {
    state->out.Write(reinterpret_cast<const char*>(data), size_t(size));
    return size;
  } catch (const std::exception& e) {
    if (state->ioError.empty()) state->ioError = e.what();
    return AVERROR(EIO);
  }
}

int64_t SeekBytes(void* opaque, int64_t offset, int whence) noexcept {
  auto* state = static_cast<VideoEncoder::State*>(opaque);
  // Requests for the size are refused with ENOSYS. AVSEEK_FORCE is stripped, leaving SEEK_SET,
  // SEEK_CUR or SEEK_END for OutputFile::Seek.
  if (whence & AVSEEK_SIZE) return AVERROR(ENOSYS);
  try {
    return state->out.Seek(offset, whence & ~AVSEEK_FORCE);
  } catch (const std::exception& e) {
    if (state->ioError.empty()) state->ioError = e.what();
    return AVERROR(EIO);
  }
}

void ConfigureVideo(VideoEncoder::State& s, AVCodecContext& c, const AVCodec& codec) {
  c.width = s.settings.width;
  c.height = s.settings.height;
  // The time base is one frame's duration: 30000/1001 fps gives 1001/30000, so each picture's pts
  // is one more than the last.
  c.time_base = AVRational{int(s.settings.rate.den), s.settings.rate.num};
  c.framerate = AVRational{s.settings.rate.num, int(s.settings.rate.den)};
  // The pixel aspect is reduced to lowest terms, with both parts at most 65536, so 2:2 is stored
  // as 1:1.
  av_reduce(&c.sample_aspect_ratio.num, &c.sample_aspect_ratio.den, s.settings.pixelWidth, s.settings.pixelHeight,
            1 << 16);
  c.pix_fmt = PictureFormat(s.settings.container, codec);
  // Containers that keep RGB get no colour tags and no profile or quality options.
  if (!StoresYuv(s.settings.container)) return;
  // The pictures are converted with BT.709's matrix in video range, and the
  // stream says so, so that players convert them back with the same one.
  c.colorspace = AVCOL_SPC_BT709;
  c.color_primaries = AVCOL_PRI_BT709;
  c.color_trc = AVCOL_TRC_BT709;
  c.color_range = AVCOL_RANGE_MPEG;
  // kMov4444 and kMov422Hq choose the encoder's profile. The .mp4 gets a preset, plus either the
  // fixed bit rate when one is set or the quality as crf.
  switch (s.settings.container) {
    case Container::kMov4444: av_opt_set(c.priv_data, "profile", "4444", 0); break;
    case Container::kMov422Hq: av_opt_set(c.priv_data, "profile", "hq", 0); break;
    default:
      av_opt_set(c.priv_data, "preset", s.settings.preset.c_str(), 0);
      if (s.settings.bitrate > 0)
        c.bit_rate = s.settings.bitrate;
      else
        av_opt_set(c.priv_data, "crf", std::to_string(s.settings.quality).c_str(), 0);
  }
}

// Reading the file back, for the second pass that moves an .mp4's index in
// front of its data: FFmpeg opens the output again for reading, which here
// reads the OutputFile's descriptor at a position of its own.
struct ReadBack {
  int fd;
  int64_t at = 0;
};

int ReadBackBytes(void* opaque, uint8_t* data, int size) noexcept {
  auto* r = static_cast<ReadBack*>(opaque);
  // pread leaves the OutputFile's own file position where the writer put it. Reading 0 bytes is
  // reported as end of file.
  const ssize_t n = pread(r->fd, data, size_t(size), off_t(r->at));
  if (n < 0) return AVERROR(errno);
  if (n == 0) return AVERROR_EOF;
  r->at += n;
  return int(n);
}

int64_t SeekBack(void* opaque, int64_t offset, int whence) noexcept {
  auto* r = static_cast<ReadBack*>(opaque);
  struct stat st;
  // The size is read afresh on every call, so it covers everything written so far, and SEEK_END
  // counts from it.
  if (fstat(r->fd, &st) != 0) return AVERROR(errno);
  if (whence & AVSEEK_SIZE) return int64_t(st.st_size);
  switch (whence & ~AVSEEK_FORCE) {
    case SEEK_SET: r->at = offset; break;
    case SEEK_CUR: r->at += offset; break;
    case SEEK_END: r->at = int64_t(st.st_size) + offset; break;
    default: return AVERROR(EINVAL);
  }
  return r->at;
}

int OpenReadBack(AVFormatContext* format, AVIOContext** pb, const char*, int flags, AVDictionary**) noexcept {
  // Only opens for reading are served, and the URL is ignored: any such open reads the output file
  // itself, through the descriptor of the State kept in format->opaque.
  if ((flags & AVIO_FLAG_WRITE) || !(flags & AVIO_FLAG_READ)) return AVERROR(ENOSYS);
  auto* state = static_cast<VideoEncoder::State*>(format->opaque);
  auto* buffer = static_cast<unsigned char*>(av_malloc(kIoBufferSize));
  auto* r = new (std::nothrow) ReadBack{state->out.Descriptor()};
  *pb = buffer && r ? avio_alloc_context(buffer, kIoBufferSize, 0, r, ReadBackBytes, nullptr, SeekBack) : nullptr;
  if (*pb) return 0;
  av_free(buffer);
  delete r;
  return AVERROR(ENOMEM);
}

int CloseReadBack(AVFormatContext*, AVIOContext* pb) noexcept {
  // Frees the ReadBack before the context that points to it is gone, then frees the buffer and the
  // context.
  delete static_cast<ReadBack*>(pb->opaque);
  av_freep(&pb->buffer);
  avio_context_free(&pb);
  return 0;
}

void ConfigureSound(VideoEncoder::State& s, AVCodecContext& c, const AVCodec& codec) {
  c.sample_rate = kVideoAudioRate;
  // Stereo at kVideoAudioRate, with a time base of one sample, so each block's pts is the number
  // of samples sent before it.
  av_channel_layout_default(&c.ch_layout, 2);
  c.sample_fmt = SoundFormat(codec, s.settings.soundBits);
  if (s.settings.soundBits == 24) c.bits_per_raw_sample = 24; // FLAC stores 24 bits, not 32
  c.time_base = AVRational{1, kVideoAudioRate};
  if (s.settings.container == Container::kMp4) c.bit_rate = kAacBitRate;
}

} // namespace

VideoEncoder::State::~State() {
  // avformat_free_context does not free a custom pb, so the AVIO context and its buffer are freed
  // last, by hand.
  sws_freeContext(scaler);
  swr_free(&converter);
  if (fifo) av_audio_fifo_free(fifo);
  video.reset();
  sound.reset();
  avformat_free_context(format);
  if (io) {
    av_freep(&io->buffer);
    avio_context_free(&io);
  }
}

void VideoEncoder::State::Fail(const std::string& what, int error) const {
  // When a write or seek failed, FFmpeg only sees EIO, so the OutputFile's own message is thrown
  // in place of FFmpeg's error. An error of 0 adds no FFmpeg text.
  if (!ioError.empty()) throw OutputError(ioError);
  throw VideoError(out.path() + ": " + what + (error < 0 ? ": " + ErrorText(error) : std::string()));
}

void VideoEncoder::State::OpenContainer() {
  const CodecNames names = CodecNamesFor(settings.container);
  int r = avformat_alloc_output_context2(&format, nullptr, names.muxer, nullptr);
  if (r < 0 || !format) Fail(std::string("cannot make a ") + names.muxer + " file", r);
  auto* buffer = static_cast<unsigned char*>(av_malloc(kIoBufferSize));
  if (!buffer) Fail("out of memory", AVERROR(ENOMEM));
  const bool seekable = out.Seekable();
  // Writable, with no read callback. The seek callback is given only when the output can seek, and
  // `seekable` tells the muxer the same.
  io = avio_alloc_context(buffer, kIoBufferSize, 1, this, nullptr, WriteBytes, seekable ? SeekBytes : nullptr);
  if (!io) {
    av_free(buffer);
    Fail("out of memory", AVERROR(ENOMEM));
  }
  io->seekable = seekable ? AVIO_SEEKABLE_NORMAL : 0;
  format->pb = io;
  format->flags |= AVFMT_FLAG_CUSTOM_IO;
  // The same frames give the same bytes, run after run: no random segment ID
  // (Matroska) and no library version in the file's headers.
  format->flags |= AVFMT_FLAG_BITEXACT;
  // These let FFmpeg reopen the output for reading, as the .mp4 index pass does, through
  // OpenReadBack; `opaque` is how the callbacks find this State.
  format->opaque = this;
  format->io_open = OpenReadBack;
  format->io_close2 = CloseReadBack;
}

CodecContext VideoEncoder::State::OpenCodec(const char* name, AVStream** stream,
                                            void (*configure)(State&, AVCodecContext&, const AVCodec&)) {
  const AVCodec* codec = avcodec_find_encoder_by_name(name);
  if (!codec) Fail(std::string("this machine's FFmpeg libraries have no \"") + name + "\" encoder", 0);
  CodecContext c(avcodec_alloc_context3(codec));
  if (!c) Fail("out of memory", AVERROR(ENOMEM));
  // The callback fills the context before it is opened. Containers that want global headers need
  // the flag set before avcodec_open2, so that the encoder puts its headers in extradata.
  configure(*this, *c, *codec);
  if (format->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  int r = avcodec_open2(c.get(), codec, nullptr);
  if (r < 0) Fail(std::string("cannot open the ") + name + " encoder", r);
  *stream = avformat_new_stream(format, nullptr);
  if (!*stream) Fail("out of memory", AVERROR(ENOMEM));
  r = avcodec_parameters_from_context((*stream)->codecpar, c.get());
  if (r < 0) Fail(std::string("cannot set up the ") + name + " stream", r);
  (*stream)->time_base = c->time_base;
  return c;
}

void VideoEncoder::State::OpenVideo() {
  video = OpenCodec(CodecNamesFor(settings.container).video, &videoStream, ConfigureVideo);
  videoStream->avg_frame_rate = video->framerate;
  videoStream->sample_aspect_ratio = video->sample_aspect_ratio;
  picture->format = video->pix_fmt;
  picture->width = video->width;
  picture->height = video->height;
  picture->color_range = video->color_range;
  picture->colorspace = video->colorspace;
  // One picture buffer is allocated for the whole run. For PAL8 it also holds the 256-entry
  // palette in data[1], which AddGifPicture fills.
  if (av_frame_get_buffer(picture.get(), 0) < 0) Fail("out of memory", AVERROR(ENOMEM));
}

void VideoEncoder::State::OpenSound() {
  sound = OpenCodec(SoundEncoderFor(settings.container, settings.soundBits), &soundStream, ConfigureSound);
  // An encoder that needs fixed-size frames sets the block size; one that takes any size, or gives
  // no size, keeps 1024.
  if (sound->frame_size > 0 && !(sound->codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE))
    soundBlock = sound->frame_size;
  AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
  const AVSampleFormat mix = MixFormat(settings.soundBits);
  // Interleaved stereo in the mix's format goes in, and the encoder's layout and format come out,
  // both at kVideoAudioRate. Nothing is resampled, so each call returns as many frames as it is
  // given.
  int r = swr_alloc_set_opts2(&converter, &sound->ch_layout, sound->sample_fmt, kVideoAudioRate, &stereo, mix,
                              kVideoAudioRate, 0, nullptr);
  if (r < 0 || (r = swr_init(converter)) < 0) Fail("cannot convert the sound", r);
  fifo = av_audio_fifo_alloc(mix, 2, soundBlock);
  if (!fifo) Fail("out of memory", AVERROR(ENOMEM));
  soundFrame->format = sound->sample_fmt;
  soundFrame->nb_samples = soundBlock;
  soundFrame->sample_rate = kVideoAudioRate;
  if (av_channel_layout_copy(&soundFrame->ch_layout, &sound->ch_layout) < 0 ||
      av_frame_get_buffer(soundFrame.get(), 0) < 0)
    Fail("out of memory", AVERROR(ENOMEM));
  block.resize(size_t(2 * soundBlock));
}

void VideoEncoder::State::Send(AVCodecContext& codec, AVStream& stream, const AVFrame* frame) {
  int r = avcodec_send_frame(&codec, frame);
  if (r < 0) Fail("cannot encode", r);
  // A null frame flushes. Every ready packet is drained. The loop stops at EAGAIN (the encoder
  // wants more input) or AVERROR_EOF (flushed); any other code fails.
  while ((r = avcodec_receive_packet(&codec, packet.get())) >= 0) {
    av_packet_rescale_ts(packet.get(), codec.time_base, stream.time_base);
    packet->stream_index = stream.index;
    r = av_interleaved_write_frame(format, packet.get());
    if (r < 0) Fail("cannot write", r);
  }
  if (r != AVERROR(EAGAIN) && r != AVERROR_EOF) Fail("cannot encode", r);
}

void VideoEncoder::State::EncodeSoundBlock(int frames) {
  void* data = block.data();
  if (av_audio_fifo_read(fifo, &data, frames) != frames) Fail("cannot queue the sound", AVERROR_BUG);
  // The encoder may still hold a reference to the last block's buffer; making the frame writable
  // gives this block a buffer it can fill.
  int r = av_frame_make_writable(soundFrame.get());
  if (r < 0) Fail("out of memory", r);
  // A block shorter than soundBlock comes only from Finish's remainder; the frame was allocated
  // for a full block.
  soundFrame->nb_samples = frames;
  const auto* in = reinterpret_cast<const uint8_t*>(block.data());
  r = swr_convert(converter, soundFrame->data, frames, &in, frames);
  if (r != frames) Fail("cannot convert the sound", r < 0 ? r : AVERROR_BUG);
  soundFrame->pts = soundFrames;
  soundFrames += frames;
  Send(*sound, *soundStream, soundFrame.get());
}

const unsigned char* VideoEncoder::State::Unpremultiplied(const unsigned char* argb, int stride, int width,
                                                          int height) {
  // Rows are packed at `width` words each, so the caller's new stride is width × 4.
  straight.resize(size_t(width) * size_t(height));
  for (int y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(argb + ptrdiff_t(y) * stride);
    uint32_t* to = &straight[size_t(y) * size_t(width)];
    for (int x = 0; x < width; ++x) to[x] = StraightArgb(row[x]);
  }
  return reinterpret_cast<const unsigned char*>(straight.data());
}

void VideoEncoder::State::Scale(const unsigned char* argb, int stride, int width, int height, AVPixelFormat to,
                                uint8_t* const* data, const int* linesize) {
  // The source is always RGB32, the native-endian ARGB layout of Cairo's words. The cached context
  // is reused while sizes and formats stay the same.
  scaler = sws_getCachedContext(scaler, width, height, AV_PIX_FMT_RGB32, video->width, video->height, to, SWS_BICUBIC,
                                nullptr, nullptr, nullptr);
  if (!scaler) Fail("cannot convert the pictures", 0);
  if (StoresYuv(settings.container)) {
    const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
    // Full-range RGB in, video-range BT.709 out, with brightness 0 and with contrast and
    // saturation at 1.0 in 16.16 fixed point.
    sws_setColorspaceDetails(scaler, bt709, 1, bt709, 0, 0, 1 << 16, 1 << 16);
  }
  sws_scale(scaler, &argb, &stride, 0, height, data, linesize);
}

// A GIF picture: scaled to the file's size first where it differs, then
// given a palette of its own and dithered to it.
void VideoEncoder::State::AddGifPicture(const unsigned char* argb, int stride, int width, int height) {
  if (width != video->width || height != video->height) {
    sized.resize(size_t(video->width) * size_t(video->height));
    uint8_t* data[4] = {reinterpret_cast<uint8_t*>(sized.data()), nullptr, nullptr, nullptr};
    const int linesize[4] = {video->width * 4, 0, 0, 0};
    Scale(argb, stride, width, height, AV_PIX_FMT_RGB32, data, linesize);
    // From here on the function reads the scaled copy in `sized`, whose rows are packed at the
    // file's width.
    argb = data[0];
    stride = linesize[0];
    width = video->width;
    height = video->height;
  }
  const GifPalette palette = MakeGifPalette(argb, stride, width, height);
  MapToGifPalette(argb, stride, width, height, palette, picture->data[0], picture->linesize[0]);
  auto* entries = reinterpret_cast<uint32_t*>(picture->data[1]);
  for (size_t i = 0; i < 256; ++i) {
    // Entries past the palette's colours repeat its last one, so a picture of 3 colours fills
    // entries 3 to 255 with its third. The alpha byte is 0xFF, so every entry is opaque.
    const auto& c = i < palette.colours.size() ? palette.colours[i] : palette.colours.back();
    entries[i] = 0xFF000000u | uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | c[2];
  }
}

VideoEncoder::VideoEncoder(OutputFile& out, const VideoSettings& settings)
    : state_(std::make_unique<State>(out, settings)) {
  av_log_set_level(AV_LOG_ERROR); // encoders' chatter stays off the progress display
  State& s = *state_;
  if (!s.picture || !s.soundFrame || !s.packet) s.Fail("out of memory", AVERROR(ENOMEM));
  s.OpenContainer();
  // A video encoder opens only where the container names one. A sound encoder opens only when
  // sound is wanted and the container names an audio encoder.
  if (CodecNamesFor(settings.container).video) s.OpenVideo();
  if (settings.sound && CodecNamesFor(settings.container).audio) s.OpenSound();
  AVDictionary* options = nullptr;
  // An .mp4's index goes in front of its data (a second pass once the
  // data is written), so that a browser plays it before it has it all.
  if (settings.container == Container::kMp4 && out.Seekable()) av_dict_set(&options, "movflags", "+faststart", 0);
  // Options the muxer did not take stay in the dictionary and are freed with it.
  const int r = avformat_write_header(s.format, &options);
  av_dict_free(&options);
  if (r < 0) s.Fail("cannot start the file", r);
}

VideoEncoder::~VideoEncoder() = default;

void VideoEncoder::AddPicture(const unsigned char* argb, int stride, int width, int height) {
  State& s = *state_;
  // The encoder may keep a reference to the previous picture; this gives the frame a buffer that
  // is free to overwrite.
  int r = av_frame_make_writable(s.picture.get());
  if (r < 0) s.Fail("out of memory", r);
  if (s.settings.container == Container::kGif) {
    s.AddGifPicture(argb, stride, width, height);
  } else {
    if (KeepsAlpha(s.settings.container)) {
      // Files that keep alpha get straight colour, converted before scaling.
      argb = s.Unpremultiplied(argb, stride, width, height);
      stride = width * 4;
    }
    s.Scale(argb, stride, width, height, s.video->pix_fmt, s.picture->data, s.picture->linesize);
  }
  s.picture->pts = s.pictures++;
  s.Send(*s.video, *s.videoStream, s.picture.get());
}

void VideoEncoder::AddSound(const int32_t* stereo, int64_t frames) {
  State& s = *state_;
  if (!s.sound) return;
  const size_t samples = size_t(2 * frames);
  void* data = nullptr;
  if (s.settings.soundBits == 24) {
    s.wide.resize(samples);
    // The 24-bit sample moves to the top of a 32-bit word, shifted as unsigned: 0x7FFFFF becomes
    // 0x7FFFFF00, and −1 becomes −256.
    for (size_t i = 0; i < samples; ++i) s.wide[i] = int32_t(uint32_t(stereo[i]) << 8);
    data = s.wide.data();
  } else {
    s.narrow.resize(samples);
    for (size_t i = 0; i < samples; ++i) s.narrow[i] = Int24ToInt16(stereo[i]);
    data = s.narrow.data();
  }
  // Whole blocks are encoded as soon as the FIFO holds them. With 1024-frame blocks, 1500 frames
  // encode one block and leave 476 queued.
  if (av_audio_fifo_write(s.fifo, &data, int(frames)) != int(frames)) s.Fail("out of memory", AVERROR(ENOMEM));
  while (av_audio_fifo_size(s.fifo) >= s.soundBlock) s.EncodeSoundBlock(s.soundBlock);
}

void VideoEncoder::Finish() {
  State& s = *state_;
  // Flushes the video encoder. The sound still queued is then encoded as one short block before
  // the sound encoder is flushed.
  if (s.video) s.Send(*s.video, *s.videoStream, nullptr);
  if (s.sound) {
    if (const int rest = av_audio_fifo_size(s.fifo); rest > 0) s.EncodeSoundBlock(rest);
    s.Send(*s.sound, *s.soundStream, nullptr);
  }
  // For a faststart .mp4, the trailer also runs the second pass, which reads the file back through
  // OpenReadBack.
  const int r = av_write_trailer(s.format);
  if (r < 0) s.Fail("cannot finish the file", r);
  avio_flush(s.io);
  // A write failure during the final flush reaches only ioError, so ioError is checked here.
  if (!s.ioError.empty()) throw OutputError(s.ioError);
}

} // namespace svhost
