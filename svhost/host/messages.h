// What the project run reports to its user: plug-in error messages and host
// warnings, in the order they happened.
#pragma once

#include <string>
#include <vector>

namespace svhost {

class Messages {
 public:
  // A host warning.
  void Add(const std::string& text) { Append(text, false); }
  // A message the plug-in asked the host to show (PF_OutFlag_DISPLAY_ERROR_MESSAGE).
  void AddFromPlugin(const std::string& text) { Append(text, true); }
  const std::vector<std::string>& List() const { return list_; }
  // The host's warnings from the `from`-th message on, without the plug-in's own.
  std::vector<std::string> WarningsSince(size_t from) const {
    std::vector<std::string> warnings;
    for (size_t i = from; i < list_.size(); ++i)
      if (!fromPlugin_[i]) warnings.push_back(list_[i]);
    return warnings;
  }
  void Clear() {
    list_.clear();
    fromPlugin_.clear();
  }

 private:
  void Append(const std::string& text, bool from_plugin) {
    list_.push_back(text);
    fromPlugin_.push_back(from_plugin);
  }
  std::vector<std::string> list_;
  std::vector<bool> fromPlugin_;
};

} // namespace svhost
