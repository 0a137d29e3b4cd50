/*
 * PluginLibrary owns at most one module handle: a move hands it over and nulls the source, and
 * Close nulls it, so closing twice does nothing more.
 */
#include "plugin_library.h"

#include "library.h"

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
  std::string reason;
  library.handle_ = OpenLibrary(path, &reason);
  // `why` may be null, and it is written only on failure.
  if (!library.handle_ && why) *why = reason;
  return library;
}

void* PluginLibrary::Symbol(const std::string& name) const { return handle_ ? LibrarySymbol(handle_, name) : nullptr; }

void PluginLibrary::Close() {
  CloseLibrary(handle_);
  handle_ = nullptr;
}

} // namespace svhost
