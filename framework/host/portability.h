// The few operating-system calls of the host layer, under their Windows
// names: on Windows the system's own, elsewhere the dynamic loader.
#pragma once

namespace portable {

// Loads a shared library; null when it cannot be loaded.
void* LoadLibraryA(const char* path);

// Unloads a library loaded by LoadLibraryA; a null module is ignored.
bool FreeLibrary(void* module);

} // namespace portable
