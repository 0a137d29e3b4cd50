// The names of the rig that Repeat builds for a source layer, and the test by
// which Clean and the idle hook recognise them again. The layer ID in the
// names is the only link between a source layer and its rig.
#pragma once

#include <cstddef>
#include <string_view>

namespace ripplefold {

// Name texts are formatted into buffers of this size; the longest name, a
// copy null with a ten-digit ID, has 19 characters.
constexpr size_t kRigNameSize = 40;

// "Main[id]", "[000]idNull", "[kkk]id" and "[kkk]idNull". Each writes a
// terminated name into `out` (kRigNameSize bytes) and answers false, with
// `out` empty, when the name would not fit.
bool MasterNullName(int id, char* out);
bool BaseNullName(int id, char* out);
bool CopyName(int k, int id, char* out);
bool CopyNullName(int k, int id, char* out);

// The layer ID as written in the names ("%d").
bool IdText(int id, char* out);

// Whether `name` belongs to the rig of the layer whose ID reads `id_text`:
// "Main[" followed by the ID and "]" (whatever follows), or "[" three digits
// "]" followed by the ID alone, or (when nulls are allowed) by the ID and
// "Null".
bool MatchReplicaName(std::string_view id_text, std::string_view name, bool allow_nulls);

} // namespace ripplefold
