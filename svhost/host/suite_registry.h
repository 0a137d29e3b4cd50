// The suites the host offers, by name and version, and the basic suite
// through which plug-ins acquire and release them.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "sp_basic.h"

namespace svhost {

class SuiteRegistry {
 public:
  void Add(const std::string& name, int32_t version, const void* table) { tables_[{name, version}] = table; }
  const void* Find(const std::string& name, int32_t version) const {
    auto it = tables_.find({name, version});
    return it == tables_.end() ? nullptr : it->second;
  }
  // Withdraws a suite, as an older host would lack it.
  void Remove(const std::string& name, int32_t version) { tables_.erase({name, version}); }

 private:
  std::map<std::pair<std::string, int32_t>, const void*> tables_;
};

// The basic suite handed to plug-ins in in_data->pica_basicP. It serves the
// current host's registry and counts each command's acquisitions.
SPBasicSuite* BasicSuite();

} // namespace svhost
