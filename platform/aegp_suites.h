// The host's AEGP suites: the project-level services (layers, compositions,
// streams, keyframes, effects, registration) that effects reach through the
// basic suite by name and version.
#pragma once

#include "pf_effect.h"
#include "sp_basic.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef A_long AEGP_PluginID;
typedef void* AEGP_GlobalRefcon;
typedef void* AEGP_IdleRefcon;

// ---------------------------------------------------------------- "AEGP Utility Suite" 3

#define kAEGPUtilitySuite "AEGP Utility Suite"
#define kAEGPUtilitySuiteVersion3 3

typedef struct AEGP_UtilitySuite3 {
  A_Err(SV_CALLCONV* AEGP_ReportInfo)(AEGP_PluginID aegp_plugin_id, const A_char* info_string);
  A_Err(SV_CALLCONV* AEGP_GetDriverPluginInitFuncVersion)(A_short* major_versionPS, A_short* minor_versionPS);
  A_Err(SV_CALLCONV* AEGP_GetDriverImplementationVersion)(A_short* major_versionPS, A_short* minor_versionPS);
  A_Err(SV_CALLCONV* AEGP_StartQuietErrors)(void* err_stateP);
  A_Err(SV_CALLCONV* AEGP_EndQuietErrors)(A_Boolean report_quieted_errorsB, void* err_stateP);
  A_Err(SV_CALLCONV* AEGP_GetLastErrorMessage)(A_long buffer_size, A_char* error_string, A_Err* error_num);
  A_Err(SV_CALLCONV* AEGP_StartUndoGroup)(const A_char* undo_name);
  A_Err(SV_CALLCONV* AEGP_EndUndoGroup)(void);
  A_Err(SV_CALLCONV* AEGP_RegisterWithAEGP)(AEGP_GlobalRefcon global_refcon, const A_char* plugin_name,
                                            AEGP_PluginID* plugin_id);
  A_Err(SV_CALLCONV* AEGP_GetMainHWND)(void* main_hwnd);
  A_Err(SV_CALLCONV* AEGP_ShowHideAllFloaters)(A_Boolean include_tool_palB);
  A_Err(SV_CALLCONV* AEGP_PaintPalGetForeColor)(void* fore_color);
  A_Err(SV_CALLCONV* AEGP_PaintPalGetBackColor)(void* back_color);
  A_Err(SV_CALLCONV* AEGP_PaintPalSetForeColor)(const void* fore_color);
  A_Err(SV_CALLCONV* AEGP_PaintPalSetBackColor)(const void* back_color);
  A_Err(SV_CALLCONV* AEGP_CharPalGetFillColor)(A_Boolean* is_fill_color_definedPB, void* fill_color);
  A_Err(SV_CALLCONV* AEGP_CharPalGetStrokeColor)(A_Boolean* is_stroke_color_definedPB, void* stroke_color);
  A_Err(SV_CALLCONV* AEGP_CharPalSetFillColor)(const void* fill_color);
  A_Err(SV_CALLCONV* AEGP_CharPalSetStrokeColor)(const void* stroke_color);
  A_Err(SV_CALLCONV* AEGP_CharPalIsFillColorUIFrontmost)(A_Boolean* is_fill_color_selected_in_frontPB);
  A_Err(SV_CALLCONV* AEGP_ConvertFpLongToHSFRatio)(A_FpLong numberF, A_Ratio* ratioPR);
  A_Err(SV_CALLCONV* AEGP_ConvertHSFRatioToFpLong)(A_Ratio ratioR, A_FpLong* numberPF);
  A_Err(SV_CALLCONV* AEGP_CauseIdleRoutinesToBeCalled)(void);
} AEGP_UtilitySuite3;

// ---------------------------------------------------------------- "AEGP Register Suite" 6

#define kAEGPRegisterSuite "AEGP Register Suite"
#define kAEGPRegisterSuiteVersion6 6

typedef A_Err(SV_CALLCONV* AEGP_IdleHook)(AEGP_GlobalRefcon plugin_refconP, AEGP_IdleRefcon refconP,
                                          A_long* max_sleepPL);
typedef A_Err(SV_CALLCONV* AEGP_DeathHook)(AEGP_GlobalRefcon plugin_refconP, void* refconP);

typedef struct AEGP_RegisterSuite6 {
  A_Err(SV_CALLCONV* AEGP_RegisterCommandHook)(AEGP_PluginID aegp_plugin_id, A_long hook_priority, A_long command,
                                               void* command_hook_func, void* refconP);
  A_Err(SV_CALLCONV* AEGP_RegisterUpdateMenuHook)(AEGP_PluginID aegp_plugin_id, void* update_menu_hook_func,
                                                  void* refconP);
  A_Err(SV_CALLCONV* AEGP_RegisterDeathHook)(AEGP_PluginID aegp_plugin_id, AEGP_DeathHook death_hook_func,
                                             void* refconP);
  A_Err(SV_CALLCONV* AEGP_RegisterVersionHook)(AEGP_PluginID aegp_plugin_id, void* version_hook_func, void* refconP);
  A_Err(SV_CALLCONV* AEGP_RegisterAboutStringHook)(AEGP_PluginID aegp_plugin_id, void* about_string_hook_func,
                                                   void* refconP);
  A_Err(SV_CALLCONV* AEGP_RegisterAboutHook)(AEGP_PluginID aegp_plugin_id, void* about_hook_func, void* refconP);
  A_Err(SV_CALLCONV* AEGP_RegisterArtisan)(void* api_version, void* artisan_refconP, const A_char* match_nameZ,
                                           const A_char* artisan_nameZ, void* entry_funcsP);
  A_Err(SV_CALLCONV* AEGP_RegisterIO)(AEGP_PluginID aegp_plugin_id, void* aegp_refconP, const void* io_info_ptr,
                                      const void* aegp_io_fcn_ptr);
  A_Err(SV_CALLCONV* AEGP_RegisterIdleHook)(AEGP_PluginID aegp_plugin_id, AEGP_IdleHook idle_hook_func,
                                            AEGP_IdleRefcon refconP);
  A_Err(SV_CALLCONV* AEGP_RegisterInteractiveArtisan)(void* api_version, void* artisan_refconP,
                                                      const A_char* match_nameZ, const A_char* artisan_nameZ,
                                                      void* entry_funcsP);
  A_Err(SV_CALLCONV* AEGP_RegisterPresetLocalizationString)(const A_char* english_nameZ, const A_char* localized_nameZ);
} AEGP_RegisterSuite6;

// More AEGP suites (layers, compositions, streams, keyframes, effects) are
// declared below as the effects come to use them.

// ================================================================ keyframe writing
// What an effect needs to find its own layer, composition and work area, and
// to add keyframes to one of its own parameters: the PF Interface, Layer,
// Comp, Effect, Stream and Keyframe suites at the versions Wavecrest asks for.

// Handles. Layer and composition handles name objects of the project; effect,
// stream and add-keyframes handles are made by the host for the caller, who
// disposes of them (an add-keyframes batch by ending it).
typedef struct AEGP_LayerRec* AEGP_LayerH;
typedef struct AEGP_CompRec* AEGP_CompH;
typedef struct AEGP_EffectRefRec* AEGP_EffectRefH;
typedef struct AEGP_StreamRefRec* AEGP_StreamRefH;
typedef struct AEGP_AddKeyframesInfoRec* AEGP_AddKeyframesInfoH;

typedef A_long AEGP_LayerIDVal;
typedef A_long AEGP_KeyframeIndex;
typedef A_long AEGP_InstalledEffectKey;

// Which clock a time passed with a stream is counted on.
typedef A_long AEGP_LTimeMode;
enum { AEGP_LTimeMode_LayerTime = 0, AEGP_LTimeMode_CompTime = 1 };

enum { AEGP_MAX_LAYER_NAME_SIZE = 32 }; // bytes, terminating NUL included

// A stream's value at one moment. Which member holds it depends on the
// stream: sliders, angles, checkboxes and popups one_d, points two_d, 3D
// points three_d, colours color.
typedef A_FpLong AEGP_OneDVal;
typedef struct AEGP_TwoDVal {
  A_FpLong x, y;
} AEGP_TwoDVal;
typedef struct AEGP_ThreeDVal {
  A_FpLong x, y, z;
} AEGP_ThreeDVal;
typedef A_FpLong AEGP_FourDVal[4];
typedef struct AEGP_ColorVal {
  A_FpLong alphaF, redF, greenF, blueF; // 0 to 1
} AEGP_ColorVal;
typedef union AEGP_StreamVal2 {
  AEGP_FourDVal four_d;
  AEGP_ThreeDVal three_d;
  AEGP_TwoDVal two_d;
  AEGP_OneDVal one_d;
  AEGP_ColorVal color;
  PF_Handle arbH;
  void* markerP;
  AEGP_LayerIDVal layer_id;
  A_long mask_id;
  void* maskH;
  void* text_documentH;
} AEGP_StreamVal2;
typedef struct AEGP_StreamValue2 {
  AEGP_StreamRefH streamH; // the stream the value belongs to
  AEGP_StreamVal2 val;
} AEGP_StreamValue2;

// ---------------------------------------------------------------- "AEGP PF Interface Suite" 1

#define kAEGPPFInterfaceSuite "AEGP PF Interface Suite"
#define kAEGPPFInterfaceSuiteVersion1 1

typedef struct AEGP_PFInterfaceSuite1 {
  A_Err(SV_CALLCONV* AEGP_GetEffectLayer)(PF_ProgPtr effect_ref, AEGP_LayerH* layerPH);
  A_Err(SV_CALLCONV* AEGP_GetNewEffectForEffect)(AEGP_PluginID aegp_plugin_id, PF_ProgPtr effect_ref,
                                                 AEGP_EffectRefH* effectPH);
  A_Err(SV_CALLCONV* AEGP_ConvertEffectToCompTime)(PF_ProgPtr effect_ref, A_long what_timeL, A_u_long time_scaleLu,
                                                   A_Time* comp_timePT);
} AEGP_PFInterfaceSuite1;

// ---------------------------------------------------------------- "AEGP Layer Suite" 5

#define kAEGPLayerSuite "AEGP Layer Suite"
#define kAEGPLayerSuiteVersion5 5

typedef struct AEGP_LayerSuite5 {
  A_Err(SV_CALLCONV* AEGP_GetCompNumLayers)(AEGP_CompH compH, A_long* num_layersPL);
  A_Err(SV_CALLCONV* AEGP_GetCompLayerByIndex)(AEGP_CompH compH, A_long layer_indexL, AEGP_LayerH* layerPH);
  A_Err(SV_CALLCONV* AEGP_GetLayerIndex)(AEGP_LayerH layerH, A_long* layer_indexPL);
  A_Err(SV_CALLCONV* AEGP_GetLayerParentComp)(AEGP_LayerH layerH, AEGP_CompH* compPH);
  A_Err(SV_CALLCONV* AEGP_GetLayerName)(AEGP_LayerH layerH, A_char layer_nameZ0[AEGP_MAX_LAYER_NAME_SIZE],
                                        A_char source_nameZ0[AEGP_MAX_LAYER_NAME_SIZE]);
  A_Err(SV_CALLCONV* AEGP_GetLayerID)(AEGP_LayerH layerH, AEGP_LayerIDVal* id_valP);
  A_Err(SV_CALLCONV* AEGP_GetLayerOffset)(AEGP_LayerH layerH, A_Time* offsetPT); // composition time
  A_Err(SV_CALLCONV* AEGP_ConvertCompToLayerTime)(AEGP_LayerH layerH, const A_Time* comp_timeP, A_Time* layer_timeP);
  A_Err(SV_CALLCONV* AEGP_ConvertLayerToCompTime)(AEGP_LayerH layerH, const A_Time* layer_timeP, A_Time* comp_timeP);
} AEGP_LayerSuite5;

// ---------------------------------------------------------------- "AEGP Comp Suite" 4

#define kAEGPCompSuite "AEGP Comp Suite"
#define kAEGPCompSuiteVersion4 4

typedef struct AEGP_CompSuite4 {
  A_Err(SV_CALLCONV* AEGP_GetCompFramerate)(AEGP_CompH compH, A_FpLong* fpsPF);
  A_Err(SV_CALLCONV* AEGP_GetCompFrameDuration)(AEGP_CompH compH, A_Time* timeP);
  A_Err(SV_CALLCONV* AEGP_GetCompWorkAreaStart)(AEGP_CompH compH, A_Time* work_area_startPT);
  A_Err(SV_CALLCONV* AEGP_GetCompWorkAreaDuration)(AEGP_CompH compH, A_Time* work_area_durationPT);
  A_Err(SV_CALLCONV* AEGP_SetCompWorkAreaStartAndDuration)(AEGP_CompH compH, const A_Time* work_area_startPT,
                                                           const A_Time* work_area_durationPT);
} AEGP_CompSuite4;

// ---------------------------------------------------------------- "AEGP Effect Suite" 1

#define kAEGPEffectSuite "AEGP Effect Suite"
#define kAEGPEffectSuiteVersion1 1

typedef struct AEGP_EffectSuite1 {
  A_Err(SV_CALLCONV* AEGP_GetLayerNumEffects)(AEGP_LayerH layerH, A_long* num_effectsPL);
  A_Err(SV_CALLCONV* AEGP_GetLayerEffectByIndex)(AEGP_PluginID aegp_plugin_id, AEGP_LayerH layerH,
                                                 A_long layer_effect_indexL, AEGP_EffectRefH* effectPH);
  A_Err(SV_CALLCONV* AEGP_GetInstalledKeyFromLayerEffect)(AEGP_EffectRefH effectH,
                                                          AEGP_InstalledEffectKey* installed_keyP);
  A_Err(SV_CALLCONV* AEGP_DisposeEffect)(AEGP_EffectRefH effectH);
  // The effects the host has installed, stepped through from
  // AEGP_InstalledEffectKey_NONE.
  A_Err(SV_CALLCONV* AEGP_GetNumInstalledEffects)(A_long* num_installed_effectsPL);
  A_Err(SV_CALLCONV* AEGP_GetNextInstalledEffect)(AEGP_InstalledEffectKey key, AEGP_InstalledEffectKey* next_keyPH);
  // Into a buffer of AEGP_MAX_EFFECT_MATCH_NAME_SIZE + 1 bytes.
  A_Err(SV_CALLCONV* AEGP_GetEffectMatchName)(AEGP_InstalledEffectKey installed_key, A_char* match_nameZ);
  // A new instance at the end of the layer's effects, with default values.
  A_Err(SV_CALLCONV* AEGP_ApplyEffect)(AEGP_PluginID aegp_plugin_id, AEGP_LayerH layerH,
                                       AEGP_InstalledEffectKey installed_key, AEGP_EffectRefH* effect_refPH);
  // Removes the instance from its layer; the reference is still disposed of.
  A_Err(SV_CALLCONV* AEGP_DeleteLayerEffect)(AEGP_EffectRefH effect_refH);
} AEGP_EffectSuite1;

// ---------------------------------------------------------------- "AEGP Stream Suite" 7

#define kAEGPStreamSuite "AEGP Stream Suite"
#define kAEGPStreamSuiteVersion7 7

typedef struct AEGP_StreamSuite7 {
  A_Err(SV_CALLCONV* AEGP_GetEffectNumParamStreams)(AEGP_EffectRefH effectH, A_long* num_paramsPL);
  A_Err(SV_CALLCONV* AEGP_GetNewEffectStreamByIndex)(AEGP_PluginID aegp_plugin_id, AEGP_EffectRefH effectH,
                                                     PF_ParamIndex param_index, AEGP_StreamRefH* streamPH);
  A_Err(SV_CALLCONV* AEGP_DisposeStream)(AEGP_StreamRefH streamH);
  A_Err(SV_CALLCONV* AEGP_CanVaryOverTime)(AEGP_StreamRefH streamH, A_Boolean* can_varyPB);
  A_Err(SV_CALLCONV* AEGP_GetNewStreamValue)(AEGP_PluginID aegp_plugin_id, AEGP_StreamRefH streamH,
                                             AEGP_LTimeMode time_mode, const A_Time* timePT, A_Boolean pre_expressionB,
                                             AEGP_StreamValue2* valueP);
  A_Err(SV_CALLCONV* AEGP_DisposeStreamValue)(AEGP_StreamValue2* valueP);
} AEGP_StreamSuite7;

// ---------------------------------------------------------------- "AEGP Keyframe Suite" 4

#define kAEGPKeyframeSuite "AEGP Keyframe Suite"
#define kAEGPKeyframeSuiteVersion4 4

typedef struct AEGP_KeyframeSuite4 {
  A_Err(SV_CALLCONV* AEGP_GetStreamNumKFs)(AEGP_StreamRefH streamH, A_long* num_kfsPL);
  A_Err(SV_CALLCONV* AEGP_GetKeyframeTime)(AEGP_StreamRefH streamH, AEGP_KeyframeIndex key_index,
                                           AEGP_LTimeMode time_mode, A_Time* timePT);
  A_Err(SV_CALLCONV* AEGP_GetNewKeyframeValue)(AEGP_PluginID aegp_plugin_id, AEGP_StreamRefH streamH,
                                               AEGP_KeyframeIndex key_index, AEGP_StreamValue2* valueP);
  // A batch of keyframes for one stream: AddKeyframes reserves a keyframe at
  // a time and answers its index within the batch, SetAddKeyframe gives it
  // its value, EndAddKeyframes commits them all (addB true) or none, and
  // disposes of the batch.
  A_Err(SV_CALLCONV* AEGP_StartAddKeyframes)(AEGP_StreamRefH streamH, AEGP_AddKeyframesInfoH* akPH);
  A_Err(SV_CALLCONV* AEGP_AddKeyframes)(AEGP_AddKeyframesInfoH akH, AEGP_LTimeMode time_mode, const A_Time* timePT,
                                        AEGP_KeyframeIndex* indexPL);
  A_Err(SV_CALLCONV* AEGP_SetAddKeyframe)(AEGP_AddKeyframesInfoH akH, AEGP_KeyframeIndex indexL,
                                          const AEGP_StreamValue2* valueP);
  A_Err(SV_CALLCONV* AEGP_EndAddKeyframes)(A_Boolean addB, AEGP_AddKeyframesInfoH akH);
} AEGP_KeyframeSuite4;

// ================================================================ end of keyframe writing

// ================================================================ layer operations
// What an effect needs to edit its composition: find, make, copy, order,
// parent and delete layers, set their transform streams' expressions and
// values, edit their keyframes, apply and remove effects, and keep the
// composition's selection. Each table holds the calls made of it, in our
// own order.

typedef struct AEGP_ItemRec* AEGP_ItemH;
typedef struct AEGP_Collection2Rec* AEGP_Collection2H;
typedef A_long AEGP_LayerFlags;

// A layer's switches.
enum {
  AEGP_LayerFlag_NONE = 0x00000000,
  AEGP_LayerFlag_VIDEO_ACTIVE = 0x00000001,
  AEGP_LayerFlag_AUDIO_ACTIVE = 0x00000002,
  AEGP_LayerFlag_SHY = 0x00000040,
  AEGP_LayerFlag_LAYER_IS_3D = 0x00000800,
  AEGP_LayerFlag_NULL_LAYER = 0x00010000
};

// A layer's transform streams.
typedef A_long AEGP_LayerStream;
enum {
  AEGP_LayerStream_ANCHORPOINT = 0,
  AEGP_LayerStream_POSITION = 1,
  AEGP_LayerStream_SCALE = 2,
  AEGP_LayerStream_ROTATION = 3, // about Z
  AEGP_LayerStream_OPACITY = 4,
  AEGP_LayerStream_ROTATE_X = 8,
  AEGP_LayerStream_ROTATE_Y = 9,
  AEGP_LayerStream_ORIENTATION = 10
};

enum { AEGP_InstalledEffectKey_NONE = 0 };
enum { AEGP_MAX_EFFECT_MATCH_NAME_SIZE = 48 }; // bytes, terminating NUL not included

// ---------------------------------------------------------------- "AEGP Layer Suite" 8 and 10

#define kAEGPLayerSuiteVersion8 8
#define kAEGPLayerSuiteVersion10 10

// The functions of version 8, with which version 10 begins (C has no
// inheritance, so both versions list them through this macro).
#define AEGP_LAYER_SUITE8_FUNCTIONS                                                                           \
  A_Err(SV_CALLCONV* AEGP_GetCompNumLayers)(AEGP_CompH compH, A_long * num_layersPL);                         \
  A_Err(SV_CALLCONV* AEGP_GetCompLayerByIndex)(AEGP_CompH compH, A_long layer_indexL, AEGP_LayerH * layerPH); \
  /* The layer the user works on, or null when there is none. */                                              \
  A_Err(SV_CALLCONV* AEGP_GetActiveLayer)(AEGP_LayerH * layerPH);                                             \
  A_Err(SV_CALLCONV* AEGP_GetLayerIndex)(AEGP_LayerH layerH, A_long * layer_indexPL);                         \
  A_Err(SV_CALLCONV* AEGP_GetLayerSourceItem)(AEGP_LayerH layerH, AEGP_ItemH * source_itemPH);                \
  A_Err(SV_CALLCONV* AEGP_GetLayerParentComp)(AEGP_LayerH layerH, AEGP_CompH * compPH);                       \
  A_Err(SV_CALLCONV* AEGP_GetLayerName)(AEGP_LayerH layerH, A_char layer_nameZ0[AEGP_MAX_LAYER_NAME_SIZE],    \
                                        A_char source_nameZ0[AEGP_MAX_LAYER_NAME_SIZE]);                      \
  A_Err(SV_CALLCONV* AEGP_SetLayerName)(AEGP_LayerH layerH, const A_char* new_nameZ);                         \
  A_Err(SV_CALLCONV* AEGP_GetLayerFlags)(AEGP_LayerH layerH, AEGP_LayerFlags * layer_flagsP);                 \
  A_Err(SV_CALLCONV* AEGP_SetLayerFlag)(AEGP_LayerH layerH, AEGP_LayerFlags single_flag, A_Boolean valueB);   \
  A_Err(SV_CALLCONV* AEGP_GetLayerID)(AEGP_LayerH layerH, AEGP_LayerIDVal * id_valP);                         \
  A_Err(SV_CALLCONV* AEGP_GetLayerOffset)(AEGP_LayerH layerH, A_Time * offsetPT); /* composition time */      \
  A_Err(SV_CALLCONV* AEGP_SetLayerOffset)(AEGP_LayerH layerH, const A_Time* offsetPT);                        \
  /* Takes the layer out and puts it back at the index (0 is the top). */                                     \
  A_Err(SV_CALLCONV* AEGP_ReorderLayer)(AEGP_LayerH layerH, A_long layer_indexL);                             \
  A_Err(SV_CALLCONV* AEGP_GetLayerParent)(AEGP_LayerH layerH, AEGP_LayerH * parent_layerPH);                  \
  /* Null parent: none. Values are not changed. */                                                            \
  A_Err(SV_CALLCONV* AEGP_SetLayerParent)(AEGP_LayerH layerH, AEGP_LayerH parent_layerH0);                    \
  A_Err(SV_CALLCONV* AEGP_DeleteLayer)(AEGP_LayerH layerH);

typedef struct AEGP_LayerSuite8 {
  AEGP_LAYER_SUITE8_FUNCTIONS
} AEGP_LayerSuite8;

typedef struct AEGP_LayerSuite10 {
  AEGP_LAYER_SUITE8_FUNCTIONS
  /* A copy of the layer, inserted directly above it. */
  A_Err(SV_CALLCONV* AEGP_DuplicateLayer)(AEGP_LayerH orig_layerH, AEGP_LayerH* duplicate_layerPH);
} AEGP_LayerSuite10;

// ---------------------------------------------------------------- "AEGP Comp Suite" 9

#define kAEGPCompSuiteVersion9 9

typedef struct AEGP_CompSuite9 {
  // A new null layer on top of the composition; null duration: the
  // composition's.
  A_Err(SV_CALLCONV* AEGP_CreateNullInComp)(const A_char* nameZ, AEGP_CompH compH, const A_Time* durationPT0,
                                            AEGP_LayerH* new_null_layerPH);
  // A collection of the selected layers, which the caller disposes of.
  A_Err(SV_CALLCONV* AEGP_GetNewCollectionFromCompSelection)(AEGP_PluginID plugin_id, AEGP_CompH compH,
                                                             AEGP_Collection2H* collectionPH);
  A_Err(SV_CALLCONV* AEGP_SetSelection)(AEGP_CompH compH, AEGP_Collection2H collectionH);
} AEGP_CompSuite9;

// ---------------------------------------------------------------- "AEGP Collection Suite" 2

#define kAEGPCollectionSuite "AEGP Collection Suite"
#define kAEGPCollectionSuiteVersion2 2

typedef struct AEGP_CollectionSuite2 {
  A_Err(SV_CALLCONV* AEGP_GetCollectionNumItems)(AEGP_Collection2H collectionH, A_u_long* num_itemsPL);
  A_Err(SV_CALLCONV* AEGP_DisposeCollection)(AEGP_Collection2H collectionH);
} AEGP_CollectionSuite2;

// ---------------------------------------------------------------- "AEGP Item Suite" 3

#define kAEGPItemSuite "AEGP Item Suite"
#define kAEGPItemSuiteVersion3 3

typedef struct AEGP_ItemSuite3 {
  // Removes the item from the project, with every layer that uses it.
  A_Err(SV_CALLCONV* AEGP_DeleteItem)(AEGP_ItemH itemH);
} AEGP_ItemSuite3;

// ---------------------------------------------------------------- "AEGP Stream Suite" 4

#define kAEGPStreamSuiteVersion4 4

typedef struct AEGP_StreamSuite4 {
  A_Err(SV_CALLCONV* AEGP_GetNewLayerStream)(AEGP_PluginID aegp_plugin_id, AEGP_LayerH layerH,
                                             AEGP_LayerStream which_stream, AEGP_StreamRefH* streamPH);
  A_Err(SV_CALLCONV* AEGP_DisposeStream)(AEGP_StreamRefH streamH);
  A_Err(SV_CALLCONV* AEGP_GetNewStreamValue)(AEGP_PluginID aegp_plugin_id, AEGP_StreamRefH streamH,
                                             AEGP_LTimeMode time_mode, const A_Time* timePT, A_Boolean pre_expressionB,
                                             AEGP_StreamValue2* valueP);
  A_Err(SV_CALLCONV* AEGP_DisposeStreamValue)(AEGP_StreamValue2* valueP);
  // Replaces the stream's static value (a stream without keyframes).
  A_Err(SV_CALLCONV* AEGP_SetStreamValue)(AEGP_PluginID aegp_plugin_id, AEGP_StreamRefH streamH,
                                          AEGP_StreamValue2* valueP);
  // A layer's transform stream at a time, without a stream reference.
  A_Err(SV_CALLCONV* AEGP_GetLayerStreamValue)(AEGP_LayerH layerH, AEGP_LayerStream which_stream,
                                               AEGP_LTimeMode time_mode, const A_Time* timePT,
                                               A_Boolean pre_expressionB, AEGP_StreamVal2* stream_valP,
                                               void* stream_typeP0);
  // Stores the expression text (host code page) and enables it.
  A_Err(SV_CALLCONV* AEGP_SetExpression)(AEGP_PluginID aegp_plugin_id, AEGP_StreamRefH streamH,
                                         const A_char* expressionP);
} AEGP_StreamSuite4;

// ---------------------------------------------------------------- "AEGP Keyframe Suite" 1

#define kAEGPKeyframeSuiteVersion1 1

typedef struct AEGP_KeyframeSuite1 {
  A_Err(SV_CALLCONV* AEGP_GetStreamNumKFs)(AEGP_StreamRefH streamH, A_long* num_kfsPL);
  A_Err(SV_CALLCONV* AEGP_GetKeyframeTime)(AEGP_StreamRefH streamH, AEGP_KeyframeIndex key_index,
                                           AEGP_LTimeMode time_mode, A_Time* timePT);
  A_Err(SV_CALLCONV* AEGP_GetNewKeyframeValue)(AEGP_PluginID aegp_plugin_id, AEGP_StreamRefH streamH,
                                               AEGP_KeyframeIndex key_index, AEGP_StreamValue2* valueP);
  A_Err(SV_CALLCONV* AEGP_SetKeyframeValue)(AEGP_StreamRefH streamH, AEGP_KeyframeIndex key_index,
                                            const AEGP_StreamValue2* valueP);
  A_Err(SV_CALLCONV* AEGP_DeleteKeyframe)(AEGP_StreamRefH streamH, AEGP_KeyframeIndex key_index);
} AEGP_KeyframeSuite1;

// ================================================================ end of layer operations

#ifdef __cplusplus
} // extern "C"
#endif
