// "PF Handle Suite" 2: the host's memory handles, the same table as the util
// callbacks' handles, traced as suite calls.
#include "host/host.h"
#include "pf_suites.h"
#include "suites.h"
#include "host/host_call.h"

namespace svhost {

namespace {

using nlohmann::json;

constexpr const char* kSuite = kPFHandleSuite;
constexpr int kVersion = kPFHandleSuiteVersion2;
constexpr CallSite kSite = SuiteSite(kSuite, kVersion);

PF_Handle SV_CALLCONV NewHandle(A_u_long size) noexcept {
  return Serve(kSite, "host_new_handle", [&](HostCall& call) -> PF_Handle {
    Host& host = call.host();
    // Each new handle is tagged with the owner of the current host context, or 0 when no context
    // is current.
    PF_Handle handle = host.handles().New(size, host.Current() ? host.Current()->owner : 0);
    return call.Done(handle, {{"size", size}}, handle != nullptr);
  });
}

void* SV_CALLCONV LockHandle(PF_Handle handle) noexcept {
  return Serve(kSite, "host_lock_handle", [&](HostCall& call) -> void* {
    void* p = call.host().handles().Lock(handle);
    // A null lock result is reported to Done as the call's outcome along with the pointer.
    return call.Done(p, json::object(), p != nullptr);
  });
}

void SV_CALLCONV UnlockHandle(PF_Handle handle) noexcept {
  return Serve(kSite, "host_unlock_handle", [&](HostCall& call) {
    call.host().handles().Unlock(handle);
    // Unlock and Dispose return nothing, so Done only records the call, with no arguments.
    call.Done(json::object());
  });
}

void SV_CALLCONV DisposeHandle(PF_Handle handle) noexcept {
  return Serve(kSite, "host_dispose_handle", [&](HostCall& call) {
    call.host().handles().Dispose(handle);
    call.Done(json::object());
  });
}

A_u_long SV_CALLCONV GetHandleSize(PF_Handle handle) noexcept {
  return Serve(kSite, "host_get_handle_size", [&](HostCall& call) -> A_u_long {
    // The size from the handle table is narrowed to A_u_long, the suite's return type.
    const A_u_long size = A_u_long(call.host().handles().Size(handle));
    return call.Done(size, json::object());
  });
}

PF_Err SV_CALLCONV ResizeHandle(A_u_long size, PF_Handle* handle) noexcept {
  return Serve(kSite, "host_resize_handle", [&](HostCall& call) -> PF_Err {
    // Resize receives the caller's pointer to the handle, and its error code is returned
    // unchanged.
    const PF_Err err = call.host().handles().Resize(handle, size);
    return call.Done(err, {{"size", size}});
  });
}

// The entries fill PF_HandleSuite2 in declaration order, so this list must keep the struct's
// order.
const PF_HandleSuite2 kTable = {NewHandle, LockHandle, UnlockHandle, DisposeHandle, GetHandleSize, ResizeHandle};

} // namespace

void RegisterHandleSuite(SuiteRegistry& registry) { registry.Add(kSuite, kVersion, &kTable); }

} // namespace svhost
