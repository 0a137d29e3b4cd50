// What the application does to the children of a layer it deletes, a choice
// of the host being imitated (the scenario's "app": {"deletedParent": ...}):
// by default the children keep their own values (and so move to where those
// put them without the parent); with ChildrenKeepPlace each child's position
// (value and every keyframe) is first carried through the deleted layer's
// world matrix at the current time, so that it stays where it was then
// (rotation and scale are not carried over). Either way the children end
// without a parent.
#pragma once

namespace svhost {

class Host;
struct Layer;

enum class DeletedParent { ChildrenKeepValues, ChildrenKeepPlace };

// The rule of one host, kept beside it (ChildrenKeepValues until set).
// Setting ChildrenKeepValues forgets the host.
void SetDeletedParentRule(const Host& host, DeletedParent rule);
DeletedParent DeletedParentRule(const Host& host);

// The move of ChildrenKeepPlace, for the children of `parent` (defined with
// the world transforms, which svhost.exe does without).
void KeepChildrenInPlace(Host& host, Layer& parent);

} // namespace svhost
