#include "library.h"

#include <filesystem>

#ifndef _WIN32
#include <dlfcn.h>

#include <fstream>
#endif
#if defined(_WIN32) || defined(SV_WINELIB)
#define NOMINMAX // windows.h must not define min and max over the C++ library's
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif
#ifndef _WIN32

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
  return LooksLikePe(start) == kLoadsWindowsLibraries;
}

std::string ForeignLibraryProblem(const std::string& path) {
  std::vector<uint8_t> start;
  try {
    start = ReadLibraryFile(path);
  } catch (const PiplError&) {
    return ""; // opening it reports the error
  }
  const bool pe = LooksLikePe(start);
  const bool elf = start.size() >= 4 && start[0] == 0x7f && start[1] == 'E' && start[2] == 'L' && start[3] == 'F';
  if (kLoadsWindowsLibraries && elf)
    return "a Linux plug-in: svhost-wine runs Windows plug-ins (.aex); svhost runs this one";
  if (!kLoadsWindowsLibraries && pe)
    return "a Windows plug-in: svhost runs Linux plug-ins (.so); svhost-wine runs this one (make windows builds it)";
  return "";
}

#if defined(_WIN32) || defined(SV_WINELIB)

void* OpenLibrary(const std::string& path, std::string* why) {
#ifdef SV_WINELIB
  // Wine's loader takes an absolute Linux path as it is; a relative one it
  // would look for along the Windows search path.
  std::error_code ignored;
  const std::string absolute = std::filesystem::absolute(path, ignored).string();
  HMODULE module = LoadLibraryA(absolute.c_str());
#else
  HMODULE module = LoadLibraryA(path.c_str());
#endif
  if (!module) *why = "LoadLibraryA failed with error " + std::to_string(GetLastError());
  return reinterpret_cast<void*>(module);
}

void CloseLibrary(void* library) {
  if (library) FreeLibrary(static_cast<HMODULE>(library));
}

void* LibrarySymbol(void* library, const std::string& name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name.c_str()));
}

#ifdef SV_WINELIB
// A Winelib host reads the PiPL from the file, as on Linux: the same reader
// that the Linux svhost uses for a .aex.
Pipl ReadModulePipl(void*, const std::string& path) { return ReadPluginPipl(path); }
#else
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
#endif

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
