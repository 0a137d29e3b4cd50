// "AEGP Collection Suite" 2: the collections the host hands out (a
// composition's saved selection), which the caller disposes of.
#include "aegp_common.h"
#include "suites.h"
#include "host/host_call.h"

namespace svhost {

namespace {

using nlohmann::json;

constexpr const char* kSuite = kAEGPCollectionSuite;
constexpr int kVersion = kAEGPCollectionSuiteVersion2;

constexpr CallSite kSite = SuiteSite(kSuite, kVersion);

A_Err SV_CALLCONV GetCollectionNumItems(AEGP_Collection2H collectionH, A_u_long* num_itemsPL) noexcept {
  return Serve(kSite, "AEGP_GetCollectionNumItems", [&](HostCall& call) -> A_Err {
    // call.Object is given the expected kind; a null result is refused like a null output.
    auto* collection = call.Object<CollectionObject>(collectionH, kCollectionHandle);
    const A_Err err = collection && num_itemsPL ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
    // Counts the layers copied when the collection was made, including any deleted since.
    if (!err) *num_itemsPL = A_u_long(collection->layers.size());
    // The handle is traced as its address, even when the call is refused.
    return call.Done(err, {{"collection", HandleArg(collectionH)}});
  });
}

A_Err SV_CALLCONV DisposeCollection(AEGP_Collection2H collectionH) noexcept {
  return Serve(kSite, "AEGP_DisposeCollection", [&](HostCall& call) -> A_Err {
    // Dispose is given the expected kind; when it reports failure the call answers
    // PF_Err_BAD_CALLBACK_PARAM.
    const bool ok = call.host().objects().Dispose(collectionH, kCollectionHandle, call.fn());
    const A_Err err = ok ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
    return call.Done(err, {{"collection", HandleArg(collectionH)}});
  });
}

// Slot order follows AEGP_CollectionSuite2: the count first, then dispose.
const AEGP_CollectionSuite2 kTable = {GetCollectionNumItems, DisposeCollection};

} // namespace

void RegisterCollectionSuite(SuiteRegistry& registry) { registry.Add(kSuite, kVersion, &kTable); }

} // namespace svhost
