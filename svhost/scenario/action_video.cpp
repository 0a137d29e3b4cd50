// "video": renders the composition over a run of frames into a video file
// with its sound (see video/video_render.h).
//
//   {"do": "video", "comp": "main", "from": 0, "to": 10, "file": "clip.mp4",
//    "view": "camera", "guides": false, "size": [1280, 720], "quality": 20}
//
// "comp" defaults to the first composition, "from" and "to" to its work
// area, "size" to the composition's, "view" and "guides" as for "preview".
// One picture per composition frame from "from" up to but not including
// "to". The extension picks the container: ".mp4" (H.264 at x264's preset
// veryfast, "quality" its constant rate factor, 20 unless given; AAC),
// ".mkv" (lossless: FFV1 and FLAC) or ".gif" (no sound). "file" is relative
// to the output folder.
//
// Everything that would stop the render part-way is refused here, before a
// frame is drawn: an unknown extension, a size the container cannot take or
// larger than svhost draws, an empty or out-of-composition range, a
// missing encoder.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>

#include "actions.h"
#include "expr/engine.h"
#include "host/host.h"
#include "json_check.h"
#include "output/run_files.h"
#include "render/image_name_pattern.h"
#include "render/pixel_limit.h"
#include "video/comp_sound.h"
#include "video/video_progress.h"
#include "video/video_render.h"

namespace svhost {

namespace {

using nlohmann::json;

constexpr int kMaxQuality = 51; // x264's constant rate factor runs from 0 (lossless) to 51

struct VideoAction {
  VideoJob job;
  std::string file; // relative to the output folder
};

// The file's name and what it holds: a video file by its extension, or a
// PNG sequence for a name pattern ending in .png ("frames/f_%04d.png").
std::string ReadFileName(const ActionSource& src, VideoJob* job) {
  const Member file = RequireMember(src.spec, src.path, "file");
  const std::string name = ReadString(*file, file.path);
  if (const std::string problem = OutputFileProblem(name); !problem.empty())
    throw ScenarioError(file.path, problem, name);
  std::string ext = std::filesystem::path(name).extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  if (ext == ".png") {
    std::string problem;
    job->sequence = ImageNamePattern::Parse(name, &problem);
    if (!job->sequence) throw ScenarioError(file.path, problem, name);
    job->options.transparent = true;
    if (const Member size = FindMember(src.spec, src.path, "size"))
      throw ScenarioError(size.path, "a PNG sequence is drawn at the composition's size", *size);
    return name;
  }
  const std::optional<Container> c = ContainerForPath(name);
  if (!c)
    throw ScenarioError(file.path, "a video file ends in .mp4, .mkv, .mov, .gif or .wav (or is a PNG sequence)", name);
  job->settings.container = *c;
  return name;
}

void ReadSize(const ActionSource& src, const Comp& comp, VideoSettings* settings) {
  settings->width = comp.width;
  settings->height = comp.height;
  const Member size = FindMember(src.spec, src.path, "size");
  if (size) {
    if (!size->is_array() || size->size() != 2)
      throw ScenarioError(size.path, "a size is [width, height], whole numbers from 1", *size);
    settings->width = int(ReadInteger((*size)[0], IndexPath(size.path, 0), 1, 1 << 20));
    settings->height = int(ReadInteger((*size)[1], IndexPath(size.path, 1), 1, 1 << 20));
  }
  const std::string& path = size ? size.path : src.path;
  FilePixelAspect(comp.pixelAspect.num, comp.pixelAspect.den, comp.width, comp.height, settings);
  for (const std::string& problem :
       {ImageSizeProblem(comp.width, comp.height), ImageSizeProblem(settings->width, settings->height)})
    if (!problem.empty()) throw ScenarioError(path, problem);
}

// A bound of the range as typed: seconds, or a frame such as "12f"
// (exact). Returns the first composition frame at or after it, and its
// seconds for the checks.
int64_t ReadBound(const Member& m, const Comp& comp, double* seconds) {
  if (m->is_string()) {
    const A_Time t = ReadTime(*m, m.path, comp.rate, true);
    *seconds = TimeToSeconds(t);
    return FirstFrameAtOrAfter(t, comp.rate);
  }
  *seconds = ReadNumber(*m, m.path, -86400.0, 86400.0);
  return FirstFrameAtOrAfter(*seconds, comp.rate);
}

void ReadFrames(const ActionSource& src, const Comp& comp, VideoJob* job) {
  const A_Time area_end{A_long(int64_t(comp.workAreaStart.value) + comp.workAreaDuration.value),
                        comp.workAreaStart.scale};
  int64_t first = FirstFrameAtOrAfter(comp.workAreaStart, comp.rate);
  int64_t end = FirstFrameAtOrAfter(area_end, comp.rate);
  const Member from = FindMember(src.spec, src.path, "from"), to = FindMember(src.spec, src.path, "to");
  const double end_s = TimeToSeconds(comp.duration);
  double from_s = TimeToSeconds(comp.workAreaStart), to_s = TimeToSeconds(area_end);
  if (from) first = ReadBound(from, comp, &from_s);
  if (to) end = ReadBound(to, comp, &to_s);
  // Refusals quote the value as typed: the frames are picked from it as it
  // is, never from a value rounded first.
  if (from_s < 0)
    throw ScenarioError(from.path, "the video cannot start before the composition", from ? *from : json(from_s));
  if (to_s > end_s)
    throw ScenarioError(to ? to.path : src.path,
                        "the video cannot end after the composition (" + NumberText(end_s) + " s)",
                        to ? *to : json(to_s));
  job->firstFrame = first;
  job->frameCount = end > first ? end - first : 0;
  if (job->frameCount == 0) {
    const std::string from_typed = from && from->is_string() ? from->get<std::string>() : NumberText(from_s) + " s";
    throw ScenarioError(to || !from ? to.path : from.path,
                        "\"to\" must come at least one frame after \"from\" (" + from_typed + ")",
                        to ? *to : json(to_s));
  }
}

// The H.264 choices of an .mp4: a constant rate factor ("quality") or an
// average bit rate ("bitrate", bits a second), and x264's preset.
constexpr const char* kPresets[] = {"ultrafast", "superfast", "veryfast", "faster",  "fast",
                                    "medium",    "slow",      "slower",   "veryslow"};
constexpr long long kMinBitrate = 10000, kMaxBitrate = 1000000000;

void ReadMp4Choices(const ActionSource& src, VideoJob* job) {
  VideoSettings* settings = &job->settings;
  const Member quality = FindMember(src.spec, src.path, "quality"), bitrate = FindMember(src.spec, src.path, "bitrate"),
               preset = FindMember(src.spec, src.path, "preset");
  for (const Member& m : {quality, bitrate, preset})
    if (m && (job->sequence || settings->container != Container::kMp4))
      throw ScenarioError(m.path, "only .mp4 files have a quality, bit rate or preset", *m);
  if (quality && bitrate) throw ScenarioError(bitrate.path, "give \"quality\" or \"bitrate\", not both", *bitrate);
  if (quality) settings->quality = int(ReadInteger(*quality, quality.path, 0, kMaxQuality));
  if (bitrate) settings->bitrate = ReadInteger(*bitrate, bitrate.path, kMinBitrate, kMaxBitrate);
  if (preset) {
    const std::string name = ReadString(*preset, preset.path);
    if (std::find(std::begin(kPresets), std::end(kPresets), name) == std::end(kPresets))
      throw ScenarioError(preset.path,
                          "a preset is one of x264's: ultrafast, superfast, veryfast, faster, fast, "
                          "medium, slow, slower, veryslow",
                          *preset);
    settings->preset = name;
  }
}

// The ProRes profile of a .mov: "prores4444" (with alpha, the default) or
// "prores422hq".
void ReadMovCodec(const ActionSource& src, VideoSettings* settings) {
  const Member codec = FindMember(src.spec, src.path, "codec");
  if (!codec) return;
  if (settings->container != Container::kMov4444)
    throw ScenarioError(codec.path, "only .mov files have a codec choice", *codec);
  const std::string name = ReadString(*codec, codec.path);
  if (name == "prores422hq")
    settings->container = Container::kMov422Hq;
  else if (name != "prores4444")
    throw ScenarioError(codec.path, "a .mov codec is \"prores4444\" or \"prores422hq\"", *codec);
}

// Where the mix went past full scale, in the file's own seconds.
std::string ClippingText(const std::string& file, const VideoResult& result) {
  auto seconds = [](int64_t frame) { return NumberText(double(frame) / kVideoAudioRate) + " s"; };
  const Clipping& c = result.clipping;
  return "video \"" + file + "\": the sound is clipped in " + std::to_string(c.samples) + " of " +
         std::to_string(2 * result.soundFrames) + " samples, from " + seconds(c.firstFrame) + " to " +
         seconds(c.lastFrame) + " into the file (the layers' sum passes full scale)";
}

} // namespace

ActionRun ParseVideoAction(const ActionSource& src) {
  CheckKeys(
      src.spec, src.path,
      {"do", "comp", "from", "to", "file", "view", "guides", "stamp", "size", "quality", "bitrate", "preset", "codec"},
      {"file"});
  auto action = std::make_shared<VideoAction>();
  VideoJob& job = action->job;
  Comp& comp = ActionComp(src);
  job.comp = &comp;
  job.options = ReadPreviewOptions(src, false);
  VideoSettings& settings = job.settings;
  action->file = ReadFileName(src, &job);
  ReadSize(src, comp, &settings);
  ReadFrames(src, comp, &job);
  ReadMp4Choices(src, &job);
  ReadMovCodec(src, &settings);
  settings.rate = comp.rate;
  if (job.sequence) {
    // Like other images, the frames of an earlier run under these names go
    // before the first action, so that none is left beside this run's.
    for (int64_t f = job.firstFrame; f < job.firstFrame + job.frameCount; ++f) PlanOutput(src, job.sequence->Name(f));
  } else {
    job.options.transparent = KeepsAlpha(settings.container);
    if (const std::string problem = VideoSettingsProblem(settings); !problem.empty())
      throw ScenarioError(KeyPath(src.path, "file"), problem, action->file);
  }
  return [action](ActionContext& ctx) {
    const VideoJob& job = action->job;
    std::filesystem::path file = std::filesystem::path(ctx.outDir) / action->file;
    if (job.sequence) {
      // Every name is checked before the first is written: a sequence that
      // would overwrite one of the run's files is refused as a whole.
      for (int64_t f = job.firstFrame; ctx.files && f < job.firstFrame + job.frameCount; ++f)
        ctx.files->CheckOutput((std::filesystem::path(ctx.outDir) / job.sequence->Name(f)).string(),
                               "the PNG sequence");
      file = ctx.outDir;
    } else {
      if (ctx.files) ctx.files->CheckOutput(file.string(), "the video");
      std::filesystem::create_directories(file.parent_path());
    }
    ctx.host.expressions().ForgetValues(); // earlier actions may have changed the project
    VideoProgress progress;
    const auto started = std::chrono::steady_clock::now();
    progress.frameDone = [&ctx, started](int64_t done, int64_t count) {
      const InfoPanel& info = ctx.host.project().info;
      const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
      if (info.onText) info.onText(VideoProgressText(done, count, elapsed));
    };
    progress.stopRequested = [&ctx] { return ctx.interrupted && *ctx.interrupted; };
    const VideoResult result = RenderVideo(ctx.host, action->job, file.string(), progress);
    if (!result.finished) throw InterruptedError();
    if (result.clipping.samples > 0) ctx.host.Warn(ClippingText(action->file, result));
    ctx.Wrote(file.string());
  };
}

} // namespace svhost
