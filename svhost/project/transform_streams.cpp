/*
 * Gives each layer eight transform streams that start as pointers into a process-wide table of
 * shared default entries. A stream is copied into the layer's own entry on its first mutable
 * access. The own_ bitmask records which indices have been copied, so copies deep-copy only those
 * streams and keep sharing the rest.
 */
#include "transform_streams.h"

#include <cstring>
#include <map>
#include <mutex>
#include <stdexcept>

namespace svhost {

namespace {

// The shared default streams, one for each name and value, kept for the
// program's life: there are as many as distinct defaults (sizes of sources
// and compositions), not layers.
std::shared_ptr<TransformStreams::Entry> SharedDefault(size_t index, const std::vector<double>& value) {
  // The lock serialises lookups and insertions into the one static map.
  static std::mutex mutex;
  static std::map<std::pair<size_t, std::vector<double>>, std::shared_ptr<TransformStreams::Entry>> shared;
  const std::lock_guard<std::mutex> lock(mutex);
  // Keying on the index as well as the value keeps, say, two streams with the same default in
  // separate entries, since each entry carries its own name.
  auto& entry = shared[{index, value}];
  if (!entry) {
    Stream stream;
    stream.value = value;
    entry = std::make_shared<TransformStreams::Entry>(TransformStreams::Names()[index], std::move(stream));
  }
  return entry;
}

} // namespace

const std::array<const char*, TransformStreams::kCount>& TransformStreams::Names() {
  static const std::array<const char*, kCount> names = {"anchorPoint", "opacity",   "orientation", "position",
                                                        "rotationX",   "rotationY", "rotationZ",   "scale"};
  return names;
}

TransformStreams::TransformStreams(const std::array<std::vector<double>, kCount>& defaults) {
  for (size_t i = 0; i < kCount; ++i) entries_[i] = SharedDefault(i, defaults[i]);
}

TransformStreams::TransformStreams() : TransformStreams(std::array<std::vector<double>, kCount>{}) {}

TransformStreams::TransformStreams(const TransformStreams& other) : own_(other.own_) {
  for (size_t i = 0; i < kCount; ++i)
    entries_[i] = (own_ >> i & 1) != 0 ? std::make_shared<Entry>(*other.entries_[i]) : other.entries_[i];
}

TransformStreams& TransformStreams::operator=(const TransformStreams& other) {
  // Builds a full copy first and then move-assigns it, so the copy constructor's sharing rules
  // apply here too.
  if (this != &other) *this = TransformStreams(other);
  return *this;
}

size_t TransformStreams::IndexOf(const std::string& name) {
  const auto& names = Names();
  for (size_t i = 0; i < kCount; ++i)
    if (name == names[i]) return i;
  // Returning kCount for an unknown name makes find yield end(), because iterators compare only
  // their index.
  return kCount;
}

void TransformStreams::Own(size_t index) {
  if ((own_ >> index & 1) != 0) return;
  entries_[index] = std::make_shared<Entry>(*entries_[index]);
  // For example, finding "position" (index 3) on a fresh layer sets own_ to 0b00001000, and later
  // calls return at once.
  own_ = uint8_t(own_ | 1u << index);
}

TransformStreams::iterator TransformStreams::find(const std::string& name) {
  const size_t index = IndexOf(name);
  if (index < kCount) Own(index);
  return {this, index};
}

TransformStreams::iterator TransformStreams::begin() {
  // Mutable iteration can change any stream, so all eight are made the layer's own before it
  // starts.
  for (size_t i = 0; i < kCount; ++i) Own(i);
  return {this, 0};
}

const Stream& TransformStreams::at(const std::string& name) const {
  const size_t index = IndexOf(name);
  if (index == kCount) throw std::out_of_range("no transform stream \"" + name + "\"");
  return entries_[index]->second;
}

Stream& TransformStreams::at(const std::string& name) {
  const size_t index = IndexOf(name);
  if (index == kCount) throw std::out_of_range("no transform stream \"" + name + "\"");
  Own(index);
  return entries_[index]->second;
}

size_t TransformStreams::OwnCount() const {
  size_t n = 0;
  for (size_t i = 0; i < kCount; ++i) n += own_ >> i & 1;
  return n;
}

} // namespace svhost
