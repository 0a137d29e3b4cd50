// What a video file holds, chosen by its extension, and what each container
// can take. Every check here runs before a frame is drawn, so that a render
// that cannot finish is refused at once with the reason.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "project/time.h"

namespace svhost {

enum class Container {
  kMp4,      // H.264 (yuv420p) and AAC: what every player and browser plays
  kMkv,      // FFV1 and FLAC: lossless, frame for frame and sample for sample
  kGif,      // 256 colours, no sound: for pictures in a README
  kMov4444,  // ProRes 4444 with alpha and PCM: for compositing elsewhere
  kMov422Hq, // ProRes 422 HQ and PCM: for editing
  kWav,      // the sound alone, PCM
};

// The sample rate of every sound track svhost writes.
inline constexpr int kVideoAudioRate = 48000;

// x264's constant rate factor and preset when the scenario gives none.
inline constexpr int kDefaultQuality = 20;
inline constexpr const char* kDefaultPreset = "veryfast";

struct VideoSettings {
  Container container = Container::kMp4;
  int width = 0, height = 0; // of the file's pictures
  FrameRate rate;
  int quality = kDefaultQuality; // the constant rate factor of H.264, 0 (lossless) to 51
  int64_t bitrate = 0;           // H.264's average bits a second instead, when not 0
  std::string preset = kDefaultPreset;
  bool sound = false; // whether the file gets a sound track
  // The bits of its samples: 24 where the container keeps them and a layer
  // that plays has them (SoundBits), else 16.
  int soundBits = 16;
  // The shape of the file's pixels, width over height, for players to show
  // the picture as the composition means it: the composition's pixel
  // aspect, times the squeeze of a size of another shape.
  int64_t pixelWidth = 1, pixelHeight = 1;
};

// The file's pixel shape for a composition of `comp_width` x `comp_height`
// pixels of aspect `num`/`den`, scaled to `width` x `height`, reduced.
void FilePixelAspect(int64_t num, int64_t den, int comp_width, int comp_height, VideoSettings* settings);

// FFmpeg's names of a container's muxer and encoders; `video` is null for
// a container of sound alone, `audio` for one without sound.
struct CodecNames {
  const char* muxer;
  const char* video;
  const char* audio;
};

// Whether the container keeps the picture's alpha: the composition's empty
// areas are then transparent instead of black.
bool KeepsAlpha(Container container);
CodecNames CodecNamesFor(Container container);

// The bits of the sound a file gets from a mix whose sources are `deep`
// (more than 16 bits) or not: 24 where the container keeps them (.mkv's
// FLAC, .mov's and .wav's PCM), else 16 (.mp4's AAC is fed 16 bits).
int SoundBits(Container container, bool deep);
// FFmpeg's name of the sound encoder for samples of `bits` bits: the
// container's, or its 24-bit PCM.
const char* SoundEncoderFor(Container container, int bits);

// Whether this machine's libavcodec has the encoder of that name.
bool HasEncoder(const char* name);

// The container an output name asks for (".mp4", ".mkv", ".gif", ".mov"
// (ProRes 4444), ".wav", any case), or nothing for another extension.
std::optional<Container> ContainerForPath(const std::string& path);

// Why a file of these settings cannot be written ("" when it can): a size
// the container's picture format cannot take (H.264 in yuv420p needs even
// sides, at most level 6.2's 139264 macroblocks, and x264 no side longer
// than 16384 pixels), or an encoder this machine's libraries lack.
std::string VideoSettingsProblem(const VideoSettings& settings);

} // namespace svhost
