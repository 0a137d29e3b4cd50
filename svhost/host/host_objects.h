// Objects the host makes for a plug-in and hands out as opaque handles (an
// effect reference, a stream reference, an add-keyframes batch), which the
// plug-in must dispose of.
//
// A handle is a token that is never reused, so a handle used after its
// disposal is always recognised as such. Each object is counted against the
// command that made it: what is still live when that command ends was never
// disposed, and is reported and freed.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <map>

namespace svhost {

class HostObjects {
 public:
  struct Object {
    virtual ~Object() = default;
  };
  using Warn = std::function<void(const std::string&)>;

  explicit HostObjects(Warn warn) : warn_(std::move(warn)) {}

  // Registers `object` as a live `kind` ("effect", "stream", ...) made during
  // `command` (null outside any command) and returns its handle.
  void* Add(std::unique_ptr<Object> object, const char* kind, const void* command);

  // The live object of `kind` behind `handle`, or null after a warning that
  // names `fn` and says what is wrong with the handle.
  template <typename T>
  T* Get(const void* handle, const char* kind, const char* fn) {
    return static_cast<T*>(Find(handle, kind, fn));
  }

  // Frees the object; false (after a warning) when `handle` is not a live `kind`.
  bool Dispose(const void* handle, const char* kind, const char* fn);

  // Warns about and frees every object of `command` still live; `where`
  // names the command.
  void ReleaseOwned(const void* command, const std::string& where);

  size_t LiveCount() const { return live_.size(); }

  // The kind of the live object behind `handle`, or null (no warning).
  const char* KindOf(const void* handle) const;

 private:
  struct Entry {
    std::unique_ptr<Object> object;
    const char* kind;
    const void* command;
  };
  Object* Find(const void* handle, const char* kind, const char* fn);

  Warn warn_;
  std::map<uintptr_t, Entry> live_; // by serial: leaks are reported in order
  uintptr_t issued_ = 0;            // handles 1..issued_ have been given out
};

} // namespace svhost
