// The "video" action as a whole process against its encoder alone.
//
// Renders examples/audio_reactive.json (10 s of the demo's music driving a
// Ripplefold rig through Wavecrest, 30 frames a second) with the built
// svhost, and reports in one run:
// - at 1280 x 720 and at 1920 x 1080 into an .mp4: the whole process's CPU
//   and wall time,
//   frames a second (of wall time) and peak resident memory; the encoder's
//   CPU time alone on the same frames and sound (read back from a lossless
//   render of the same frames, the reading's own cost taken off), and the
//   ratios of both to it;
// - (with the 720p run) at 640 x 360 the same render against an ffmpeg command line (when the
//   machine has one) encoding the same frames at the same settings.
// Goals: whole render <= 1.15 x the encoder alone in wall time at 1080p
// (drawing overlaps encoding on two cores); at 640 x 360 <= 2 x the
// command line; peak under 300 MB. BM_VideoMemory (below) sets the peak of
// a 10 s render beside that of a 600 s one.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "audio/synth.h"
#include "child_usage.h"
#include "audio/wav_writer.h"
#include "output/output_file.h"
#include "video/video_encoder.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr double kSeconds = 10.0;
constexpr double kLongSeconds = 600.0;

using Usage = svbench::ChildUsage;
using svbench::CpuSeconds;

Usage RunChild(const std::vector<std::string>& args) { return svbench::RunChild(args, true); }

double SelfCpuSeconds() {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  return CpuSeconds(ru);
}

struct Scratch {
  fs::path dir;
  Scratch() {
    dir = fs::temp_directory_path() / ("svhost-video-bench-" + std::to_string(getpid()));
    fs::create_directories(dir);
    svhost::synth::WriteWav((dir / "music.wav").string(), *svhost::synth::MusicLoop(120.0, 0.8), {44100, 2},
                            int64_t(kSeconds * 44100), svhost::synth::SampleType::kPcm16);
  }
  ~Scratch() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  // The example with this machine's plug-ins and music, its video actions
  // replaced by one render into `file` at `size`.
  std::string Scenario(const std::string& name, const std::string& file, int width, int height,
                       double seconds = kSeconds) const {
    std::ifstream in(fs::path(SV_EXAMPLES_DIR) / "audio_reactive.json");
    json doc = json::parse(in);
    doc["items"][0]["audio"] = (dir / "music.wav").string();
    for (auto& layer : doc["comps"][0]["layers"])
      if (layer.contains("effects")) {
        std::string& plugin = layer["effects"][0]["plugin"].get_ref<std::string&>();
        plugin = plugin.find("wavecrest") != std::string::npos ? SV_WAVECREST_SO : SV_RIPPLEFOLD_SO;
      }
    json actions = json::array();
    for (const auto& a : doc["actions"])
      if (a["do"] != "video") actions.push_back(a);
    doc["comps"][0]["duration"] = std::max(seconds, kSeconds); // past the music: the rig goes on in silence
    json video = {{"do", "video"}, {"to", seconds}, {"file", file}};
    if (file.find('%') == std::string::npos) video["size"] = {width, height};
    actions.push_back(video);
    doc["actions"] = actions;
    const std::string path = (dir / (name + ".json")).string();
    std::ofstream(path) << doc.dump(2);
    return path;
  }
  Usage Render(const std::string& name, const std::string& file, int width, int height,
               double seconds = kSeconds) const {
    return RunChild(
        {SV_SVHOST_EXE, "run", Scenario(name, file, width, height, seconds), "--out", (dir / name).string()});
  }
};

// The lossless render's 16-bit stereo as the encoder takes sound: 24 bits in
// int32_t, shifted up.
const int32_t* Widened(const uint8_t* s16, int frames, std::vector<int32_t>* wide) {
  wide->resize(size_t(2 * frames));
  const auto* samples = reinterpret_cast<const int16_t*>(s16);
  for (size_t i = 0; i < wide->size(); ++i) (*wide)[i] = int32_t(samples[i]) * 256;
  return wide->data();
}

// Decodes the lossless render and, unless `decode_only`, encodes its
// pictures and sound again as the mp4 render does. Returns this process's
// CPU seconds for it.
double ReencodeSeconds(const std::string& lossless, const std::string& mp4, int width, int height, bool decode_only) {
  const double start = SelfCpuSeconds();
  AVFormatContext* format = nullptr;
  if (avformat_open_input(&format, lossless.c_str(), nullptr, nullptr) < 0) return -1;
  avformat_find_stream_info(format, nullptr);
  std::vector<AVCodecContext*> decoders(format->nb_streams, nullptr);
  for (unsigned i = 0; i < format->nb_streams; ++i) {
    const AVCodec* codec = avcodec_find_decoder(format->streams[i]->codecpar->codec_id);
    decoders[i] = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(decoders[i], format->streams[i]->codecpar);
    avcodec_open2(decoders[i], codec, nullptr);
  }
  svhost::VideoSettings settings;
  settings.container = svhost::Container::kMp4;
  settings.width = width;
  settings.height = height;
  settings.sound = true;
  {
    svhost::OutputFile out(mp4);
    std::unique_ptr<svhost::VideoEncoder> encoder;
    if (!decode_only) encoder = std::make_unique<svhost::VideoEncoder>(out, settings);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    std::vector<int32_t> wide;
    auto drain = [&](unsigned stream) {
      while (avcodec_receive_frame(decoders[stream], frame) >= 0) {
        if (encoder && decoders[stream]->codec_type == AVMEDIA_TYPE_VIDEO)
          encoder->AddPicture(frame->data[0], frame->linesize[0], frame->width, frame->height);
        else if (encoder)
          encoder->AddSound(Widened(frame->data[0], frame->nb_samples, &wide), frame->nb_samples);
        av_frame_unref(frame);
      }
    };
    while (av_read_frame(format, packet) >= 0) {
      avcodec_send_packet(decoders[unsigned(packet->stream_index)], packet);
      drain(unsigned(packet->stream_index));
      av_packet_unref(packet);
    }
    for (unsigned i = 0; i < decoders.size(); ++i) {
      avcodec_send_packet(decoders[i], nullptr);
      drain(i);
    }
    if (encoder) encoder->Finish();
    out.Commit();
    av_frame_free(&frame);
    av_packet_free(&packet);
  }
  for (auto* d : decoders) avcodec_free_context(&d);
  avformat_close_input(&format);
  return SelfCpuSeconds() - start;
}

// An ffmpeg command line on this machine, or "".
std::string FfmpegCommand() {
  for (const char* dir : {"/usr/bin", "/usr/local/bin"}) {
    const fs::path p = fs::path(dir) / "ffmpeg";
    if (fs::exists(p)) return p.string();
  }
  return "";
}

void BM_VideoRender(benchmark::State& state) {
  const Scratch scratch;
  const int frames = int(kSeconds * 30);
  const int width = int(state.range(0)), height = int(state.range(1));
  for (auto _ : state) {
    const Usage lossless = scratch.Render("lossless", "frames.mkv", width, height);
    const Usage whole = scratch.Render("mp4", "clip.mp4", width, height);
    if (lossless.status != 0 || whole.status != 0) {
      state.SkipWithError("svhost run failed");
      return;
    }
    const std::string mkv = (scratch.dir / "lossless" / "frames.mkv").string();
    const std::string again = (scratch.dir / "again.mp4").string();
    const double decode = ReencodeSeconds(mkv, again, width, height, true);
    const double encoder = ReencodeSeconds(mkv, again, width, height, false) - decode;
    state.counters["whole_cpu_s"] = whole.cpuSeconds;
    state.counters["encoder_cpu_s"] = encoder;
    state.counters["whole_per_encoder"] = whole.cpuSeconds / encoder;
    state.counters["whole_wall_s"] = whole.wallSeconds; // drawing and encoding overlap on two cores
    state.counters["wall_per_encoder"] = whole.wallSeconds / encoder;
    state.counters["frames_per_s"] = frames / whole.wallSeconds;
    state.counters["peak_mb"] = whole.peakMb;
    state.counters["decode_cpu_s"] = decode;
    if (state.range(2) == 0) continue; // the small renders are compared once

    const Usage small_lossless = scratch.Render("lossless360", "frames.mkv", 640, 360);
    const Usage small = scratch.Render("mp4_360", "clip.mp4", 640, 360);
    state.counters["whole360_cpu_s"] = small.cpuSeconds;
    state.counters["peak360_mb"] = small.peakMb;
    const std::string ffmpeg = FfmpegCommand();
    if (ffmpeg.empty() || small_lossless.status != 0) continue;
    const Usage cli = RunChild({ffmpeg, "-y", "-nostdin", "-i", (scratch.dir / "lossless360" / "frames.mkv").string(),
                                "-c:v", "libx264", "-preset", "veryfast", "-crf", "20", "-pix_fmt", "yuv420p", "-c:a",
                                "aac", "-b:a", "192k", (scratch.dir / "cli360.mp4").string()});
    state.counters["ffmpeg360_cpu_s"] = cli.cpuSeconds;
    state.counters["whole360_per_ffmpeg"] = small.cpuSeconds / cli.cpuSeconds;
  }
}
BENCHMARK(BM_VideoRender)->Args({1280, 720, 1})->Args({1920, 1080, 0})->Iterations(1)->Unit(benchmark::kSecond);

// Peak memory of a short and a long render side by side: the example's rig
// (expressions reading the effect's sliders every frame) for 10 s and for
// 600 s at 320 x 180 into a lossless .mkv. Goal: the long one's peak within
// a few MB of the short one's (nothing kept per frame).
void BM_VideoMemory(benchmark::State& state) {
  const Scratch scratch;
  for (auto _ : state) {
    const Usage short_run = scratch.Render("short", "short.mkv", 320, 180, kSeconds);
    const Usage long_run = scratch.Render("long", "long.mkv", 320, 180, kLongSeconds);
    if (short_run.status != 0 || long_run.status != 0) {
      state.SkipWithError("svhost run failed");
      return;
    }
    state.counters["peak10s_mb"] = short_run.peakMb;
    state.counters["peak600s_mb"] = long_run.peakMb;
    state.counters["growth_mb"] = long_run.peakMb - short_run.peakMb;
    state.counters["wall600s_s"] = long_run.wallSeconds;
  }
}
BENCHMARK(BM_VideoMemory)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
