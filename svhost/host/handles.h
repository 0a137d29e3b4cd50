// The host's memory handles: relocatable blocks the plug-ins allocate, lock,
// unlock and dispose. The table catches misuse: a handle that is not live,
// unbalanced locks, handles left locked at the end of a command and handles
// never disposed.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>

#include "pf_effect.h"

namespace svhost {

class HandleTable {
 public:
  using Warn = std::function<void(const std::string&)>;
  explicit HandleTable(Warn warn) : warn_(std::move(warn)) {}
  ~HandleTable();

  // `owner` names who the handle is counted against (an instance, a plug-in).
  PF_Handle New(size_t size, int owner);
  void* Lock(PF_Handle h);
  void Unlock(PF_Handle h);
  void Dispose(PF_Handle h);
  bool IsLive(PF_Handle h) const { return blocks_.count(h) != 0; }
  size_t Size(PF_Handle h) const;
  PF_Err Resize(PF_Handle* h, size_t size);
  int LockCount(PF_Handle h) const;
  size_t LiveCount() const { return blocks_.size(); }

  // A new handle of `owner` holding a copy of `h`'s bytes (locks untouched);
  // null when `h` is not live.
  PF_Handle Clone(PF_Handle h, int owner);

  // The lock count of every locked handle.
  std::map<PF_Handle, int> LockCounts() const;
  // Warns about every handle locked more often than `before` says and sets
  // its count back; `where` names the command.
  void CheckUnlocked(const std::string& where, const std::map<PF_Handle, int>& before = {});
  // Warns about and frees every live handle of `owner`, except `keep`.
  void ReleaseOwned(int owner, const std::string& where, PF_Handle keep = nullptr);

 private:
  struct Block {
    void* data = nullptr; // the handle points here
    size_t size = 0;
    int locks = 0;
    int owner = 0;
  };
  Block* Find(PF_Handle h, const char* what);
  Warn warn_;
  std::unordered_map<PF_Handle, std::unique_ptr<Block>> blocks_;
};

} // namespace svhost
