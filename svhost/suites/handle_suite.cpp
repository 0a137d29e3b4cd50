// "PF Handle Suite" 2: the host's memory handles, the same table as the util
// callbacks' handles, traced as suite calls.
#include "host/host.h"
#include "pf_suites.h"
#include "suites.h"

namespace svhost {

namespace {

using nlohmann::json;

constexpr const char* kSuite = kPFHandleSuite;
constexpr int kVersion = kPFHandleSuiteVersion2;

void Traced(const char* fn, const json& args, const json& result) {
  CurrentHost()->TraceCall("suite", kSuite, kVersion, fn, args, result);
}

PF_Handle NewHandle(A_u_long size) {
  Host& host = *CurrentHost();
  PF_Handle handle = host.handles().New(size, host.Current() ? host.Current()->owner : 0);
  Traced("host_new_handle", {{"size", size}}, handle != nullptr);
  return handle;
}

void* LockHandle(PF_Handle handle) {
  void* p = CurrentHost()->handles().Lock(handle);
  Traced("host_lock_handle", json::object(), p != nullptr);
  return p;
}

void UnlockHandle(PF_Handle handle) {
  CurrentHost()->handles().Unlock(handle);
  Traced("host_unlock_handle", json::object(), nullptr);
}

void DisposeHandle(PF_Handle handle) {
  CurrentHost()->handles().Dispose(handle);
  Traced("host_dispose_handle", json::object(), nullptr);
}

A_u_long GetHandleSize(PF_Handle handle) {
  const A_u_long size = A_u_long(CurrentHost()->handles().Size(handle));
  Traced("host_get_handle_size", json::object(), size);
  return size;
}

PF_Err ResizeHandle(A_u_long size, PF_Handle* handle) {
  const PF_Err err = CurrentHost()->handles().Resize(handle, size);
  Traced("host_resize_handle", {{"size", size}}, err);
  return err;
}

const PF_HandleSuite2 kTable = {NewHandle, LockHandle, UnlockHandle, DisposeHandle, GetHandleSize, ResizeHandle};

} // namespace

void RegisterHandleSuite(SuiteRegistry& registry) { registry.Add(kSuite, kVersion, &kTable); }

} // namespace svhost
