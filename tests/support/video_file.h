// Reads a video file back with FFmpeg's libraries, as a player would: its
// pictures as RGBA with their presentation times, and its sound as 16-bit
// and 32-bit interleaved samples from the time of the first one (encoder delay and
// the container's edit lists applied by the libraries).
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/pixdesc.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace svtest {

struct DecodedVideo {
  struct Picture {
    double seconds = 0;
    std::vector<uint8_t> rgba; // width x height x 4
  };
  std::string videoCodec, soundCodec;    // FFmpeg's names; each empty without its stream
  std::string pixelFormat, sampleFormat; // FFmpeg's names of what the streams store
  int width = 0, height = 0;
  int aspectNum = 1, aspectDen = 1; // the shape of a pixel as the container says
  std::vector<Picture> pictures;
  int sampleRate = 0;
  int soundBits = 0;            // of the stored samples, as the stream says
  double soundStart = 0;        // seconds of the first sound frame
  std::vector<int16_t> sound;   // interleaved stereo
  std::vector<int32_t> sound32; // the same at 32 bits (24-bit samples in the top 24)
};

namespace video_file_detail {

struct Decoder {
  AVCodecContext* codec = nullptr;
  AVStream* stream = nullptr;
  ~Decoder() { avcodec_free_context(&codec); }
  void Open(AVStream* s) {
    stream = s;
    const AVCodec* c = avcodec_find_decoder(s->codecpar->codec_id);
    if (!c) throw std::runtime_error("no decoder");
    codec = avcodec_alloc_context3(c);
    avcodec_parameters_to_context(codec, s->codecpar);
    codec->pkt_timebase = s->time_base;
    if (avcodec_open2(codec, c, nullptr) < 0) throw std::runtime_error("cannot open the decoder");
  }
};

inline double Seconds(const AVFrame& f, const AVStream& s) {
  return double(f.best_effort_timestamp) * s.time_base.num / s.time_base.den;
}

inline void TakePicture(DecodedVideo& out, const AVFrame& f, const AVStream& s) {
  SwsContext* sws = sws_getContext(f.width, f.height, AVPixelFormat(f.format), f.width, f.height, AV_PIX_FMT_RGBA,
                                   SWS_BICUBIC, nullptr, nullptr, nullptr);
  // As a player does: YUV converted back with the matrix the stream names.
  const int* matrix = sws_getCoefficients(f.colorspace == AVCOL_SPC_BT709 ? SWS_CS_ITU709 : SWS_CS_DEFAULT);
  sws_setColorspaceDetails(sws, matrix, f.color_range == AVCOL_RANGE_JPEG, sws_getCoefficients(SWS_CS_DEFAULT), 1, 0,
                           1 << 16, 1 << 16);
  DecodedVideo::Picture p;
  p.seconds = Seconds(f, s);
  p.rgba.resize(size_t(f.width) * size_t(f.height) * 4);
  uint8_t* dst[1] = {p.rgba.data()};
  const int stride[1] = {f.width * 4};
  sws_scale(sws, f.data, f.linesize, 0, f.height, dst, stride);
  sws_freeContext(sws);
  out.pictures.push_back(std::move(p));
}

// Appends the frame's samples to `to` as interleaved stereo of `format`.
template <typename Sample>
void ConvertSound(const AVFrame& f, AVSampleFormat format, std::vector<Sample>& to) {
  SwrContext* swr = nullptr;
  AVChannelLayout stereo{};
  av_channel_layout_default(&stereo, 2);
  swr_alloc_set_opts2(&swr, &stereo, format, f.sample_rate, const_cast<AVChannelLayout*>(&f.ch_layout),
                      AVSampleFormat(f.format), f.sample_rate, 0, nullptr);
  swr_init(swr);
  const size_t at = to.size();
  to.resize(at + size_t(2 * f.nb_samples));
  uint8_t* dst[1] = {reinterpret_cast<uint8_t*>(to.data() + at)};
  swr_convert(swr, dst, f.nb_samples, const_cast<const uint8_t**>(f.extended_data), f.nb_samples);
  swr_free(&swr);
}

inline void TakeSound(DecodedVideo& out, const AVFrame& f, const AVStream& s) {
  if (out.sound.empty()) out.soundStart = Seconds(f, s);
  ConvertSound(f, AV_SAMPLE_FMT_S16, out.sound);
  ConvertSound(f, AV_SAMPLE_FMT_S32, out.sound32);
}

} // namespace video_file_detail

inline DecodedVideo DecodeVideoFile(const std::string& path) {
  using namespace video_file_detail;
  AVFormatContext* format = nullptr;
  if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) throw std::runtime_error("cannot open " + path);
  std::unique_ptr<AVFormatContext*, void (*)(AVFormatContext**)> closer(&format, avformat_close_input);
  avformat_find_stream_info(format, nullptr);
  DecodedVideo out;
  Decoder video, sound;
  for (unsigned i = 0; i < format->nb_streams; ++i) {
    AVStream* s = format->streams[i];
    if (s->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !video.codec) video.Open(s);
    if (s->codecpar->codec_type == AVMEDIA_TYPE_AUDIO && !sound.codec) sound.Open(s);
  }
  if (video.codec) {
    out.videoCodec = video.codec->codec->name;
    out.width = video.codec->width;
    out.height = video.codec->height;
    // Containers keep the pixel shape on the stream or the codec; unsaid is
    // square.
    AVRational shape = video.stream->sample_aspect_ratio;
    if (shape.num == 0) shape = video.stream->codecpar->sample_aspect_ratio;
    if (shape.num == 0) shape = AVRational{1, 1};
    out.aspectNum = shape.num;
    out.aspectDen = shape.den;
    if (const char* name = av_get_pix_fmt_name(AVPixelFormat(video.stream->codecpar->format))) out.pixelFormat = name;
  }
  if (sound.codec) {
    out.soundCodec = sound.codec->codec->name;
    out.sampleRate = sound.codec->sample_rate;
    const AVCodecParameters& stored = *sound.stream->codecpar;
    out.soundBits = stored.bits_per_raw_sample > 0 ? stored.bits_per_raw_sample : stored.bits_per_coded_sample;
    if (const char* name = av_get_sample_fmt_name(AVSampleFormat(sound.stream->codecpar->format)))
      out.sampleFormat = name;
  }
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  auto drain = [&](Decoder& d) {
    while (avcodec_receive_frame(d.codec, frame) >= 0) {
      if (&d == &video)
        TakePicture(out, *frame, *d.stream);
      else
        TakeSound(out, *frame, *d.stream);
      av_frame_unref(frame);
    }
  };
  while (av_read_frame(format, packet) >= 0) {
    Decoder* d = video.codec && packet->stream_index == video.stream->index   ? &video
                 : sound.codec && packet->stream_index == sound.stream->index ? &sound
                                                                              : nullptr;
    if (d) {
      avcodec_send_packet(d->codec, packet);
      drain(*d);
    }
    av_packet_unref(packet);
  }
  for (Decoder* d : {&video, &sound})
    if (d->codec) {
      avcodec_send_packet(d->codec, nullptr);
      drain(*d);
    }
  av_frame_free(&frame);
  av_packet_free(&packet);
  return out;
}

} // namespace svtest
