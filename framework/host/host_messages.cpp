// PluginHost_AE_Impl: memory handles, messages to the user and UI refresh
// requests.
#include "plugin_host_ae_impl.h"

#include <cstdio>
#include <cstring>

// ---------------------------------------------------------------- handles

PF_Handle PluginHost_AE_Impl::NewHandle(int32_t size) {
  // A negative size is asked for by its magnitude, so -16 requests 16 bytes.
  const uint32_t bytes = size < 0 ? 0u - uint32_t(size) : uint32_t(size);
  return inData->utils->host_new_handle(bytes);
}

void* PluginHost_AE_Impl::LockHandle(PF_Handle handle) { return inData->utils->host_lock_handle(handle); }
void PluginHost_AE_Impl::UnlockHandle(PF_Handle handle) { inData->utils->host_unlock_handle(handle); }
void PluginHost_AE_Impl::DisposeHandle(PF_Handle handle) { inData->utils->host_dispose_handle(handle); }

// ---------------------------------------------------------------- messages

// The host's message holds PF_MAX_EFFECT_MSG_LEN characters: longer texts are
// cut there before the host's strcpy sees them.
void PluginHost_AE_Impl::CopyMessage(const char* text) {
  char fitted[sizeof(outData->return_msg)];
  // strncpy leaves the copy unterminated when the text fills the buffer, so the last byte is set
  // by hand.
  std::strncpy(fitted, text, sizeof(fitted) - 1);
  fitted[sizeof(fitted) - 1] = '\0';
  inData->utils->ansi.strcpy(outData->return_msg, fitted);
}

void PluginHost_AE_Impl::ReportError(const char* text) {
  outData->out_flags |= PF_OutFlag_DISPLAY_ERROR_MESSAGE;
  CopyMessage(text);
}

void PluginHost_AE_Impl::SetReturnMessage(int32_t, int32_t, int32_t, const char* title, const char* text) {
  char message[sizeof(outData->return_msg)];
  // Title and text are joined by a newline and cut to the message size. The three leading integers
  // are ignored.
  std::snprintf(message, sizeof(message), "%s\n%s", title, text);
  CopyMessage(message);
}

void PluginHost_AE_Impl::RequestUIRefresh() { outData->out_flags |= PF_OutFlag_REFRESH_UI; }

int32_t PluginHost_AE_Impl::RefreshUIOnOldHost() {
  // The two numbers are tested separately: version 12.12 returns 1 without a request, while 13.0
  // has minor 0 and requests a refresh.
  if (inData->version.major >= 12 && inData->version.minor >= 12) return 1;
  RequestUIRefresh();
  return 0;
}
