// A composition over a run of frames, rendered into a video file: each frame
// drawn as `preview` draws it (every layer's effects rendered at that time),
// the composition's sound mixed alongside, and both encoded as they are made.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "comp_sound.h"
#include "preview/preview_draw.h"
#include "project/model.h"
#include "render/image_name_pattern.h"
#include "video_format.h"

namespace svhost {

class Host;

struct VideoJob {
  Comp* comp = nullptr;
  int64_t firstFrame = 0; // composition frames first .. first + count − 1
  int64_t frameCount = 0;
  PreviewOptions options;
  VideoSettings settings; // settings.sound is decided when the render starts
  // For a PNG sequence instead of a video file: the files' names, numbered
  // by composition frame, in the folder given to RenderVideo.
  std::optional<ImageNamePattern> sequence;
};

// The first composition frame at or after a time: frame k starts at
// k × den / num seconds. From a time value it is exact; from seconds as
// typed (a double), a frame within a nanosecond of them counts as at them,
// since decimal fractions such as 1.001 are not exact in binary. A video
// "from" `a` "to" `b` holds the frames FirstFrameAtOrAfter(a) up to but not
// including FirstFrameAtOrAfter(b): those at or after `a` and before `b`.
int64_t FirstFrameAtOrAfter(const A_Time& time, const FrameRate& rate);
int64_t FirstFrameAtOrAfter(double seconds, const FrameRate& rate);

// The sound frame (at kVideoAudioRate) where composition frame `index`
// starts: index × den / num seconds, to the nearest frame. Frame i carries
// the sound frames from SoundFrameOf(i) up to SoundFrameOf(i + 1).
int64_t SoundFrameOf(int64_t index, const FrameRate& rate);

struct VideoProgress {
  std::function<void(int64_t done, int64_t total)> frameDone; // after each frame
  std::function<bool()> stopRequested;                        // asked before each frame
};

// How a render ended: whether every frame was written, and the sound's
// frames and where their mix clipped (nothing for a file without sound).
struct VideoResult {
  bool finished = false;
  int64_t soundFrames = 0;
  Clipping clipping;
};

// Renders `job` into the file at `path` (for a sequence, into files in the
// folder `path`) through svhost's safe output. The
// sound track is decided now, from the audio switches as they are (a file
// gets one when a layer plays and the container takes sound). Each frame is
// drawn, and its sound mixed, on the calling thread (where the plug-ins
// run); a second thread encodes and writes the frames before it, through a
// queue of a few frames, so that memory stays the same whatever the length.
// The expression values kept for a frame are dropped once it is drawn.
// Returns finished = false when a stop was requested before the last frame:
// then nothing is left at `path` (an earlier file there stays as it was).
// Throws VideoError, OutputError or std::runtime_error on failure, with the
// same guarantee.
VideoResult RenderVideo(Host& host, const VideoJob& job, const std::string& path, const VideoProgress& progress);

} // namespace svhost
