// Whether an MPEG stream's first frame declares its length.
#include <gtest/gtest.h>

#include <string>

#include "audio/mpeg_length_tag.h"

namespace svhost {
namespace {

// A frame of 256 bytes: `header`, zeros, and `word` at `at` followed by four
// flag bytes whose lowest is `flags`.
std::string Frame(const std::string& header, const std::string& word, size_t at, unsigned char flags) {
  std::string frame = header + std::string(252, '\0');
  if (!word.empty()) {
    frame.replace(at, 4, word);
    frame[at + 7] = char(flags);
  }
  return frame;
}

bool Declares(const std::string& frame) {
  return FrameHoldsLengthTag(reinterpret_cast<const unsigned char*>(frame.data()), frame.size());
}

TEST(MpegLengthTagTest, FindsTheTagWhereTheFrameKindPutsIt) {
  // FF FB: MPEG-1 Layer III; FF F3: MPEG-2 Layer III; FF E3: MPEG-2.5 Layer
  // III; FF FD: MPEG-1 Layer II. The fourth byte's top bits: 00 stereo, 11
  // mono. 0x90: 128 kbit/s at 44.1 kHz (MPEG-1), 0x80 at 22.05 kHz.
  const auto header = [](const char* bytes) { return std::string(bytes, 4); };
  const std::string mpeg1_stereo = header("\xFF\xFB\x90\x00"), mpeg1_mono = header("\xFF\xFB\x90\xC0");
  const std::string mpeg2_stereo = header("\xFF\xF3\x80\x00"), mpeg2_mono = header("\xFF\xF3\x80\xC0");
  const std::string mpeg25_stereo = header("\xFF\xE3\x80\x00"), layer2 = header("\xFF\xFD\x90\x00");
  const struct {
    const char* name;
    std::string frame;
    bool declares;
  } cases[] = {
      {"MPEG-1 stereo Xing", Frame(mpeg1_stereo, "Xing", 36, 0x0F), true},
      {"MPEG-1 stereo Info (constant rate)", Frame(mpeg1_stereo, "Info", 36, 0x01), true},
      {"MPEG-1 mono Xing", Frame(mpeg1_mono, "Xing", 21, 0x0F), true},
      {"MPEG-2 stereo Xing", Frame(mpeg2_stereo, "Xing", 21, 0x0F), true},
      {"MPEG-2 mono Xing", Frame(mpeg2_mono, "Xing", 13, 0x0F), true},
      {"MPEG-2.5 stereo Info", Frame(mpeg25_stereo, "Info", 21, 0x03), true},
      {"VBRI", Frame(mpeg1_stereo, "VBRI", 36, 0x00), true},
      {"Xing without its frame count", Frame(mpeg1_stereo, "Xing", 36, 0x0E), false},
      {"Xing at the mono offset of a stereo frame", Frame(mpeg1_stereo, "Xing", 21, 0x0F), false},
      {"no tag", Frame(mpeg1_stereo, "", 0, 0), false},
      {"Layer II", Frame(layer2, "Xing", 36, 0x0F), false},
      {"not a frame header", Frame("ID3\x04", "Xing", 36, 0x0F), false},
      {"cut before the flags", Frame(mpeg1_stereo, "Xing", 36, 0x0F).substr(0, 42), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Declares(c.frame), c.declares);
  }
}

TEST(MpegLengthTagTest, MeasuresTheId3v2TagToSkip) {
  const struct {
    const char* name;
    std::string head;
    size_t size;
  } cases[] = {
      {"no tag", std::string("\xFF\xFB\x90\x00\0\0\0\0\0\0", 10), 0},
      {"257 bytes of body", std::string("ID3\x04\x00\x00\x00\x00\x02\x01", 10), 10 + 257},
      {"with a footer", std::string("ID3\x04\x00\x10\x00\x00\x00\x05", 10), 10 + 5 + 10},
      {"largest body", std::string("ID3\x03\x00\x00\x7F\x7F\x7F\x7F", 10), 10 + (1u << 28) - 1},
      {"a size byte with its top bit set", std::string("ID3\x03\x00\x00\x00\x80\x00\x00", 10), 0},
      {"too short", std::string("ID3\x03\x00", 5), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Id3v2Size(reinterpret_cast<const unsigned char*>(c.head.data()), c.head.size()), c.size);
  }
}

} // namespace
} // namespace svhost
