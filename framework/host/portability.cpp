/*
 * Maps the two loader calls to the Windows calls or to dlopen and dlclose.
 */
#include "portability.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace portable {

void* LoadLibraryA(const char* path) {
#ifdef _WIN32
  return reinterpret_cast<void*>(::LoadLibraryA(path));
#else
  // RTLD_NOW resolves every symbol at load, so an unresolved one yields null here.
  return dlopen(path, RTLD_NOW | RTLD_LOCAL);
#endif
}

bool FreeLibrary(void* module) {
  // A null module returns false without a system call.
  if (!module) return false;
#ifdef _WIN32
  return ::FreeLibrary(static_cast<HMODULE>(module)) != 0;
#else
  return dlclose(module) == 0;
#endif
}

} // namespace portable
