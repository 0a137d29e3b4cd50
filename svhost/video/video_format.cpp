#include "video_format.h"

#include <algorithm>
#include <numeric>
#include <cctype>
#include <cmath>
#include <filesystem>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace svhost {

namespace {

// H.264's largest frame (level 6.2, MaxFS) in 16 x 16 macroblocks. The
// level would allow sides of up to sqrt(8 × MaxFS) macroblocks (16880
// pixels), but x264 takes none longer than 16384 pixels: that is the limit
// an .mp4 meets first.
constexpr long long kH264MaxMacroblocks = 139264;
constexpr int kX264MaxSide = 16384;

std::string SizeText(int width, int height) { return std::to_string(width) + " x " + std::to_string(height); }

std::string H264SizeProblem(int width, int height) {
  if (width % 2 != 0 || height % 2 != 0)
    return "H.264 in yuv420p needs an even width and height, not " + SizeText(width, height);
  if (width > kX264MaxSide || height > kX264MaxSide)
    return "x264 (H.264) takes sides of at most " + std::to_string(kX264MaxSide) + " pixels, not " +
           SizeText(width, height);
  const long long mbw = (width + 15) / 16, mbh = (height + 15) / 16;
  if (mbw * mbh > kH264MaxMacroblocks)
    return "H.264 takes at most 139264 macroblocks of 16 x 16 pixels (e.g. 8192 x 4320), not " +
           SizeText(width, height) + " (" + std::to_string(mbw * mbh) + ")";
  return "";
}

std::string MissingEncoder(const char* name, const char* what) {
  if (HasEncoder(name)) return "";
  return std::string("this machine's FFmpeg libraries have no ") + what + " encoder (\"" + name + "\")";
}

} // namespace

CodecNames CodecNamesFor(Container container) {
  switch (container) {
    case Container::kMp4: return {"mp4", "libx264", "aac"};
    case Container::kMkv: return {"matroska", "ffv1", "flac"};
    case Container::kMov4444:
    case Container::kMov422Hq: return {"mov", "prores_ks", "pcm_s16le"};
    case Container::kWav: return {"wav", nullptr, "pcm_s16le"};
    case Container::kGif: break;
  }
  return {"gif", "gif", nullptr};
}

bool KeepsAlpha(Container container) { return container == Container::kMov4444; }

int SoundBits(Container container, bool deep) {
  const bool keeps24 = container == Container::kMkv || container == Container::kMov4444 ||
                       container == Container::kMov422Hq || container == Container::kWav;
  return deep && keeps24 ? 24 : 16;
}

const char* SoundEncoderFor(Container container, int bits) {
  const char* name = CodecNamesFor(container).audio;
  if (bits == 24 && name && std::string(name) == "pcm_s16le") return "pcm_s24le";
  return name;
}

bool HasEncoder(const char* name) { return avcodec_find_encoder_by_name(name) != nullptr; }

std::optional<Container> ContainerForPath(const std::string& path) {
  std::string ext = std::filesystem::path(path).extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  if (ext == ".mp4") return Container::kMp4;
  if (ext == ".mkv") return Container::kMkv;
  if (ext == ".gif") return Container::kGif;
  if (ext == ".mov") return Container::kMov4444;
  if (ext == ".wav") return Container::kWav;
  return std::nullopt;
}

void FilePixelAspect(int64_t num, int64_t den, int comp_width, int comp_height, VideoSettings* settings) {
  // A comp pixel is num/den as wide as high; the file's pixel covers
  // comp_width/width of them across and comp_height/height down.
  int64_t w = num * comp_width * int64_t(settings->height), h = den * comp_height * int64_t(settings->width);
  const int64_t g = std::gcd(w, h);
  settings->pixelWidth = w / g;
  settings->pixelHeight = h / g;
}

std::string VideoSettingsProblem(const VideoSettings& settings) {
  const CodecNames names = CodecNamesFor(settings.container);
  if (settings.container == Container::kMp4) {
    if (std::string size = H264SizeProblem(settings.width, settings.height); !size.empty()) return size;
  } else if (settings.container == Container::kGif && (settings.width > 65535 || settings.height > 65535)) {
    return "a GIF is at most 65535 pixels a side, not " + SizeText(settings.width, settings.height);
  }
  if (names.video)
    if (std::string missing = MissingEncoder(names.video, "video"); !missing.empty()) return missing;
  // Whether the file gets sound, and of how many bits, is decided when it
  // is made: every encoder it may take must be there.
  for (const int bits : {16, 24})
    if (const char* audio = SoundEncoderFor(settings.container, bits))
      if (std::string missing = MissingEncoder(audio, "audio"); !missing.empty()) return missing;
  return "";
}

} // namespace svhost
