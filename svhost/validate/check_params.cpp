// parameters: every declared parameter is consistent, and values set as a
// user would set them (so that USER_CHANGED_PARAM and UPDATE_PARAMS_UI run)
// are each followed by renders at random times, sizes and preview
// resolutions.
#include <algorithm>
#include <map>

#include "check.h"
#include "random_params.h"
#include "validation_session.h"

namespace svhost {

namespace {

// The host's label field holds 31 bytes and the terminating zero.
constexpr size_t kLabelBytes = sizeof(PF_ParamDef::name) - 1;

// Builds the prefix of every failure message from the index and the raw label bytes, e.g.
// parameter 3 ("Gain").
std::string Which(size_t index, const ParamState& p) {
  return "parameter " + std::to_string(index) + " (\"" + p.nameBytes + "\")";
}

// Reports only the first problem: an inverted range is named before a default outside it. As a
// template, the same rule serves integer, fixed and float sliders.
template <typename T>
void ExpectRange(const std::string& who, T valid_min, T valid_max, T dephault) {
  if (valid_min > valid_max) Fail(who + ": its valid minimum lies above its valid maximum");
  if (dephault < valid_min || dephault > valid_max) Fail(who + ": its default lies outside its valid range");
}

// Counts items as separators plus one: "A|B|C" gives 3, and an empty list still counts as 1.
size_t PopupItemCount(const std::string& items) { return size_t(std::count(items.begin(), items.end(), '|')) + 1; }

// The label length is checked for every type; types the switch does not list get no further check.
void ExpectConsistent(size_t index, const ParamState& p) {
  const std::string who = Which(index, p);
  if (p.nameBytes.size() > kLabelBytes)
    Fail(who + ": its label is " + std::to_string(p.nameBytes.size()) + " bytes, the host's field holds " +
         std::to_string(kLabelBytes));
  const PF_ParamDefUnion& u = p.def.u;
  switch (p.def.param_type) {
    case PF_Param_SLIDER: ExpectRange(who, u.sd.valid_min, u.sd.valid_max, u.sd.dephault); break;
    case PF_Param_FIX_SLIDER: ExpectRange(who, u.fd.valid_min, u.fd.valid_max, u.fd.dephault); break;
    case PF_Param_FLOAT_SLIDER: ExpectRange(who, u.fs_d.valid_min, u.fs_d.valid_max, u.fs_d.dephault); break;
    case PF_Param_CHECKBOX:
      if (u.bd.dephault != 0 && u.bd.dephault != 1) Fail(who + ": its default is neither 0 nor 1");
      break;
    case PF_Param_POPUP:
      // The declared count must be at least 1 and match the listed items: 3 choices with "A|B"
      // fails.
      if (u.pd.num_choices < 1 || PopupItemCount(p.popupItems) != size_t(u.pd.num_choices))
        Fail(who + ": it declares " + std::to_string(u.pd.num_choices) + " choices but lists " +
             std::to_string(PopupItemCount(p.popupItems)) + " items");
      // Popup defaults count from 1, so with 3 choices only 1, 2 and 3 pass and 0 fails.
      if (u.pd.dephault < 1 || u.pd.dephault > u.pd.num_choices)
        Fail(who + ": its default choice " + std::to_string(u.pd.dephault) + " is not one of 1 to " +
             std::to_string(u.pd.num_choices));
      break;
    default: break;
  }
}

void ExpectDeclarationsConsistent(const LoadedPlugin& plugin) {
  // Index 0 is the input layer: it counts toward num_params but the loop below starts at 1 and
  // skips it.
  if (size_t(plugin.numParams) != plugin.params.size())
    Fail("num_params is " + std::to_string(plugin.numParams) + " but " + std::to_string(plugin.params.size()) +
         " parameters were declared (with the input layer)");
  std::map<A_long, size_t> ids;
  for (size_t i = 1; i < plugin.params.size(); ++i) {
    const ParamState& p = plugin.params[i];
    ExpectConsistent(i, p);
    const A_long id = p.def.uu.id;
    // Skipping id 0 keeps several parameters without an id from clashing with each other.
    if (id == 0) continue; // no id given: the host numbers it
    // The map keeps the first index that used an id, so the message names both parameters.
    const auto [it, fresh] = ids.emplace(id, i);
    if (!fresh)
      Fail(Which(i, p) + ": its id " + std::to_string(id) + " is also the id of parameter " +
           std::to_string(it->second));
  }
}

} // namespace

// Declarations are checked before any render. The second layer gives the session another instance
// alongside the validated one.
std::string ParametersCheck(const CheckInput& input) {
  ValidationSession session(input);
  ExpectDeclarationsConsistent(session.plugin());
  Item& source = session.AddSource(Item::Kind::Pattern, ValidationSession::kCompWidth, ValidationSession::kCompHeight);
  Item& other = session.AddSource(Item::Kind::Solid, 32, 24);
  EffectInstance& fx = session.AddEffectLayer(source, "Validated");
  session.AddEffectLayer(other, "Other");
  const int changes = CasesFor(input.strictness, 6);
  // Frames run from 0 to 30 per composition second minus one, and each render picks among them.
  const int64_t last_frame = 30 * ValidationSession::kCompSeconds - 1;
  int renders = 0;
  for (int i = 0; i < changes; ++i) {
    if (!SetRandomParam(session, fx)) break;
    // Each change resizes the source to between 1 and twice the composition's size on each axis.
    source.width = A_long(session.Uniform(1, 2 * ValidationSession::kCompWidth));
    source.height = A_long(session.Uniform(1, 2 * ValidationSession::kCompHeight));
    for (int r = 0; r < 2; ++r, ++renders) {
      const PreviewResolution res{A_long(session.Uniform(1, 4)), A_long(session.Uniform(1, 4))};
      session.Render(fx, session.Uniform(0, last_frame), res);
    }
  }
  session.Finish();
  // The parameter count leaves out the input layer.
  return std::to_string(session.plugin().params.size() - 1) + " parameters consistent; " + std::to_string(changes) +
         " values set, " + std::to_string(renders) + " renders";
}

} // namespace svhost
