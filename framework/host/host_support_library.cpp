// PluginHost_AE_Impl: the optional support library. Its module handle lives
// in an 8-byte host handle kept as the effect's global data, locked for the
// life of that global data. The handle suite comes from a scoped holder, so
// a host without it ends the call with PF_Err_BAD_CALLBACK_PARAM.
#include "plugin_host_ae_impl.h"

#include "portability.h"
#include "suite_acquire.h"

#include <cstring>

namespace {

constexpr PF_Err kSupportLibraryNotLoaded = 9001;
const char* const kCannotLoadFormat = "Cannot load DLL %s";

const PF_HandleSuite2* HandleSuite(ScopedSuites& suites) {
  return suites.Get<PF_HandleSuite2>(kPFHandleSuite, kPFHandleSuiteVersion2);
}

} // namespace

PF_Err PluginHost_AE_Impl::LoadSupportLibrary(const char* path) {
  if (inData->global_data) return PF_Err_NONE;
  ScopedSuites suites(inData->pica_basicP);
  const PF_HandleSuite2* handles = HandleSuite(suites);

  PF_Handle h = handles->host_new_handle(sizeof(void*));
  outData->global_data = h;
  inData->global_data = h;
  if (!h) return PF_Err_OUT_OF_MEMORY;

  void** module = static_cast<void**>(handles->host_lock_handle(h));
  *module = portable::LoadLibraryA(path);
  if (*module) return PF_Err_NONE;

  // The path is cut so that the whole message fits the host's buffer.
  char fittedPath[sizeof(outData->return_msg) - (sizeof("Cannot load DLL ") - 1)];
  std::strncpy(fittedPath, path, sizeof(fittedPath) - 1);
  fittedPath[sizeof(fittedPath) - 1] = '\0';
  inData->utils->ansi.sprintf(outData->return_msg, kCannotLoadFormat, fittedPath);
  return kSupportLibraryNotLoaded;
}

int32_t PluginHost_AE_Impl::FreeSupportLibrary() {
  PF_Handle h = inData->global_data;
  if (!h) return 0;
  ScopedSuites suites(inData->pica_basicP);
  const PF_HandleSuite2* handles = HandleSuite(suites);
  void** module = static_cast<void**>(handles->host_lock_handle(h));
  portable::FreeLibrary(*module);
  handles->host_dispose_handle(h);
  outData->global_data = nullptr;
  inData->global_data = nullptr;
  return 0;
}

void* PluginHost_AE_Impl::GetSupportLibrary() {
  ScopedSuites suites(inData->pica_basicP);
  return HandleSuite(suites)->host_lock_handle(inData->global_data);
}
