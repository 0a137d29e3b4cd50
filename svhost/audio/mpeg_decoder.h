// MPEG audio (MP3 and its Layer I and II relatives) decoded with libmpg123,
// gapless: the encoder delay and the padding that a stream's length tag
// declares are cut away, so a tagged file gives exactly the samples that were
// encoded, at the moments they were encoded. A stream without a tag is
// decoded whole, as long as its frames go, however long its size and first
// bit rate would make it seem.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct mpg123_handle_struct;

namespace svhost {

class MpegDecoder {
 public:
  // Opens `path` and reads its first frame; throws AudioError naming the file.
  explicit MpegDecoder(const std::string& path);
  ~MpegDecoder();
  MpegDecoder(const MpegDecoder&) = delete;
  MpegDecoder& operator=(const MpegDecoder&) = delete;

  int Rate() const { return rate_; }
  int Channels() const { return channels_; }
  // The length the stream's tag declares, else the decoder's estimate from
  // the file's size and first frame (which need not be its length at all).
  int64_t Length() const;

  void Seek(int64_t frame);
  // Decodes up to `frames` frames into `out` (Channels() doubles a frame,
  // full scale 1.0); fewer only at the end of the stream. Throws AudioError
  // when the stream turns out damaged.
  int64_t Read(double* out, int64_t frames);

 private:
  [[noreturn]] void Fail(const std::string& what) const;
  void Release() noexcept; // closes and frees the decoder, once

  std::string path_;
  mpg123_handle_struct* handle_ = nullptr;
  int rate_ = 0, channels_ = 0;
  std::vector<float> scratch_;
};

} // namespace svhost
