#include "video_render.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "comp_sound.h"
#include "encode_queue.h"
#include "expr/engine.h"
#include "host/host.h"
#include "output/output_file.h"
#include "png_sequence.h"
#include "video_encoder.h"

namespace svhost {

namespace {

int64_t CeilDiv(int64_t a, int64_t b) { return a >= 0 ? (a + b - 1) / b : -((-a) / b); }

} // namespace

int64_t FirstFrameAtOrAfter(const A_Time& time, const FrameRate& rate) {
  // value / scale seconds × num / den frames a second, rounded up exactly.
  return CeilDiv(int64_t(time.value) * int64_t(rate.num), int64_t(time.scale) * int64_t(rate.den));
}

int64_t FirstFrameAtOrAfter(double seconds, const FrameRate& rate) {
  constexpr long double kSlack = 1e-9L; // seconds
  const long double per_second = (long double)rate.num / (long double)rate.den;
  return int64_t(std::ceil((long double)seconds * per_second - kSlack * per_second));
}

int64_t SoundFrameOf(int64_t index, const FrameRate& rate) {
  // index × den × rate / num, halves up, in whole numbers.
  const int64_t scaled = index * int64_t(rate.den) * kVideoAudioRate;
  return (2 * scaled + rate.num) / (2 * int64_t(rate.num));
}

namespace {

// Pieces waiting for the encoder: two pictures (one being encoded, one
// ready) and their sound blocks.
constexpr size_t kQueueDepth = 4;

// Mixes composition frame `index`'s sound and queues it in blocks of at most
// kSoundBlockFrames, whatever the frame's duration.
void QueueSound(CompSound& sound, const FrameRate& rate, int64_t index, std::optional<CompPicture> picture,
                EncodeQueue& queue) {
  int64_t left = SoundFrameOf(index + 1, rate) - SoundFrameOf(index, rate);
  do {
    const int64_t frames = std::min(left, EncodeQueue::kSoundBlockFrames);
    EncodeWork work{std::move(picture), queue.SoundBuffer(size_t(2 * frames))};
    picture.reset();
    sound.Read(frames, work.sound.data());
    queue.Push(std::move(work));
    left -= frames;
  } while (left > 0);
}

// Draws the job's frames (when `pictures`) and mixes their sound (when
// `sound`) onto `queue`; false when a stop was requested first.
bool MakeFrames(Host& host, const VideoJob& job, bool pictures, CompSound* sound, EncodeQueue& queue,
                const VideoProgress& progress) {
  Comp& comp = *job.comp;
  for (int64_t i = 0; i < job.frameCount; ++i) {
    if (progress.stopRequested && progress.stopRequested()) return false;
    std::optional<CompPicture> picture;
    if (pictures) {
      picture = DrawPreview(host, comp, FrameToTime(job.firstFrame + i, comp.rate), job.options);
      // The values of this frame's expressions are not needed again:
      // keeping them would grow memory with the length.
      host.expressions().ForgetValues();
    }
    if (sound)
      QueueSound(*sound, comp.rate, job.firstFrame + i, std::move(picture), queue);
    else
      queue.Push(EncodeWork{std::move(picture), {}});
    if (progress.frameDone) progress.frameDone(i + 1, job.frameCount);
  }
  queue.Drain();
  return true;
}

} // namespace

VideoResult RenderVideo(Host& host, const VideoJob& job, const std::string& path, const VideoProgress& progress) {
  VideoResult result;
  if (job.sequence) {
    PngSequence files(path, *job.sequence, job.firstFrame);
    EncodeQueue queue(files, kQueueDepth);
    result.finished = MakeFrames(host, job, true, nullptr, queue, progress);
    return result;
  }
  Comp& comp = *job.comp;
  // The sound starts at the first picture's own sound frame, counted from
  // the composition's start, so that files rendered in parts by "from" and
  // "to" join sample for sample.
  CompSound sound(comp, double(SoundFrameOf(job.firstFrame, comp.rate)) / kVideoAudioRate, kVideoAudioRate);
  VideoSettings settings = job.settings;
  const CodecNames names = CodecNamesFor(settings.container);
  const bool pictures = names.video != nullptr;
  // A file of sound alone has it even when it is silence.
  settings.sound = names.audio != nullptr && (sound.Audible() || !pictures);
  settings.soundBits = SoundBits(settings.container, sound.Deep());
  OutputFile out(path);
  VideoEncoder encoder(out, settings);
  {
    EncodeQueue queue(encoder, kQueueDepth);
    if (!MakeFrames(host, job, pictures, settings.sound ? &sound : nullptr, queue, progress)) return result;
  }
  encoder.Finish();
  out.Commit();
  result.finished = true;
  if (settings.sound) {
    result.soundFrames = sound.FramesRead();
    result.clipping = sound.clipping();
  }
  return result;
}

} // namespace svhost
