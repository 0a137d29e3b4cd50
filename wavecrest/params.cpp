#include "params.h"

#include <cstring>
#include <initializer_list>
#include <vector>

#include "param_ids.h"

namespace wavecrest {

namespace {

// Labels and popup lists are GBK byte strings handed to the host unchanged;
// the decoded text is given beside each.
const char kLabelAudioLayer[] = "\xd2\xf4\xc6\xb5\xb2\xe3     ";               // 音频层 + 5 blanks
const char kLabelChannel[] = "\xc6\xb5\xb5\xc0   ";                            // 频道 + 3 blanks
const char kLabelSpectrum[] = "\xb7\xb6\xce\xa7\xb5\xf7\xd5\xfb           ";   // 范围调整 + 11 blanks
const char kLabelScale[] = "\xb9\xe6\xc4\xa3 ";                                // 规模 + blank
const char kLabelQ[] = "Q (\xc6\xbd\xbb\xac\xb6\xc8    )";                     // Q (平滑度    )
const char kLabelTreble[] = "3\xb1\xb6\xc6\xb5 ";                              // 3倍频 + blank
const char kLabelActive[] = "\xbc\xa4\xbb\xee  ";                              // 激活 + 2 blanks
const char kLabelType[] = "\xc0\xe0\xd0\xcd";                                  // 类型
const char kLabelFalloff[] = "\xcf\xc2\xbd\xb5   ";                            // 下降 + 3 blanks
const char kLabelFalloffTime[] = "\xcf\xc2\xbd\xb5\xca\xb1\xbc\xe4     [sec]"; // 下降时间     [sec]
const char kLabelPreset[] = "\xca\xe4\xb3\xf6   Min/Max";                      // 输出   Min/Max
const char kLabelUseCompFps[] = "\xca\xb9\xd3\xc3\xba\xcf\xb3\xc9 fps";        // 使用合成 fps
const char kLabelKeyframesPerSecond[] = "\xc3\xbf\xc3\xeb\xb9\xd8\xbc\xfc\xd6\xa1          "; // 每秒关键帧 + 10
const char kLabelCommand[] = "\xc3\xfc\xc1\xee    ";                                          // 命令 + 4 blanks
const char kCheckboxText[] = " ";

// 左  |右   |Mix
const char kListChannel[] = "\xd7\xf3  |\xd3\xd2   |Mix";
// 幅度均衡        |幅度峰值     |开/关  触发器
const char kListType[] =
    "\xb7\xf9\xb6\xc8\xbe\xf9\xba\xe2        |\xb7\xf9\xb6\xc8\xb7\xe5\xd6\xb5     |\xbf\xaa/\xb9\xd8  "
    "\xb4\xa5\xb7\xa2\xc6\xf7 ";
// 瞬间   |线性  |指数       |无   (一体化   )
const char kListFalloff[] =
    "\xcb\xb2\xbc\xe4   |\xcf\xdf\xd0\xd4  |\xd6\xb8\xca\xfd       |\xce\xde   (\xd2\xbb\xcc\xe5\xbb\xaf   )";
//  0..100| 0..1| -1..+1| 0..360| -180..+180| 自定义
const char kListPreset[] = " 0..100| 0..1| -1..+1| 0..360| -180..+180| \xd7\xd4\xb6\xa8\xd2\xe5";

// Per-range labels: the group, the two corners and the output slider.
struct RangeLabels {
  const char* group;
  const char* cornerA;
  const char* cornerB;
  const char* output;
  PF_Boolean active;
  int cornerA_pct[2];
  int cornerB_pct[2];
};

// clang-format off
constexpr RangeLabels kRangeLabels[kRangeCount] = {
    // 幅度  1 / 范围  1 区域   1 / 范围  1 范围   2 / 输出   1
    {"\xb7\xf9\xb6\xc8  1", "\xb7\xb6\xce\xa7  1 \xc7\xf8\xd3\xf2   1", "\xb7\xb6\xce\xa7  1 \xb7\xb6\xce\xa7   2",
     "\xca\xe4\xb3\xf6   1", 1, {10, 30}, {30, 65}},
    // 范围  2 / 范围  2 区域   1 / 范围  2 区域   2 / 输出   2
    {"\xb7\xb6\xce\xa7  2", "\xb7\xb6\xce\xa7  2 \xc7\xf8\xd3\xf2   1", "\xb7\xb6\xce\xa7  2 \xc7\xf8\xd3\xf2   2",
     "\xca\xe4\xb3\xf6   2", 0, {35, 60}, {50, 90}},
    // 范围  3 / 范围  3 区域   1 / 范围  3 区域   2 / 输出   3
    {"\xb7\xb6\xce\xa7  3", "\xb7\xb6\xce\xa7  3 \xc7\xf8\xd3\xf2   1", "\xb7\xb6\xce\xa7  3 \xc7\xf8\xd3\xf2   2",
     "\xca\xe4\xb3\xf6   3", 0, {55, 60}, {70, 90}},
};
// clang-format on

constexpr PF_Fixed Fix(int whole) { return PF_Fixed(whole) * 65536; }

constexpr PF_ParamFlags kNoVary = PF_ParamFlag_CANNOT_TIME_VARY;
constexpr PF_ParamFlags kNoVaryFolded = PF_ParamFlag_CANNOT_TIME_VARY | PF_ParamFlag_START_COLLAPSED;

// A fixed slider's default, valid and slider ranges (16.16) and decimals.
struct FixedSliderRange {
  PF_Fixed dflt;
  PF_Fixed validMin, validMax;
  PF_Fixed sliderMin, sliderMax;
  short precision;
};

constexpr FixedSliderRange kScaleRange = {Fix(1), 0, Fix(10000), 0, Fix(5), 1};
constexpr FixedSliderRange kQRange = {0x0000199A, 0x00000042, Fix(1), 0x00000042, Fix(1), 3}; // 0.1, 0.001 to 1
constexpr FixedSliderRange kZoneGainRange = {Fix(1), 0, Fix(50), 0, Fix(5), 1};
constexpr FixedSliderRange kFalloffTimeRange = {0x8000, 0, Fix(10), 0, Fix(3), 2}; // 0.5 s
constexpr FixedSliderRange kMinRange = {0, Fix(-10000), Fix(10000), Fix(-100), Fix(100), 1};
constexpr FixedSliderRange kMaxRange = {Fix(100), Fix(-10000), Fix(10000), Fix(-100), Fix(100), 1};
constexpr FixedSliderRange kOutputRange = {0, Fix(-10000), Fix(10000), 0, Fix(100), 1};
constexpr FixedSliderRange kKeyframesPerSecondRange = {Fix(10), Fix(1), Fix(200), Fix(1), Fix(60), 2};

// A popup's items, how many there are and which is the default.
struct PopupChoices {
  const char* items;
  short count;
  short dflt;
};

constexpr PopupChoices kChannelChoices = {kListChannel, kChannelMix, kChannelMix};
constexpr PopupChoices kTypeChoices = {kListType, kTypeTrigger, kTypeAverage};
constexpr PopupChoices kFalloffChoices = {kListFalloff, kFalloffNone, kFalloffInstant};
constexpr PopupChoices kPresetChoices = {kListPreset, kPresetCustom, kPreset0To100};

// Fills definitions in index order; the declaration loop hands them to the
// host one by one. Every definition starts fully zeroed, and its current value
// equals its default.
class ParamTable {
 public:
  std::vector<PF_ParamDef> defs;

  PF_ParamDef& Add(PF_ParamType type, const char* label, PF_ParamFlags flags) {
    PF_ParamDef def;
    std::memset(&def, 0, sizeof def);
    def.param_type = type;
    def.flags = flags;
    def.uu.id = A_long(defs.size()) + 1;
    labels.push_back(label);
    defs.push_back(def);
    return defs.back();
  }
  void Layer(const char* label) { Add(PF_Param_LAYER, label, 0).u.ld.dephault = PF_LayerDefault_NONE; }
  void Popup(const char* label, const PopupChoices& choices, PF_ParamFlags flags) {
    auto& pd = Add(PF_Param_POPUP, label, flags).u.pd;
    pd.u_names = choices.items;
    pd.num_choices = choices.count;
    pd.dephault = choices.dflt;
    pd.value = choices.dflt;
  }
  void Group(const char* label) { Add(PF_Param_GROUP_START, label, PF_ParamFlag_START_COLLAPSED); }
  void GroupEnd() { Add(PF_Param_GROUP_END, nullptr, 0); }
  void Slider(const char* label, const FixedSliderRange& range, PF_ParamFlags flags) {
    auto& fd = Add(PF_Param_FIX_SLIDER, label, flags).u.fd;
    fd.dephault = range.dflt;
    fd.value = range.dflt;
    fd.valid_min = range.validMin;
    fd.valid_max = range.validMax;
    fd.slider_min = range.sliderMin;
    fd.slider_max = range.sliderMax;
    fd.precision = range.precision;
  }
  void Checkbox(const char* label, PF_Boolean on, PF_ParamFlags flags) {
    auto& bd = Add(PF_Param_CHECKBOX, label, flags).u.bd;
    bd.dephault = on;
    bd.value = on;
    bd.u_name = kCheckboxText;
  }
  void Point(const char* label, const int pct[2]) {
    auto& td = Add(PF_Param_POINT, label, kNoVary).u.td;
    td.x_dephault = Fix(pct[0]); // percent of the layer, as the host reads point defaults
    td.y_dephault = Fix(pct[1]);
    td.x_value = td.x_dephault;
    td.y_value = td.y_dephault;
    td.restrict_bounds = 0;
  }
  void Command(const char* label) {
    auto& def = Add(PF_Param_NO_DATA, label, 0);
    def.ui_flags = PF_PUI_CONTROL | PF_PUI_DONT_ERASE_CONTROL;
    def.ui_width = 300;
    def.ui_height = 15;
  }

  std::vector<const char*> labels;
};

// Counts the parameters a declaration adds, at compile time: it takes the same
// calls as ParamTable and keeps nothing else.
struct ParamCounter {
  int count = 0;
  constexpr void Layer(const char*) { ++count; }
  constexpr void Popup(const char*, const PopupChoices&, PF_ParamFlags) { ++count; }
  constexpr void Group(const char*) { ++count; }
  constexpr void GroupEnd() { ++count; }
  constexpr void Slider(const char*, const FixedSliderRange&, PF_ParamFlags) { ++count; }
  constexpr void Checkbox(const char*, PF_Boolean, PF_ParamFlags) { ++count; }
  constexpr void Point(const char*, const int[2]) { ++count; }
  constexpr void Command(const char*) { ++count; }
};

template <typename Table>
constexpr void AddRange(Table& t, const RangeLabels& r) {
  t.Group(r.group);
  t.Checkbox(kLabelActive, r.active, kNoVary);
  t.Popup(kLabelType, kTypeChoices, kNoVary);
  t.Point(r.cornerA, r.cornerA_pct);
  t.Point(r.cornerB, r.cornerB_pct);
  t.Popup(kLabelFalloff, kFalloffChoices, PF_ParamFlag_SUPERVISE | kNoVary);
  t.Slider(kLabelFalloffTime, kFalloffTimeRange, kNoVaryFolded);
  t.Popup(kLabelPreset, kPresetChoices, kNoVary);
  t.Slider("Min", kMinRange, kNoVaryFolded);
  t.Slider("Max", kMaxRange, kNoVaryFolded);
  t.Slider(r.output, kOutputRange, 0);
  t.GroupEnd();
}

// Every parameter after the input layer, in index order.
template <typename Table>
constexpr void DeclareParams(Table& t) {
  t.Layer(kLabelAudioLayer);
  t.Popup(kLabelChannel, kChannelChoices, kNoVary);
  t.Group(kLabelSpectrum);
  t.Slider(kLabelScale, kScaleRange, kNoVary);
  t.Slider(kLabelQ, kQRange, kNoVary);
  for (const char* zone : {"Sub Base", "Base", "Mid", kLabelTreble}) t.Slider(zone, kZoneGainRange, kNoVary);
  t.GroupEnd();
  for (const auto& r : kRangeLabels) AddRange(t, r);
  t.Checkbox(kLabelUseCompFps, 1, kNoVary | PF_ParamFlag_SUPERVISE);
  t.Slider(kLabelKeyframesPerSecond, kKeyframesPerSecondRange, kNoVaryFolded);
  t.Command(kLabelCommand);
}

constexpr int DeclaredParamCount() {
  ParamCounter counter;
  DeclareParams(counter);
  return counter.count;
}

static_assert(DeclaredParamCount() == kNumParams - 1,
              "the declaration adds every parameter after the input layer, no more");

ParamTable BuildParamTable() {
  ParamTable t;
  DeclareParams(t);
  return t;
}

} // namespace

PF_Err SetupParams(PF_InData* in_data, PF_OutData* out_data) {
  ParamTable table = BuildParamTable();
  // The table declares every parameter after the input layer, no more.
  if (table.defs.size() != size_t(kNumParams - 1)) return PF_Err_INTERNAL_STRUCT_DAMAGED;
  for (size_t i = 0; i < table.defs.size(); ++i) {
    PF_ParamDef& def = table.defs[i];
    if (table.labels[i]) in_data->utils->ansi.strcpy(def.name, table.labels[i]);
    PF_Err err = in_data->inter.add_param(in_data->effect_ref, -1, &def);
    if (err != PF_Err_NONE) return err;
  }
  PF_CustomUIInfo ui;
  std::memset(&ui, 0, sizeof ui);
  ui.events = PF_CustomEFlag_EFFECT;
  in_data->inter.register_ui(in_data->effect_ref, &ui);
  out_data->num_params = kNumParams;
  return PF_Err_NONE;
}

} // namespace wavecrest
