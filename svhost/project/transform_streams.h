// Streams (a value, keyframes, an expression) and a layer's transform
// streams.
//
// A layer has eight transform streams, and most layers never change most of
// them: a plain layer keeps the defaults its composition and source give it.
// So a layer's streams start as shared, read-only defaults (one object for
// every layer with the same default), and a layer gets a stream of its own
// the first time it is reached through a non-const access (find, at, [],
// iteration), which may change it. A project of many plain layers then costs
// a few pointers a layer, not eight streams. A stream of the layer's own is
// never shared and never replaced: a pointer to it stays valid as long as the
// layer's streams are not assigned anew.
//
// The interface is the part of std::map's that layers use, in the map's
// order (names sorted).
#pragma once

#include <array>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "pf_effect.h"

namespace svhost {

struct Keyframe {
  A_Time time;
  std::vector<double> value;
};

// A property that can be animated: a value, keyframes, an expression.
struct Stream {
  std::vector<double> value;
  std::vector<Keyframe> keyframes; // in time order
  std::optional<std::string> expression;
  std::optional<std::string> expressionError; // why the expression was disabled (host bytes)

  // The value at a moment of the stream's layer time, in seconds: the
  // keyframed value when there are keyframes (expressions are not evaluated).
  std::vector<double> ValueAt(double seconds) const;
};

class TransformStreams {
 public:
  using Entry = std::pair<const std::string, Stream>;
  static constexpr size_t kCount = 8;

  template <typename Owner, typename Value>
  class Iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = Entry;
    using difference_type = std::ptrdiff_t;
    using pointer = Value*;
    using reference = Value&;
    Iterator(Owner* owner, size_t at) : owner_(owner), at_(at) {}
    reference operator*() const { return *owner_->entries_[at_]; }
    pointer operator->() const { return owner_->entries_[at_].get(); }
    Iterator& operator++() {
      ++at_;
      return *this;
    }
    bool operator==(const Iterator& other) const { return at_ == other.at_; }
    bool operator!=(const Iterator& other) const { return at_ != other.at_; }

   private:
    Owner* owner_;
    size_t at_;
  };
  using iterator = Iterator<TransformStreams, Entry>;
  using const_iterator = Iterator<const TransformStreams, const Entry>;

  // Every stream at its default: the value of each name (in sorted order,
  // as Names() lists them). Equal values share one stream.
  explicit TransformStreams(const std::array<std::vector<double>, kCount>& defaults);
  TransformStreams();
  // A copy shares the defaults and copies the streams of the original's own.
  TransformStreams(const TransformStreams& other);
  TransformStreams& operator=(const TransformStreams& other);
  TransformStreams(TransformStreams&&) noexcept = default;
  TransformStreams& operator=(TransformStreams&&) noexcept = default;

  // The names, sorted.
  static const std::array<const char*, kCount>& Names();

  const_iterator find(const std::string& name) const { return {this, IndexOf(name)}; }
  iterator find(const std::string& name);
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, kCount}; }
  iterator begin();
  iterator end() { return {this, kCount}; }
  size_t count(const std::string& name) const { return IndexOf(name) < kCount ? 1 : 0; }
  size_t size() const { return kCount; }
  // Throw std::out_of_range for a name that is not a transform stream.
  const Stream& at(const std::string& name) const;
  Stream& at(const std::string& name);
  Stream& operator[](const std::string& name) { return at(name); }

  // How many of the streams are the layer's own (for measurements).
  size_t OwnCount() const;

 private:
  static size_t IndexOf(const std::string& name);
  void Own(size_t index);

  std::array<std::shared_ptr<Entry>, kCount> entries_;
  uint8_t own_ = 0; // bit i: entries_[i] is the layer's own
};

} // namespace svhost
