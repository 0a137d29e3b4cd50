// The layer samples a run records, kept in an unnamed temporary file instead
// of memory: a run may sample thousands of layers at thousands of times, and
// project.json copies them out one at a time, so the run's memory does not
// grow with their number. The file has no name, so nothing is left behind
// however the program ends.
#pragma once

#include <cstdio>
#include <functional>
#include <vector>

#include "model_sample.h"

namespace svhost {

class SampleSpool {
 public:
  SampleSpool();
  ~SampleSpool();
  SampleSpool(const SampleSpool&) = delete;
  SampleSpool& operator=(const SampleSpool&) = delete;

  // Appends a sample. Throws std::runtime_error when the temporary file
  // cannot be made or written.
  void Add(const LayerSample& sample);

  size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }

  // Reads the samples back in the order added, one at a time.
  void ForEach(const std::function<void(const LayerSample&)>& visit) const;

  // Every sample in one list (for tests and small runs).
  std::vector<LayerSample> All() const;

 private:
  std::FILE* file_ = nullptr;
  size_t count_ = 0;
};

} // namespace svhost
