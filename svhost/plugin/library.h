// The system's dynamic loader, as the host uses it to open a plug-in: dlopen
// and the ".pipl" section read from the file on Linux; LoadLibraryA,
// GetProcAddress and the PiPL resource through FindResource/LoadResource on
// Windows, as the compositing host does there.
#pragma once

#include <string>

#include "pipl/pipl.h"

namespace svhost {

// Whether this host loads Windows (PE) libraries such as a .aex: on Windows,
// and as svhost-wine, the Winelib build that runs them on Linux.
constexpr bool kLoadsWindowsLibraries =
#if defined(_WIN32) || defined(SV_WINELIB)
    true;
#else
    false;
#endif

// Whether this host's loader can open the library (an ELF shared library for
// svhost on Linux, a PE library such as a .aex on Windows and for svhost-wine).
bool IsLibraryOfThisSystem(const std::string& path);

// Why this host does not load the library, when it is a plug-in of the other
// system (a .aex given to svhost, a .so given to svhost-wine), naming the
// program that does; "" otherwise (also when the file cannot be read: opening
// it says why).
std::string ForeignLibraryProblem(const std::string& path);

// Opens the library; null with the reason in *why when it cannot.
void* OpenLibrary(const std::string& path, std::string* why);
void CloseLibrary(void* library);
void* LibrarySymbol(void* library, const std::string& name);

// Whether the PiPL is read from the loaded module (Windows) rather than from
// the file before loading (Linux).
constexpr bool kPiplFromLoadedModule =
#ifdef _WIN32
    true;
#else
    false;
#endif

// The PiPL of a loaded module, through the system's resource calls. Throws
// PiplError naming the path when there is none or it cannot be decoded.
Pipl ReadModulePipl(void* library, const std::string& path);

} // namespace svhost
