/*
 * Keeps live plug-in objects in a map keyed by serial number, turning a serial into a handle by
 * multiplying by kSpacing and back by dividing. Find checks that a handle is live and of the
 * expected kind, and otherwise works out what is wrong with it for the warning. Dispose and
 * ReleaseOwned both erase map entries, which frees the owned objects.
 */
#include "host_objects.h"

#include <cstring>

namespace svhost {

namespace {

// Handles are serial numbers spaced like aligned pointers, so that no small
// integer or null is ever a valid handle.
constexpr uintptr_t kSpacing = 16;

uintptr_t SerialOf(const void* handle) {
  const auto bits = reinterpret_cast<uintptr_t>(handle);
  // For example, handle 0x30 gives serial 3, while 0x31 gives 0, a serial no live entry ever has.
  return bits % kSpacing == 0 ? bits / kSpacing : 0;
}

} // namespace

void* HostObjects::Add(std::unique_ptr<Object> object, const char* kind, const void* command) {
  // Pre-increment makes the first serial 1, so serial 0 and a null handle never match an entry.
  const uintptr_t serial = ++issued_;
  live_[serial] = Entry{std::move(object), kind, command};
  return reinterpret_cast<void*>(serial * kSpacing);
}

HostObjects::Object* HostObjects::Find(const void* handle, const char* kind, const char* fn) {
  const uintptr_t serial = SerialOf(handle);
  auto it = live_.find(serial);
  // strcmp compares the kind text, so equal strings at different addresses still match.
  if (it != live_.end() && std::strcmp(it->second.kind, kind) == 0) return it->second.object.get();
  const std::string k = kind;
  std::string problem;
  if (!handle)
    problem = "null " + k + " handle";
  else if (it != live_.end())
    problem = std::string(it->second.kind) + " handle passed as " + k + " handle";
  else if (serial != 0 && serial <= issued_)
    problem = k + " handle used after it was disposed of";
  else
    problem = "unknown " + k + " handle (never given out by the host)";
  warn_(std::string(fn) + ": " + problem);
  return nullptr;
}

const char* HostObjects::KindOf(const void* handle) const {
  auto it = live_.find(SerialOf(handle));
  return it == live_.end() ? nullptr : it->second.kind;
}

bool HostObjects::Dispose(const void* handle, const char* kind, const char* fn) {
  if (!Find(handle, kind, fn)) return false;
  live_.erase(SerialOf(handle));
  return true;
}

void HostObjects::ReleaseOwned(const void* command, const std::string& where) {
  for (auto it = live_.begin(); it != live_.end();) {
    if (it->second.command == command) {
      warn_(std::string(it->second.kind) + " handle never disposed of: left at the end of " + where);
      // erase returns the next iterator, so the sweep can go on while it removes entries.
      it = live_.erase(it);
    } else {
      ++it;
    }
  }
}

} // namespace svhost
