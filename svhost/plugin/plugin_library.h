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

  // Opens `path` with the system's loader (library.h). Empty (with the
  // loader's reason in `*why`) when it cannot be opened.
  static PluginLibrary Open(const std::string& path, std::string* why);

  bool IsOpen() const { return handle_ != nullptr; }
  // The address of an exported symbol, or null.
  void* Symbol(const std::string& name) const;
  // The system's module handle (for its resource calls on Windows).
  void* Handle() const { return handle_; }
  void Close();

 private:
  void* handle_ = nullptr; // the loaded module (dlopen or LoadLibraryA)
};

} // namespace svhost
