// Hands drawn frames from the thread that draws them to a thread of its own
// that encodes them, through a queue of a few frames: drawing frame N + 1
// and encoding frame N then run on both cores, and memory stays the queue's
// whatever the length. Only the encoder's code runs on the second thread
// (never a plug-in's: those stay on the drawing thread).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "preview/preview_draw.h"

namespace svhost {

class FrameSink;

// One piece of work: a picture, a block of its sound (interleaved 24-bit
// stereo in int32_t), or both.
struct EncodeWork {
  std::optional<CompPicture> picture;
  std::vector<int32_t> sound;
};

class EncodeQueue {
 public:
  // Starts the encoding thread over `sink`, at most `depth` pieces
  // waiting.
  EncodeQueue(FrameSink& sink, size_t depth);
  // Stops the thread, dropping what waits (a render given up).
  ~EncodeQueue();
  EncodeQueue(const EncodeQueue&) = delete;
  EncodeQueue& operator=(const EncodeQueue&) = delete;

  // Queues a piece, waiting while the queue is full. Rethrows the encoding
  // thread's failure, if it had one.
  void Push(EncodeWork work);

  // Waits until every piece is encoded and ends the thread; rethrows its
  // failure. The sink is then the caller's again (to finish the file).
  void Drain();

  // Pieces of sound handed over at most at a time, in frames: a frame of a
  // very slow composition (a picture per hour) is queued in blocks of this.
  static constexpr int64_t kSoundBlockFrames = int64_t(1) << 14;

  // A vector of the sound's size from the pieces given back, so that the
  // blocks are reused rather than made for every frame.
  std::vector<int32_t> SoundBuffer(size_t samples);

 private:
  void Run() noexcept;
  void Stop(bool drop);

  FrameSink& sink_;
  const size_t depth_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<EncodeWork> waiting_;
  std::vector<std::vector<int32_t>> spare_; // sound blocks given back
  bool closing_ = false;
  std::exception_ptr failure_;
  std::thread thread_;
};

} // namespace svhost
