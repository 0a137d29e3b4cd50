// A composition over a run of frames, rendered into a video file: each frame
// drawn as `preview` draws it (every layer's effects rendered at that time),
// the composition's sound mixed alongside, and both encoded as they are made.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "preview/preview_draw.h"
#include "project/model.h"
#include "video_format.h"

namespace svhost {

class Host;

struct VideoJob {
  Comp* comp = nullptr;
  int64_t firstFrame = 0; // composition frames first .. first + count − 1
  int64_t frameCount = 0;
  PreviewOptions options;
  VideoSettings settings; // settings.sound: whether the composition has sound to carry
};

// The frames of composition time `from` up to but not including `to`: from
// the first frame at or after `from` to the last before `to`.
void FramesBetween(const A_Time& from, const A_Time& to, const FrameRate& rate, int64_t* first, int64_t* count);

// The sound frame (at kVideoAudioRate) where picture `index` of the file
// starts: index × den / num seconds, to the nearest frame. Picture i carries
// the sound frames from SoundFrameOf(i) up to SoundFrameOf(i + 1).
int64_t SoundFrameOf(int64_t index, const FrameRate& rate);

struct VideoProgress {
  std::function<void(int64_t done, int64_t total)> frameDone; // after each frame
  std::function<bool()> stopRequested;                        // asked before each frame
};

// Renders `job` into the file at `path` through svhost's safe output.
// Returns false when a stop was requested before the last frame: then
// nothing is left at `path` (an earlier file there stays as it was). Throws
// VideoError, OutputError or std::runtime_error on failure, with the same
// guarantee.
bool RenderVideo(Host& host, const VideoJob& job, const std::string& path, const VideoProgress& progress);

} // namespace svhost
