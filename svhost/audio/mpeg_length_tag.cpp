#include "audio/mpeg_length_tag.h"

#include <cstring>
#include <fstream>
#include <vector>

namespace svhost {
namespace {

// How far past the ID3v2 tag the first frame header is looked for.
constexpr size_t kSyncSearch = 64 * 1024;
// Enough of the first frame to hold any length tag.
constexpr size_t kTagBytes = 256;

bool IsFrameHeader(const unsigned char* p) {
  return p[0] == 0xFF && (p[1] & 0xE0) == 0xE0 && ((p[1] >> 3) & 3) != 1 && ((p[1] >> 1) & 3) != 0 &&
         (p[2] >> 4) != 0xF && ((p[2] >> 2) & 3) != 3;
}

bool Has(const unsigned char* p, const char* word) { return std::memcmp(p, word, 4) == 0; }

} // namespace

size_t Id3v2Size(const unsigned char* head, size_t size) {
  if (size < 10 || head[0] != 'I' || head[1] != 'D' || head[2] != '3') return 0;
  // The body's size: four bytes of seven bits each ("synchsafe").
  size_t body = 0;
  for (int i = 6; i < 10; ++i) {
    if (head[i] & 0x80) return 0;
    body = (body << 7) | head[i];
  }
  const bool footer = (head[5] & 0x10) != 0;
  return 10 + body + (footer ? 10 : 0);
}

namespace {

uint32_t BigEndian32(const unsigned char* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

} // namespace

std::optional<MpegLengthTag> LengthTagOfFrame(const unsigned char* frame, size_t size) {
  if (size < 4 || !IsFrameHeader(frame)) return std::nullopt;
  const int version = (frame[1] >> 3) & 3; // 3: MPEG-1, 2: MPEG-2, 0: MPEG-2.5
  const int layer = (frame[1] >> 1) & 3;   // 1: Layer III
  const bool mono = (frame[3] >> 6) == 3;
  if (layer != 1) return std::nullopt;
  // The tag follows the frame header and the side information: its flags,
  // then the frame count and the byte count when the flags say so.
  const size_t side = version == 3 ? (mono ? 17 : 32) : (mono ? 9 : 17);
  const size_t xing = 4 + side;
  if (size >= xing + 8 && (Has(frame + xing, "Xing") || Has(frame + xing, "Info"))) {
    const unsigned char flags = frame[xing + 7];
    if ((flags & 1) == 0 || size < xing + 12) return std::nullopt;
    MpegLengthTag tag;
    tag.samplesPerFrame = version == 3 ? 1152 : 576;
    tag.frames = BigEndian32(frame + xing + 8);
    if ((flags & 2) != 0 && size >= xing + 16) tag.bytes = BigEndian32(frame + xing + 12);
    return tag;
  }
  // The Fraunhofer tag sits 32 bytes after the header, whatever the mode:
  // version, delay and quality (two bytes each), then bytes and frames.
  const size_t vbri = 4 + 32;
  if (size < vbri + 18 || !Has(frame + vbri, "VBRI")) return std::nullopt;
  MpegLengthTag tag;
  tag.samplesPerFrame = version == 3 ? 1152 : 576;
  tag.bytes = BigEndian32(frame + vbri + 10);
  tag.frames = BigEndian32(frame + vbri + 14);
  return tag;
}

bool FrameHoldsLengthTag(const unsigned char* frame, size_t size) { return LengthTagOfFrame(frame, size).has_value(); }

std::optional<MpegLengthTag> ReadMpegLengthTag(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  unsigned char id3[10] = {};
  if (!in.read(reinterpret_cast<char*>(id3), sizeof id3)) return std::nullopt;
  const size_t skip = Id3v2Size(id3, sizeof id3);
  in.seekg(std::streamoff(skip));
  std::vector<unsigned char> head(kSyncSearch + kTagBytes);
  in.read(reinterpret_cast<char*>(head.data()), std::streamsize(head.size()));
  const size_t got = size_t(in.gcount());
  for (size_t at = 0; at + 4 <= got && at < kSyncSearch; ++at) {
    if (!IsFrameHeader(&head[at])) continue;
    std::optional<MpegLengthTag> tag = LengthTagOfFrame(&head[at], got - at);
    if (tag) tag->streamStart = skip + at;
    return tag;
  }
  return std::nullopt;
}

bool MpegFileDeclaresLength(const std::string& path) { return ReadMpegLengthTag(path).has_value(); }

} // namespace svhost
