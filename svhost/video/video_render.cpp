#include "video_render.h"

#include <vector>

#include "comp_sound.h"
#include "host/host.h"
#include "output/output_file.h"
#include "video_encoder.h"

namespace svhost {

namespace {

int64_t CeilDiv(int64_t a, int64_t b) { return a >= 0 ? (a + b - 1) / b : -((-a) / b); }

} // namespace

void FramesBetween(const A_Time& from, const A_Time& to, const FrameRate& rate, int64_t* first, int64_t* count) {
  const int64_t den = int64_t(rate.den);
  const int64_t start = CeilDiv(Rescale(from, A_u_long(rate.num)).value, den);
  const int64_t end = CeilDiv(Rescale(to, A_u_long(rate.num)).value, den);
  *first = start;
  *count = end > start ? end - start : 0;
}

int64_t SoundFrameOf(int64_t index, const FrameRate& rate) {
  // index × den × rate / num, halves up, in whole numbers.
  const int64_t scaled = index * int64_t(rate.den) * kVideoAudioRate;
  return (2 * scaled + rate.num) / (2 * int64_t(rate.num));
}

bool RenderVideo(Host& host, const VideoJob& job, const std::string& path, const VideoProgress& progress) {
  Comp& comp = *job.comp;
  OutputFile out(path);
  VideoEncoder encoder(out, job.settings);
  CompSound sound(comp, FrameToTime(job.firstFrame, comp.rate), kVideoAudioRate);
  std::vector<int16_t> stereo;
  for (int64_t i = 0; i < job.frameCount; ++i) {
    if (progress.stopRequested && progress.stopRequested()) return false;
    const CompPicture picture = DrawPreview(host, comp, FrameToTime(job.firstFrame + i, comp.rate), job.options);
    encoder.AddPicture(picture.data(), picture.stride(), picture.width(), picture.height());
    if (job.settings.sound) {
      const int64_t frames = SoundFrameOf(i + 1, comp.rate) - SoundFrameOf(i, comp.rate);
      stereo.resize(size_t(2 * frames));
      sound.Read(frames, stereo.data());
      encoder.AddSound(stereo.data(), frames);
    }
    if (progress.frameDone) progress.frameDone(i + 1, job.frameCount);
  }
  encoder.Finish();
  out.Commit();
  return true;
}

} // namespace svhost
