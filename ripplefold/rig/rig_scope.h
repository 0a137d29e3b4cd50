// Where the rig of a source layer lives, as Clean and the idle hook find it:
// every layer of the source's composition whose name carries the source's
// layer ID in one of the rig's forms.
#pragma once

#include "aegp_suites.h"
#include "rig_names.h"

namespace ripplefold {

// The source's layer ID as the rig's names carry it, its composition and that
// composition's layer count when it was asked.
struct RigScope {
  char idText[kRigNameSize] = {};
  AEGP_CompH comp = nullptr;
  A_long count = 0;
};

// Asks the host, in this order, for the source's layer ID, its composition
// and the composition's layer count. The first error ends it.
A_Err FindRigScope(const AEGP_LayerSuite8* layers, AEGP_LayerH source, RigScope* scope);

// The layer at `index` of the scope's composition when its name is one of
// the rig's (nulls included with `with_nulls`), else null. An index the host
// gives no layer for is not an error.
A_Err RigLayerAt(const AEGP_LayerSuite8* layers, const RigScope& scope, A_long index, bool with_nulls,
                 AEGP_LayerH* layer);

} // namespace ripplefold
