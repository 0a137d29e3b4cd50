// "AEGP Collection Suite" 2: the collections the host hands out (a
// composition's saved selection), which the caller disposes of.
#include "aegp_common.h"
#include "suites.h"

namespace svhost {

namespace {

using nlohmann::json;

constexpr const char* kSuite = kAEGPCollectionSuite;
constexpr int kVersion = kAEGPCollectionSuiteVersion2;

void Trace(const char* fn, const json& args, A_Err err) {
  CurrentHost()->TraceCall("suite", kSuite, kVersion, fn, args, err);
}

A_Err GetCollectionNumItems(AEGP_Collection2H collectionH, A_u_long* num_itemsPL) {
  auto* collection =
      CurrentHost()->objects().Get<CollectionObject>(collectionH, kCollectionHandle, "AEGP_GetCollectionNumItems");
  const A_Err err = collection && num_itemsPL ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
  if (!err) *num_itemsPL = A_u_long(collection->layers.size());
  Trace("AEGP_GetCollectionNumItems", {{"collection", HandleArg(collectionH)}}, err);
  return err;
}

A_Err DisposeCollection(AEGP_Collection2H collectionH) {
  const bool ok = CurrentHost()->objects().Dispose(collectionH, kCollectionHandle, "AEGP_DisposeCollection");
  const A_Err err = ok ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
  Trace("AEGP_DisposeCollection", {{"collection", HandleArg(collectionH)}}, err);
  return err;
}

const AEGP_CollectionSuite2 kTable = {GetCollectionNumItems, DisposeCollection};

} // namespace

void RegisterCollectionSuite(SuiteRegistry& registry) { registry.Add(kSuite, kVersion, &kTable); }

} // namespace svhost
