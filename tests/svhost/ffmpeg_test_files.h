// Audio files made at test time by FFmpeg's own encoders and muxers through
// its libraries: AAC in M4A, AAC beside a video stream in MP4, Opus and
// Vorbis in WebM or Matroska.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace svtest {

// Builds audio test files by driving libavformat and libavcodec directly. EncodeWithFfmpeg opens a
// muxer for the path. It creates an optional mpeg4 picture stream and then the sound stream
// through OpenEncoder, and writes the header. It then encodes every picture, and after them the
// interleaved stereo floats, cut into encoder-sized frames that PutSample fills in the encoder's
// own sample layout. Encode sends one frame or the end marker and hands each packet to the muxer,
// which interleaves the streams by timestamp. Check turns any negative libav result into a
// runtime_error naming the step.
struct EncodeRequest {
  const char* muxer;         // "ipod" (M4A), "mp4", "webm", "matroska"
  const char* audioEncoder;  // "aac", "libopus", "libvorbis"
  int rate;                  // of the samples and the encoder
  bool withVideo = false;    // an MPEG-4 video stream beside the sound
  const char* movflags = ""; // "+faststart": the index before the data
};

// Whether this libavcodec has the named encoder.
inline bool HasEncoder(const char* name) { return avcodec_find_encoder_by_name(name) != nullptr; }

namespace ffmpeg_files_detail {

// Only negative results are errors; the code is turned into the library's text so the exception
// names both the step and the reason.
inline void Check(int result, const std::string& what) {
  if (result < 0) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(result, text, sizeof text);
    throw std::runtime_error("test file: " + what + ": " + text);
  }
}

// Sends `frame` (null: the end) and writes every packet the encoder gives.
inline void Encode(AVFormatContext* format, AVCodecContext* codec, AVStream* stream, AVFrame* frame) {
  Check(avcodec_send_frame(codec, frame), "encoding");
  AVPacket* packet = av_packet_alloc();
  // Drains until the encoder answers EAGAIN (it wants more input) or EOF (after the end marker);
  // both are negative and end the loop without throwing.
  while (avcodec_receive_packet(codec, packet) == 0) {
    // Packets carry codec time base timestamps, and the muxer may have changed the stream's time
    // base in avformat_write_header, so they are rescaled here.
    av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
    packet->stream_index = stream->index;
    // The interleaving writer takes the packet's data and leaves the packet blank, so the same
    // packet is reused on the next turn.
    Check(av_interleaved_write_frame(format, packet), "writing a packet");
  }
  av_packet_free(&packet);
}

inline AVCodecContext* OpenEncoder(AVFormatContext* format, const char* name, AVStream** stream,
                                   void (*configure)(AVCodecContext&, const AVCodec&, int), int rate) {
  const AVCodec* codec = avcodec_find_encoder_by_name(name);
  if (codec == nullptr) throw std::runtime_error(std::string("test file: no encoder ") + name);
  AVCodecContext* context = avcodec_alloc_context3(codec);
  configure(*context, *codec, rate);
  // Set before opening, so the encoder puts its setup data in extradata, which the parameter copy
  // after opening carries into the stream.
  if (format->oformat->flags & AVFMT_GLOBALHEADER) context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  Check(avcodec_open2(context, codec, nullptr), std::string("opening ") + name);
  *stream = avformat_new_stream(format, nullptr);
  Check(avcodec_parameters_from_context((*stream)->codecpar, context), "stream parameters");
  (*stream)->time_base = context->time_base;
  return context;
}

inline void ConfigureSound(AVCodecContext& c, const AVCodec& codec, int rate) {
  c.sample_rate = rate;
  av_channel_layout_default(&c.ch_layout, 2);
  // The encoder's first listed format, or planar float when it lists none; PutSample writes 16-bit
  // and float layouts.
  c.sample_fmt = codec.sample_fmts ? codec.sample_fmts[0] : AV_SAMPLE_FMT_FLTP;
  c.bit_rate = 160000;
  c.time_base = AVRational{1, rate};
}

inline void ConfigurePicture(AVCodecContext& c, const AVCodec&, int) {
  c.width = 64;
  c.height = 48;
  c.pix_fmt = AV_PIX_FMT_YUV420P;
  c.time_base = AVRational{1, 25};
  c.gop_size = 25;
}

// Stores stereo sample `i` of `stereo` into `frame` at `at`, in its format.
inline void PutSample(AVFrame& frame, int at, const float* pair) {
  const auto format = AVSampleFormat(frame.format);
  const bool planar = av_sample_fmt_is_planar(format) != 0;
  for (int c = 0; c < 2; ++c) {
    uint8_t* base = frame.extended_data[planar ? c : 0];
    // Planar formats keep one plane per channel; packed ones interleave, so the right channel of
    // sample 5 is element 11.
    const size_t index = planar ? size_t(at) : size_t(at) * 2 + size_t(c);
    // Packed and planar 16-bit both map to S16 here; every other format is written as 32-bit
    // float.
    if (av_get_packed_sample_fmt(format) == AV_SAMPLE_FMT_S16) {
      // Full scale 1.0 gives 32767 and -1.0 gives -32767; anything louder clamps.
      const int16_t v = int16_t(std::clamp(pair[c] * 32767.0f, -32768.0f, 32767.0f));
      std::memcpy(base + index * sizeof v, &v, sizeof v);
    } else {
      std::memcpy(base + index * sizeof(float), &pair[c], sizeof(float));
    }
  }
}

} // namespace ffmpeg_files_detail

// Encodes interleaved stereo `samples` (full scale 1.0) into `path`.
inline void EncodeWithFfmpeg(const std::string& path, const EncodeRequest& request, const std::vector<float>& samples) {
  using namespace ffmpeg_files_detail;
  AVFormatContext* format = nullptr;
  Check(avformat_alloc_output_context2(&format, nullptr, request.muxer, path.c_str()), "muxer");
  // Counts stereo pairs; an odd trailing value is ignored.
  const int64_t frames = int64_t(samples.size() / 2);
  AVStream* video_stream = nullptr;
  AVCodecContext* video = nullptr;
  // Created first, so the picture stream takes index 0 and sound comes after it.
  if (request.withVideo) video = OpenEncoder(format, "mpeg4", &video_stream, ConfigurePicture, 0);
  AVStream* sound_stream = nullptr;
  AVCodecContext* sound = OpenEncoder(format, request.audioEncoder, &sound_stream, ConfigureSound, request.rate);
  Check(avio_open(&format->pb, path.c_str(), AVIO_FLAG_WRITE), "opening " + path);
  AVDictionary* options = nullptr;
  // Only a non-empty movflags is passed; av_dict_free then drops any entry the muxer did not
  // consume.
  if (*request.movflags) av_dict_set(&options, "movflags", request.movflags, 0);
  Check(avformat_write_header(format, &options), "header");
  av_dict_free(&options);

  AVFrame* frame = av_frame_alloc();
  if (video) {
    // Enough 25 per second pictures to cover the sound, plus one: 48000 frames at 48000 Hz give
    // 26.
    const int64_t pictures = frames * 25 / request.rate + 1;
    for (int64_t p = 0; p < pictures; ++p) {
      av_frame_unref(frame);
      frame->format = video->pix_fmt;
      frame->width = video->width;
      frame->height = video->height;
      Check(av_frame_get_buffer(frame, 0), "picture");
      for (int plane = 0; plane < 3; ++plane)
        std::memset(frame->data[plane], int(p * 8), size_t(frame->linesize[plane]) * size_t(plane ? 24 : 48));
      frame->pts = p;
      Encode(format, video, video_stream, frame);
    }
    // The end marker drains pictures the encoder still holds back before any sound is sent.
    Encode(format, video, video_stream, nullptr);
  }
  // Encoders that accept any frame size report 0 and get 1024-sample blocks.
  const int block = sound->frame_size > 0 ? sound->frame_size : 1024;
  for (int64_t first = 0; first < frames; first += block) {
    av_frame_unref(frame);
    frame->format = sound->sample_fmt;
    // Only the last block may be short: 2500 frames in blocks of 1024 give 1024, 1024 and 452.
    frame->nb_samples = int(std::min<int64_t>(block, frames - first));
    frame->sample_rate = request.rate;
    Check(av_channel_layout_copy(&frame->ch_layout, &sound->ch_layout), "layout");
    Check(av_frame_get_buffer(frame, 0), "sound frame");
    for (int i = 0; i < frame->nb_samples; ++i) PutSample(*frame, i, &samples[size_t(2 * (first + i))]);
    // In samples, matching the codec's 1/rate time base.
    frame->pts = first;
    Encode(format, sound, sound_stream, frame);
  }
  Encode(format, sound, sound_stream, nullptr);
  // Written only after both encoders are drained, so every packet is in the file before it closes.
  Check(av_write_trailer(format), "trailer");
  av_frame_free(&frame);
  avcodec_free_context(&sound);
  avcodec_free_context(&video);
  avio_closep(&format->pb);
  avformat_free_context(format);
}

} // namespace svtest
