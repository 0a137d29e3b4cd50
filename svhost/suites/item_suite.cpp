// "AEGP Item Suite" 3: removing an item from the project.
#include "aegp_common.h"
#include "suites.h"
#include "host/host_call.h"

namespace svhost {

namespace {

using nlohmann::json;

constexpr const char* kSuite = kAEGPItemSuite;
constexpr int kVersion = kAEGPItemSuiteVersion3;

constexpr CallSite kSite = SuiteSite(kSuite, kVersion);

// The item goes with every layer that uses it (their instances set down first).
A_Err SV_CALLCONV DeleteItem(AEGP_ItemH itemH) noexcept {
  return Serve(kSite, "AEGP_DeleteItem", [&](HostCall& call) -> A_Err {
    Item* item = ItemOf(call, itemH);
    const A_Err err = item ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
    const json args = {{"item", item ? json(item->id) : json(nullptr)}};
    if (!err) call.host().DeleteItem(*item);
    return call.Done(err, args);
  });
}

const AEGP_ItemSuite3 kTable = {DeleteItem};

} // namespace

void RegisterItemSuite(SuiteRegistry& registry) { registry.Add(kSuite, kVersion, &kTable); }

} // namespace svhost
