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

bool FrameHoldsLengthTag(const unsigned char* frame, size_t size) {
  if (size < 4 || !IsFrameHeader(frame)) return false;
  const int version = (frame[1] >> 3) & 3; // 3: MPEG-1, 2: MPEG-2, 0: MPEG-2.5
  const int layer = (frame[1] >> 1) & 3;   // 1: Layer III
  const bool mono = (frame[3] >> 6) == 3;
  if (layer != 1) return false;
  // The tag follows the frame header and the side information.
  const size_t side = version == 3 ? (mono ? 17 : 32) : (mono ? 9 : 17);
  const size_t xing = 4 + side;
  if (size >= xing + 8 && (Has(frame + xing, "Xing") || Has(frame + xing, "Info"))) {
    const bool frames_present = (frame[xing + 7] & 1) != 0;
    return frames_present;
  }
  // The Fraunhofer tag sits 32 bytes after the header, whatever the mode.
  const size_t vbri = 4 + 32;
  return size >= vbri + 4 && Has(frame + vbri, "VBRI");
}

bool MpegFileDeclaresLength(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  unsigned char id3[10] = {};
  if (!in.read(reinterpret_cast<char*>(id3), sizeof id3)) return false;
  const size_t skip = Id3v2Size(id3, sizeof id3);
  in.seekg(std::streamoff(skip));
  std::vector<unsigned char> head(kSyncSearch + kTagBytes);
  in.read(reinterpret_cast<char*>(head.data()), std::streamsize(head.size()));
  const size_t got = size_t(in.gcount());
  for (size_t at = 0; at + 4 <= got && at < kSyncSearch; ++at)
    if (IsFrameHeader(&head[at])) return FrameHoldsLengthTag(&head[at], got - at);
  return false;
}

} // namespace svhost
