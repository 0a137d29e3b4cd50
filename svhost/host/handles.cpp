/*
 * Keeps each plug-in memory block in its own heap record whose data field is what the handle
 * points at, so a handle stays the same while its block is resized and while the table rehashes.
 * Every operation looks the handle up first and warns through the host's callback when it is not
 * live. Lock counts are compared by CheckUnlocked with a snapshot taken at a command's start, and
 * ReleaseOwned frees what an owner left behind.
 */
#include "handles.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace svhost {

namespace {
std::string Describe(PF_Handle h) {
  char text[32];
  std::snprintf(text, sizeof text, "%p", static_cast<void*>(h));
  return text;
}
} // namespace

HandleTable::~HandleTable() {
  for (auto& entry : blocks_) std::free(entry.second->data);
}

// A request for 0 bytes still allocates one byte, so a live handle never points at null, while
// Size reports 0. If allocation fails, nothing is recorded and null is returned.
PF_Handle HandleTable::New(size_t size, int owner) {
  auto block = std::make_unique<Block>();
  block->data = std::calloc(1, size ? size : 1);
  if (!block->data) return nullptr;
  block->size = size;
  block->owner = owner;
  PF_Handle h = &block->data;
  blocks_[h] = std::move(block);
  return h;
}

HandleTable::Block* HandleTable::Find(PF_Handle h, const char* what) {
  auto it = blocks_.find(h);
  if (it != blocks_.end()) return it->second.get();
  warn_(std::string(what) + " of handle " + Describe(h) + ", which is not live");
  return nullptr;
}

void* HandleTable::Lock(PF_Handle h) {
  Block* b = Find(h, "lock");
  if (!b) return nullptr;
  ++b->locks;
  return b->data;
}

void HandleTable::Unlock(PF_Handle h) {
  Block* b = Find(h, "unlock");
  if (!b) return;
  // An unlock with no lock outstanding is warned about and leaves the count at 0 rather than
  // letting it go negative.
  if (b->locks == 0) {
    warn_("unlock of handle " + Describe(h) + ", which is not locked");
    return;
  }
  --b->locks;
}

void HandleTable::Dispose(PF_Handle h) {
  Block* b = Find(h, "dispose");
  if (!b) return;
  // A locked handle is warned about but freed all the same.
  if (b->locks) warn_("handle " + Describe(h) + " disposed while locked");
  std::free(b->data);
  blocks_.erase(h);
}

size_t HandleTable::Size(PF_Handle h) const {
  auto it = blocks_.find(h);
  return it == blocks_.end() ? 0 : it->second->size;
}

int HandleTable::LockCount(PF_Handle h) const {
  auto it = blocks_.find(h);
  return it == blocks_.end() ? 0 : it->second->locks;
}

PF_Err HandleTable::Resize(PF_Handle* h, size_t size) {
  Block* b = h ? Find(*h, "resize") : nullptr;
  if (!b) return PF_Err_BAD_CALLBACK_PARAM;
  if (b->locks) {
    warn_("resize of handle " + Describe(*h) + " while locked");
    return PF_Err_BAD_CALLBACK_PARAM;
  }
  void* grown = std::realloc(b->data, size ? size : 1);
  if (!grown) return PF_Err_OUT_OF_MEMORY;
  // Only the grown tail is zeroed, matching the zeroed memory New hands out. For example, growing
  // from 16 to 24 bytes clears bytes 16 to 23.
  if (size > b->size) std::memset(static_cast<char*>(grown) + b->size, 0, size - b->size);
  b->data = grown;
  b->size = size;
  return PF_Err_NONE;
}

PF_Handle HandleTable::Clone(PF_Handle h, int owner) {
  auto it = blocks_.find(h);
  if (it == blocks_.end()) return nullptr;
  PF_Handle copy = New(it->second->size, owner);
  if (copy && it->second->size) std::memcpy(*copy, it->second->data, it->second->size);
  return copy;
}

std::map<PF_Handle, int> HandleTable::LockCounts() const {
  std::map<PF_Handle, int> counts;
  for (const auto& entry : blocks_)
    if (entry.second->locks) counts[entry.first] = entry.second->locks;
  return counts;
}

void HandleTable::CheckUnlocked(const std::string& where, const std::map<PF_Handle, int>& before) {
  for (auto& entry : blocks_) {
    auto it = before.find(entry.first);
    const int allowed = it == before.end() ? 0 : it->second;
    // Handles created during the command are absent from the snapshot and so are allowed no locks.
    // A handle locked twice at the start and three times now is warned about and set back to 2.
    if (entry.second->locks > allowed) {
      warn_("handle " + Describe(entry.first) + " still locked at the end of " + where);
      entry.second->locks = allowed;
    }
  }
}

void HandleTable::ReleaseOwned(int owner, const std::string& where, PF_Handle keep) {
  for (auto it = blocks_.begin(); it != blocks_.end();) {
    if (it->second->owner == owner && it->first != keep) {
      warn_("handle " + Describe(it->first) + " (" + std::to_string(it->second->size) +
            " bytes) never disposed: leaked at " + where);
      std::free(it->second->data);
      it = blocks_.erase(it);
    } else {
      ++it;
    }
  }
}

} // namespace svhost
