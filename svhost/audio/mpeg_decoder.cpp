/*
 * Wraps one libmpg123 handle per file, set up so that every frame comes out as 32-bit floats at
 * the stream's own rate and channel count. Read widens these floats to doubles. The constructor
 * opens the file and learns its format before anything else, and frees the handle itself when that
 * fails. Length, Seek and Read all use the handle, which lives until destruction.
 */
#include "audio/mpeg_decoder.h"

#include <mpg123.h>

#include <algorithm>

#include "audio/audio_error.h"

namespace svhost {

MpegDecoder::MpegDecoder(const std::string& path) : path_(path) {
  int error = MPG123_OK;
  handle_ = mpg123_new(nullptr, &error);
  if (handle_ == nullptr) Fail(std::string("cannot start the MPEG decoder (") + mpg123_plain_strerror(error) + ")");
  // Gapless: the tag's encoder delay and padding are honoured. Samples come
  // as 32-bit floats, in the stream's own rate and channels.
  mpg123_param(handle_, MPG123_ADD_FLAGS, MPG123_GAPLESS | MPG123_QUIET | MPG123_FORCE_FLOAT, 0.0);
  // Clears every accepted output format, then enables each supported rate with float output only.
  mpg123_format_none(handle_);
  const long* rates = nullptr;
  size_t count = 0;
  mpg123_rates(&rates, &count);
  for (size_t i = 0; i < count; ++i) mpg123_format(handle_, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
  long rate = 0;
  int encoding = 0;
  if (mpg123_open(handle_, path.c_str()) != MPG123_OK ||
      mpg123_getformat(handle_, &rate, &channels_, &encoding) != MPG123_OK) {
    // The destructor does not run for a constructor that throws.
    const std::string problem = mpg123_strerror(handle_);
    Release();
    Fail("damaged or too short: no MPEG frame in it can be decoded (" + problem + ")");
  }
  rate_ = int(rate);
}

MpegDecoder::~MpegDecoder() { Release(); }

void MpegDecoder::Release() noexcept {
  if (handle_ == nullptr) return;
  mpg123_close(handle_);
  mpg123_delete(handle_);
  handle_ = nullptr;
}

void MpegDecoder::Fail(const std::string& what) const { throw AudioError("audio file \"" + path_ + "\": " + what); }

int64_t MpegDecoder::Length() const { return std::max<int64_t>(0, mpg123_length(handle_)); }

void MpegDecoder::Seek(int64_t frame) {
  // mpg123_seek returns the offset it reached; any other value counts as failure.
  if (mpg123_seek(handle_, off_t(frame), SEEK_SET) != off_t(frame))
    Fail("cannot seek to frame " + std::to_string(frame) + " (" + mpg123_strerror(handle_) + ")");
}

int64_t MpegDecoder::Read(double* out, int64_t frames) {
  scratch_.resize(size_t(frames * channels_));
  const size_t bytes = scratch_.size() * sizeof(float);
  size_t done = 0;
  // mpg123_read may give fewer bytes than asked, so reading repeats until the buffer is full, the
  // stream ends, or a call gives nothing.
  while (done < bytes) {
    size_t got = 0;
    const int result =
        mpg123_read(handle_, reinterpret_cast<unsigned char*>(scratch_.data()) + done, bytes - done, &got);
    done += got;
    if (result == MPG123_DONE) break;
    if (result == MPG123_NEW_FORMAT) Fail("damaged: its format changes part-way");
    if (result != MPG123_OK) Fail("damaged: decoding failed (" + std::string(mpg123_strerror(handle_)) + ")");
    if (got == 0) break;
  }
  const size_t samples = done / sizeof(float);
  std::copy_n(scratch_.data(), samples, out);
  // Bytes are turned into whole frames: for example, 4096 bytes of stereo floats give 512 frames.
  return int64_t(samples) / channels_;
}

} // namespace svhost
