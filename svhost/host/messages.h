// What the project run reports to its user: plug-in error messages and host
// warnings, in the order they happened.
#pragma once

#include <string>
#include <vector>

namespace svhost {

class Messages {
 public:
  void Add(const std::string& text) { list_.push_back(text); }
  const std::vector<std::string>& List() const { return list_; }
  void Clear() { list_.clear(); }

 private:
  std::vector<std::string> list_;
};

} // namespace svhost
