// The util callbacks that lay one image onto another: transfer_rect and
// transform_world. Transfer modes, masks and motion-blur matrices the host
// does not implement are refused with PF_Err_BAD_CALLBACK_PARAM and a
// warning, never silently ignored.
#include "host.h"
#include "image/compositing.h"
#include "image_ops.h"
#include "host_call.h"

namespace svhost {

namespace {

using nlohmann::json;

json RectJson(const PF_Rect* r) { return r ? json{r->left, r->top, r->right, r->bottom} : json(nullptr); }

json ModeJson(const PF_CompositeMode* mode) {
  if (!mode) return nullptr;
  return {{"xfer", mode->xfer},
          {"opacity", mode->opacity},
          {"opacitySu", mode->opacitySu},
          {"rgbOnly", mode->rgb_only != 0}};
}

struct Request {
  const char* fn;
  PF_ModeFlags* flags;
  PF_Field field;
  const PF_EffectWorld* source;
  const PF_CompositeMode* mode;
  const PF_MaskWorld* mask;
  PF_EffectWorld* destination;
};

// Checks a request; on success fills the views and the composite. The
// problem, if any, is warned about.
PF_Err Prepare(Host& host, PF_ProgPtr ref, const Request& r, WorldView* from, WorldView* to, Composite* how) noexcept {
  if (!host.ContextOf(ref, r.fn)) return PF_Err_BAD_CALLBACK_PARAM;
  *from = WorldView{const_cast<PF_EffectWorld*>(r.source), r.source ? host.worlds().FormatOf(*r.source) : 0};
  *to = WorldView{r.destination, r.destination ? host.worlds().FormatOf(*r.destination) : 0};
  std::string problem;
  if (!r.mode || !from->Usable() || !to->Usable())
    problem = "an image or the composite mode is missing";
  else if (from->format != to->format)
    problem = "source and destination differ in depth";
  else if (!IsImplementedTransfer(r.mode->xfer))
    problem = "transfer mode " + std::to_string(r.mode->xfer) + " is not implemented";
  else if (r.mask)
    problem = "masks are not implemented";
  if (!problem.empty()) {
    host.Warn(std::string(r.fn) + " refused: " + problem);
    return PF_Err_BAD_CALLBACK_PARAM;
  }
  how->xfer = r.mode->xfer;
  how->opacity = OpacityOf(*r.mode, to->format);
  how->straight = r.flags && (*r.flags & PF_MF_Alpha_STRAIGHT);
  how->rgbOnly = r.mode->rgb_only != 0;
  how->field = r.field;
  return PF_Err_NONE;
}

PF_Err SV_CALLCONV TransferRect(PF_ProgPtr ref, PF_Quality quality, PF_ModeFlags* m_flags, PF_Field field,
                                const PF_Rect* src_rec, const PF_EffectWorld* src_world,
                                const PF_CompositeMode* comp_mode, const PF_MaskWorld* mask_world0, A_long dest_x,
                                A_long dest_y, PF_EffectWorld* dst_world) noexcept {
  return Serve(kUtilCalls, "transfer_rect", [&](HostCall& call) -> PF_Err {
    Host& host = call.host();
    WorldView from{}, to{};
    Composite how;
    const Request request{call.fn(), m_flags, field, src_world, comp_mode, mask_world0, dst_world};
    PF_Err err = Prepare(host, ref, request, &from, &to, &how);
    if (!err) TransferArea(from, src_rec, to, dest_x, dest_y, how);
    return call.Done(err, {{"quality", quality},
                           {"flags", m_flags ? *m_flags : 0},
                           {"field", field},
                           {"rect", RectJson(src_rec)},
                           {"mode", ModeJson(comp_mode)},
                           {"x", dest_x},
                           {"y", dest_y}});
  });
}

PF_Err SV_CALLCONV TransformWorld(PF_ProgPtr ref, PF_Quality quality, PF_ModeFlags* m_flags, PF_Field field,
                                  const PF_EffectWorld* src_world, const PF_CompositeMode* comp_mode,
                                  const PF_MaskWorld* mask_world0, const PF_FloatMatrix* matrices, A_long num_matrices,
                                  PF_Boolean src2dst_matrix, const PF_Rect* dest_rect,
                                  PF_EffectWorld* dst_world) noexcept {
  return Serve(kUtilCalls, "transform_world", [&](HostCall& call) -> PF_Err {
    Host& host = call.host();
    WorldView from{}, to{};
    Composite how;
    const Request request{call.fn(), m_flags, field, src_world, comp_mode, mask_world0, dst_world};
    PF_Err err = Prepare(host, ref, request, &from, &to, &how);
    if (!err && (!matrices || num_matrices != 1)) {
      host.Warn("transform_world refused: exactly one matrix is implemented (no motion blur)");
      err = PF_Err_BAD_CALLBACK_PARAM;
    }
    PF_FloatMatrix toSource{};
    if (!err) {
      // The host samples backwards, from each destination pixel into the source.
      toSource = matrices[0];
      if (src2dst_matrix && !InvertMatrix(matrices[0], &toSource)) {
        host.Warn("transform_world refused: the matrix cannot be inverted");
        err = PF_Err_BAD_CALLBACK_PARAM;
      }
    }
    if (!err) TransformArea(from, toSource, quality == PF_Quality_HI, dest_rect, to, how);
    json matrix = nullptr;
    if (matrices && num_matrices > 0)
      matrix = json{json(matrices[0].mat[0]), json(matrices[0].mat[1]), json(matrices[0].mat[2])};
    return call.Done(err, {{"quality", quality},
                           {"flags", m_flags ? *m_flags : 0},
                           {"field", field},
                           {"mode", ModeJson(comp_mode)},
                           {"matrix", matrix},
                           {"matrices", num_matrices},
                           {"srcToDst", src2dst_matrix != 0},
                           {"rect", RectJson(dest_rect)}});
  });
}

} // namespace

void InstallCompositingCallbacks(PF_UtilCallbacks& utils) {
  utils.transfer_rect = TransferRect;
  utils.transform_world = TransformWorld;
}

} // namespace svhost
