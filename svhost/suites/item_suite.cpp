// "AEGP Item Suite" 3: removing an item from the project.
#include "aegp_common.h"
#include "suites.h"

namespace svhost {

namespace {

using nlohmann::json;

constexpr const char* kSuite = kAEGPItemSuite;
constexpr int kVersion = kAEGPItemSuiteVersion3;

// The item goes with every layer that uses it (their instances set down first).
A_Err DeleteItem(AEGP_ItemH itemH) {
  Host& host = *CurrentHost();
  Item* item = ItemOf(host, itemH, "AEGP_DeleteItem");
  const A_Err err = item ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
  const json args = {{"item", item ? json(item->id) : json(nullptr)}};
  if (!err) host.DeleteItem(*item);
  host.TraceCall("suite", kSuite, kVersion, "AEGP_DeleteItem", args, err);
  return err;
}

const AEGP_ItemSuite3 kTable = {DeleteItem};

} // namespace

void RegisterItemSuite(SuiteRegistry& registry) { registry.Add(kSuite, kVersion, &kTable); }

} // namespace svhost
