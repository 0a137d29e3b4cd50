// An opened shared library: closed when its owner goes, or earlier with Close().
#pragma once

#include <string>

namespace svhost {

class PluginLibrary {
 public:
  PluginLibrary() = default;
  ~PluginLibrary() { Close(); }
  PluginLibrary(PluginLibrary&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
  PluginLibrary& operator=(PluginLibrary&& other) noexcept;
  PluginLibrary(const PluginLibrary&) = delete;
  PluginLibrary& operator=(const PluginLibrary&) = delete;

  // Opens `path` with every symbol bound now and kept local. Empty (with the
  // loader's reason in `*why`) when it cannot be opened.
  static PluginLibrary Open(const std::string& path, std::string* why);

  bool IsOpen() const { return handle_ != nullptr; }
  // The address of an exported symbol, or null.
  void* Symbol(const std::string& name) const;
  void Close();

 private:
  void* handle_ = nullptr; // dlopen handle
};

} // namespace svhost
