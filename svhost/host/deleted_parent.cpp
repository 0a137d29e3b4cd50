#include "deleted_parent.h"

#include <set>

namespace svhost {

namespace {

// The hosts that keep children in place; every other host keeps values.
std::set<const Host*>& KeepingPlace() {
  static std::set<const Host*> hosts;
  return hosts;
}

} // namespace

void SetDeletedParentRule(const Host& host, DeletedParent rule) {
  if (rule == DeletedParent::ChildrenKeepPlace)
    KeepingPlace().insert(&host);
  else
    KeepingPlace().erase(&host);
}

DeletedParent DeletedParentRule(const Host& host) {
  return KeepingPlace().count(&host) ? DeletedParent::ChildrenKeepPlace : DeletedParent::ChildrenKeepValues;
}

} // namespace svhost
