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
#include <filesystem>

#include "actions.h"
#include "expr/engine.h"
#include "host/host.h"
#include "json_check.h"
#include "output/run_files.h"
#include "render/image_name_pattern.h"
#include "render/pixel_limit.h"
#include "video/comp_sound.h"
#include "video/video_render.h"

namespace svhost {

namespace {

constexpr int kMaxQuality = 51; // x264's constant rate factor runs from 0 (lossless) to 51

struct VideoAction {
  VideoJob job;
  std::string file; // relative to the output folder
};

std::string ReadFileName(const ActionSource& src, Container* container) {
  const Member file = RequireMember(src.spec, src.path, "file");
  const std::string name = ReadString(*file, file.path);
  if (const std::string problem = OutputFileProblem(name); !problem.empty())
    throw ScenarioError(file.path, problem, name);
  const std::optional<Container> c = ContainerForPath(name);
  if (!c) throw ScenarioError(file.path, "a video file ends in .mp4, .mkv or .gif", name);
  *container = *c;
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
  for (const std::string& problem :
       {ImageSizeProblem(comp.width, comp.height), ImageSizeProblem(settings->width, settings->height)})
    if (!problem.empty()) throw ScenarioError(path, problem);
}

void ReadFrames(const ActionSource& src, const Comp& comp, VideoJob* job) {
  A_Time from = comp.workAreaStart;
  A_Time to{A_long(int64_t(comp.workAreaStart.value) + comp.workAreaDuration.value), comp.workAreaStart.scale};
  const bool from_given = ReadOptional(src.spec, src.path, "from", comp.rate, true, &from);
  const bool to_given = ReadOptional(src.spec, src.path, "to", comp.rate, true, &to);
  const std::string from_path = KeyPath(src.path, "from"), to_path = KeyPath(src.path, "to");
  const double from_s = TimeToSeconds(from), to_s = TimeToSeconds(to), end_s = TimeToSeconds(comp.duration);
  if (from_s < 0) throw ScenarioError(from_path, "the video cannot start before the composition", from_s);
  if (to_s > end_s)
    throw ScenarioError(to_given ? to_path : src.path,
                        "the video cannot end after the composition (" + NumberText(end_s) + " s)", to_s);
  FramesBetween(from, to, comp.rate, &job->firstFrame, &job->frameCount);
  if (job->frameCount == 0)
    throw ScenarioError(to_given || !from_given ? to_path : from_path,
                        "\"to\" must come at least one frame after \"from\" (" + NumberText(from_s) + " s)", to_s);
}

void ReadQuality(const ActionSource& src, VideoSettings* settings) {
  const Member quality = FindMember(src.spec, src.path, "quality");
  if (!quality) return;
  if (settings->container != Container::kMp4)
    throw ScenarioError(quality.path, "only .mp4 files have a quality (.mkv is lossless, .gif has 256 colours)",
                        *quality);
  settings->quality = int(ReadInteger(*quality, quality.path, 0, kMaxQuality));
}

} // namespace

ActionRun ParseVideoAction(const ActionSource& src) {
  CheckKeys(src.spec, src.path, {"do", "comp", "from", "to", "file", "view", "guides", "stamp", "size", "quality"},
            {"file"});
  auto action = std::make_shared<VideoAction>();
  VideoJob& job = action->job;
  Comp& comp = ActionComp(src);
  job.comp = &comp;
  job.options = ReadPreviewOptions(src, false);
  VideoSettings& settings = job.settings;
  action->file = ReadFileName(src, &settings.container);
  ReadSize(src, comp, &settings);
  ReadFrames(src, comp, &job);
  ReadQuality(src, &settings);
  settings.rate = comp.rate;
  settings.sound = settings.container != Container::kGif && CompSound(comp, A_Time{0, 1}, kVideoAudioRate).Audible();
  if (const std::string problem = VideoSettingsProblem(settings); !problem.empty())
    throw ScenarioError(KeyPath(src.path, "file"), problem, action->file);
  return [action](ActionContext& ctx) {
    const std::filesystem::path file = std::filesystem::path(ctx.outDir) / action->file;
    if (ctx.files) ctx.files->CheckOutput(file.string(), "the video");
    std::filesystem::create_directories(file.parent_path());
    ctx.host.expressions().ForgetValues(); // earlier actions may have changed the project
    VideoProgress progress;
    progress.frameDone = [&ctx](int64_t done, int64_t count) {
      const InfoPanel& info = ctx.host.project().info;
      if (info.onText) info.onText("(" + std::to_string(done) + "/" + std::to_string(count) + ")");
    };
    progress.stopRequested = [&ctx] { return ctx.interrupted && *ctx.interrupted; };
    if (!RenderVideo(ctx.host, action->job, file.string(), progress)) throw InterruptedError();
    ctx.Wrote(file.string());
  };
}

} // namespace svhost
