#include "plugin_library.h"

#include <dlfcn.h>

namespace svhost {

PluginLibrary& PluginLibrary::operator=(PluginLibrary&& other) noexcept {
  if (this != &other) {
    Close();
    handle_ = other.handle_;
    other.handle_ = nullptr;
  }
  return *this;
}

PluginLibrary PluginLibrary::Open(const std::string& path, std::string* why) {
  PluginLibrary library;
  library.handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library.handle_ && why) {
    const char* text = dlerror();
    *why = text ? text : "unknown error";
  }
  return library;
}

void* PluginLibrary::Symbol(const std::string& name) const { return handle_ ? dlsym(handle_, name.c_str()) : nullptr; }

void PluginLibrary::Close() {
  if (handle_) dlclose(handle_);
  handle_ = nullptr;
}

} // namespace svhost
