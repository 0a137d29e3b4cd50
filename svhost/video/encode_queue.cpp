/*
 * A bounded producer–consumer queue. Push blocks the drawing thread while `depth` pieces wait, and
 * Run, on the thread the constructor starts, takes pieces in order and hands each one's picture,
 * then its sound, to the sink. Every change is signalled on one condition variable, which wakes
 * both sides. A sink's exception stops the thread and empties the queue, and the next Push or
 * Drain rethrows it. Sound vectors come back through `spare_` for SoundBuffer to reuse.
 */
#include "encode_queue.h"

#include "frame_sink.h"

namespace svhost {

EncodeQueue::EncodeQueue(FrameSink& sink, size_t depth) : sink_(sink), depth_(depth) {
  thread_ = std::thread([this] { Run(); });
}

EncodeQueue::~EncodeQueue() { Stop(true); }

void EncodeQueue::Stop(bool drop) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    closing_ = true;
    if (drop) waiting_.clear();
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void EncodeQueue::Push(EncodeWork work) {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return waiting_.size() < depth_ || failure_; });
  if (failure_) std::rethrow_exception(failure_);
  waiting_.push_back(std::move(work));
  lock.unlock();
  changed_.notify_all();
}

void EncodeQueue::Drain() {
  Stop(false);
  if (failure_) std::rethrow_exception(failure_);
}

std::vector<int32_t> EncodeQueue::SoundBuffer(size_t samples) {
  std::vector<int32_t> buffer;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!spare_.empty()) {
      buffer = std::move(spare_.back());
      spare_.pop_back();
    }
  }
  buffer.resize(samples);
  return buffer;
}

void EncodeQueue::Run() noexcept {
  for (;;) {
    EncodeWork work;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, [this] { return !waiting_.empty() || closing_; });
      // Closing ends the loop only once the queue is empty, so Drain's Stop(false) still encodes
      // every piece already pushed, while the destructor's drop leaves none.
      if (waiting_.empty()) return; // closing, and nothing left
      work = std::move(waiting_.front());
      waiting_.pop_front();
    }
    changed_.notify_all();
    try {
      if (work.picture)
        sink_.AddPicture(work.picture->data(), work.picture->stride(), work.picture->width(), work.picture->height());
      if (!work.sound.empty()) sink_.AddSound(work.sound.data(), int64_t(work.sound.size() / 2));
    } catch (...) {
      std::lock_guard<std::mutex> lock(mutex_);
      failure_ = std::current_exception();
      waiting_.clear();
      changed_.notify_all();
      return;
    }
    work.picture.reset(); // the picture goes here, off the drawing thread
    std::lock_guard<std::mutex> lock(mutex_);
    if (spare_.size() < depth_ + 1) spare_.push_back(std::move(work.sound));
  }
}

} // namespace svhost
