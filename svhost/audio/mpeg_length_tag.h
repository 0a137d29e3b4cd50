// Whether an MPEG audio file declares its own length.
//
// Encoders that know what they wrote put a tag into the stream's first frame,
// in place of audio: "Xing" or "Info" (most encoders; the LAME extension after
// it adds the encoder delay and the padding of the last frame) or "VBRI". A
// stream with such a tag says how many frames it holds, and a decoder that
// honours the tag gives exactly the samples that were encoded. A stream
// without one says nothing: its length is whatever it decodes to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace svhost {

// The byte count of the ID3v2 tag at the start of `head` (header, body and
// footer), or 0 when `head` does not start with one.
size_t Id3v2Size(const unsigned char* head, size_t size);

// Whether the MPEG frame at `frame` (a frame header first, `size` bytes
// available) is a Layer III frame holding a length tag: "Xing" or "Info"
// with its frame count present, or "VBRI".
bool FrameHoldsLengthTag(const unsigned char* frame, size_t size);

// What a length tag says of its stream.
struct MpegLengthTag {
  uint32_t frames = 0;           // the MPEG frames it counts
  std::optional<uint32_t> bytes; // the stream's bytes from the tag's frame on, when it counts them
  size_t streamStart = 0;        // where the tag's frame starts in the file
  int samplesPerFrame = 1152;    // of each channel, in each MPEG frame of the stream
};

// The length tag of the MPEG frame at `frame`, as FrameHoldsLengthTag finds
// it; nothing when the frame holds none.
std::optional<MpegLengthTag> LengthTagOfFrame(const unsigned char* frame, size_t size);

// The length tag of the MPEG file at `path`: the first frame after any ID3v2
// tag (and stray bytes before the first frame header) holds one. Nothing
// when it does not, or when the file cannot be read.
std::optional<MpegLengthTag> ReadMpegLengthTag(const std::string& path);

// Whether the MPEG file at `path` declares its length (it has a length tag).
bool MpegFileDeclaresLength(const std::string& path);

} // namespace svhost
