// "PF Path Query Suite" 1 and "PF Path Data Suite" 1: the masks of the
// effect's layer. A checked-out path is the mask itself; it is good until it
// is checked in, within the command.
#include "host/host.h"
#include "pf_suites.h"
#include "suites.h"
#include "host/host_call.h"

namespace svhost {

namespace {

using nlohmann::json;

constexpr CallSite kQuerySite = SuiteSite(kPFPathQuerySuite, kPFPathQuerySuiteVersion1);
constexpr CallSite kDataSite = SuiteSite(kPFPathDataSuite, kPFPathDataSuiteVersion1);

// The masks of the command's effect layer, or null.
const std::vector<Mask>* MasksOf(PF_ProgPtr ref, const char* fn) {
  CommandContext* ctx = CurrentHost()->ContextOf(ref, fn);
  return ctx && ctx->instance ? &ctx->instance->layer->masks : nullptr;
}

// A path the command checked out, or null.
const Mask* CheckedOut(PF_ProgPtr ref, PF_PathOutlinePtr path, const char* fn) {
  CommandContext* ctx = CurrentHost()->ContextOf(ref, fn);
  if (!ctx || !ctx->checkedOutPaths.count(path)) return nullptr;
  return reinterpret_cast<const Mask*>(path);
}

// ---------------------------------------------------------------- query

PF_Err SV_CALLCONV NumPaths(PF_ProgPtr ref, A_long* count) noexcept {
  return Serve(kQuerySite, "PF_NumPaths", [&](HostCall& call) -> PF_Err {
    const std::vector<Mask>* masks = MasksOf(ref, call.fn());
    const PF_Err err = masks && count ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
    if (!err) *count = A_long(masks->size());
    return call.Done(err, json::object());
  });
}

PF_Err SV_CALLCONV PathInfo(PF_ProgPtr ref, A_long index, PF_PathID* id) noexcept {
  return Serve(kQuerySite, "PF_PathInfo", [&](HostCall& call) -> PF_Err {
    const std::vector<Mask>* masks = MasksOf(ref, call.fn());
    PF_Err err = masks && id ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
    if (!err && (index < 0 || size_t(index) >= masks->size())) err = PF_Err_INVALID_INDEX;
    if (!err) *id = (*masks)[size_t(index)].id;
    return call.Done(err, {{"index", index}});
  });
}

// Masks do not move in time: every time gives the same path.
PF_Err SV_CALLCONV CheckoutPath(PF_ProgPtr ref, PF_PathID id, A_long time, A_long step, A_u_long scale,
                                PF_PathOutlinePtr* path) noexcept {
  return Serve(kQuerySite, "PF_CheckoutPath", [&](HostCall& call) -> PF_Err {
    CommandContext* ctx = call.Context(ref);
    PF_Err err = ctx && ctx->instance && path ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
    if (path) *path = nullptr;
    if (!err) {
      err = PF_Err_BAD_CALLBACK_PARAM; // until the id is found
      for (const Mask& mask : ctx->instance->layer->masks) {
        if (mask.id != id) continue;
        *path = reinterpret_cast<PF_PathOutlinePtr>(const_cast<Mask*>(&mask));
        ctx->checkedOutPaths.insert(*path);
        err = PF_Err_NONE;
      }
    }
    return call.Done(err, {{"id", id}, {"time", time}, {"step", step}, {"scale", scale}});
  });
}

// Effects cannot change masks here: a path marked changed is taken back as it was.
PF_Err SV_CALLCONV CheckinPath(PF_ProgPtr ref, PF_PathID id, PF_Boolean changed, PF_PathOutlinePtr path) noexcept {
  return Serve(kQuerySite, "PF_CheckinPath", [&](HostCall& call) -> PF_Err {
    CommandContext* ctx = call.Context(ref);
    const PF_Err err = ctx && ctx->checkedOutPaths.erase(path) ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
    if (ctx && err) call.host().Warn("PF_CheckinPath of a path that is not checked out");
    return call.Done(err, {{"id", id}, {"changed", changed != 0}});
  });
}

// ---------------------------------------------------------------- data

PF_Err SV_CALLCONV PathIsOpen(PF_ProgPtr ref, PF_PathOutlinePtr path, PF_Boolean* open) noexcept {
  return Serve(kDataSite, "PF_PathIsOpen", [&](HostCall& call) -> PF_Err {
    const Mask* mask = CheckedOut(ref, path, call.fn());
    const PF_Err err = mask && open ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
    if (!err) *open = mask->closed ? 0 : 1;
    return call.Done(err, json::object());
  });
}

// A closed path has a segment from each vertex to the next and back to the
// first; an open one stops at its last vertex.
PF_Err SV_CALLCONV PathNumSegments(PF_ProgPtr ref, PF_PathOutlinePtr path, A_long* count) noexcept {
  return Serve(kDataSite, "PF_PathNumSegments", [&](HostCall& call) -> PF_Err {
    const Mask* mask = CheckedOut(ref, path, call.fn());
    const PF_Err err = mask && count ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
    if (!err) {
      const A_long n = A_long(mask->vertices.size());
      *count = mask->closed ? n : (n > 0 ? n - 1 : 0);
    }
    return call.Done(err, json::object());
  });
}

PF_Err SV_CALLCONV PathVertexInfo(PF_ProgPtr ref, PF_PathOutlinePtr path, A_long which,
                                  PF_PathVertex* vertex) noexcept {
  return Serve(kDataSite, "PF_PathVertexInfo", [&](HostCall& call) -> PF_Err {
    const Mask* mask = CheckedOut(ref, path, call.fn());
    PF_Err err = mask && vertex ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
    if (!err && (which < 0 || size_t(which) >= mask->vertices.size())) err = PF_Err_INVALID_INDEX;
    if (!err) {
      const MaskVertex& v = mask->vertices[size_t(which)];
      *vertex = PF_PathVertex{v.x, v.y, v.inX, v.inY, v.outX, v.outY};
    }
    return call.Done(err, {{"which", which}});
  });
}

const PF_PathQuerySuite1 kQuery = {NumPaths, PathInfo, CheckoutPath, CheckinPath};
const PF_PathDataSuite1 kData = {PathIsOpen, PathNumSegments, PathVertexInfo};

} // namespace

void RegisterPathSuites(SuiteRegistry& registry) {
  registry.Add(kPFPathQuerySuite, kPFPathQuerySuiteVersion1, &kQuery);
  registry.Add(kPFPathDataSuite, kPFPathDataSuiteVersion1, &kData);
}

} // namespace svhost
