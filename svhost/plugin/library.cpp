#include "library.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>

#include <fstream>

#include "pipl/elf_file.h"
#endif

#include "pipl/pe_file.h"

namespace svhost {

bool IsLibraryOfThisSystem(const std::string& path) {
  std::vector<uint8_t> start;
  try {
    start = ReadLibraryFile(path);
  } catch (const PiplError&) {
    return true; // let opening it report the error
  }
#ifdef _WIN32
  return LooksLikePe(start);
#else
  return !LooksLikePe(start);
#endif
}

#ifdef _WIN32

void* OpenLibrary(const std::string& path, std::string* why) {
  HMODULE module = LoadLibraryA(path.c_str());
  if (!module) *why = "LoadLibraryA failed with error " + std::to_string(GetLastError());
  return reinterpret_cast<void*>(module);
}

void CloseLibrary(void* library) {
  if (library) FreeLibrary(static_cast<HMODULE>(library));
}

void* LibrarySymbol(void* library, const std::string& name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name.c_str()));
}

Pipl ReadModulePipl(void* library, const std::string& path) {
  HMODULE module = static_cast<HMODULE>(library);
  HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(kPiplResourceId), kPiplResourceType);
  if (!found)
    throw PiplError(path + ": has no PiPL (no resource " + kPiplResourceType + " " + std::to_string(kPiplResourceId) +
                    ")");
  HGLOBAL loaded = LoadResource(module, found);
  const DWORD size = SizeofResource(module, found);
  const auto* data = static_cast<const uint8_t*>(loaded ? LockResource(loaded) : nullptr);
  if (!data) throw PiplError(path + ": its PiPL resource cannot be loaded");
  try {
    return DecodePipl(std::vector<uint8_t>(data, data + size));
  } catch (const PiplError& e) {
    throw PiplError(path + ": " + e.what());
  }
}

#else

void* OpenLibrary(const std::string& path, std::string* why) {
  // The loader reports a library of another machine as "No such file or
  // directory": the file's own header says what is wrong.
  uint8_t header[64] = {};
  std::ifstream file(path, std::ios::binary);
  file.read(reinterpret_cast<char*>(header), sizeof header);
  if (const std::string problem = ElfMachineProblem(header, uint64_t(file.gcount())); !problem.empty()) {
    *why = problem;
    return nullptr;
  }
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    const char* error = dlerror();
    *why = error ? error : "unknown error";
  }
  return library;
}

void CloseLibrary(void* library) {
  if (library) dlclose(library);
}

void* LibrarySymbol(void* library, const std::string& name) { return dlsym(library, name.c_str()); }

Pipl ReadModulePipl(void*, const std::string& path) { return ReadPluginPipl(path); }

#endif

} // namespace svhost
