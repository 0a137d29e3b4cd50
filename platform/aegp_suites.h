// The host's AEGP suites: the project-level services (layers, compositions,
// streams, keyframes, effects, registration) that effects reach through the
// basic suite by name and version.
#pragma once

#include "pf_effect.h"
#include "sp_basic.h"

extern "C" {

typedef A_long AEGP_PluginID;
typedef void* AEGP_GlobalRefcon;
typedef void* AEGP_IdleRefcon;

// ---------------------------------------------------------------- "AEGP Utility Suite" 3

#define kAEGPUtilitySuite "AEGP Utility Suite"
#define kAEGPUtilitySuiteVersion3 3

struct AEGP_UtilitySuite3 {
  A_Err (*AEGP_ReportInfo)(AEGP_PluginID aegp_plugin_id, const A_char* info_string);
  A_Err (*AEGP_GetDriverPluginInitFuncVersion)(A_short* major_versionPS, A_short* minor_versionPS);
  A_Err (*AEGP_GetDriverImplementationVersion)(A_short* major_versionPS, A_short* minor_versionPS);
  A_Err (*AEGP_StartQuietErrors)(void* err_stateP);
  A_Err (*AEGP_EndQuietErrors)(A_Boolean report_quieted_errorsB, void* err_stateP);
  A_Err (*AEGP_GetLastErrorMessage)(A_long buffer_size, A_char* error_string, A_Err* error_num);
  A_Err (*AEGP_StartUndoGroup)(const A_char* undo_name);
  A_Err (*AEGP_EndUndoGroup)(void);
  A_Err (*AEGP_RegisterWithAEGP)(AEGP_GlobalRefcon global_refcon, const A_char* plugin_name,
                                 AEGP_PluginID* plugin_id);
  A_Err (*AEGP_GetMainHWND)(void* main_hwnd);
  A_Err (*AEGP_ShowHideAllFloaters)(A_Boolean include_tool_palB);
  A_Err (*AEGP_PaintPalGetForeColor)(void* fore_color);
  A_Err (*AEGP_PaintPalGetBackColor)(void* back_color);
  A_Err (*AEGP_PaintPalSetForeColor)(const void* fore_color);
  A_Err (*AEGP_PaintPalSetBackColor)(const void* back_color);
  A_Err (*AEGP_CharPalGetFillColor)(A_Boolean* is_fill_color_definedPB, void* fill_color);
  A_Err (*AEGP_CharPalGetStrokeColor)(A_Boolean* is_stroke_color_definedPB, void* stroke_color);
  A_Err (*AEGP_CharPalSetFillColor)(const void* fill_color);
  A_Err (*AEGP_CharPalSetStrokeColor)(const void* stroke_color);
  A_Err (*AEGP_CharPalIsFillColorUIFrontmost)(A_Boolean* is_fill_color_selected_in_frontPB);
  A_Err (*AEGP_ConvertFpLongToHSFRatio)(A_FpLong numberF, A_Ratio* ratioPR);
  A_Err (*AEGP_ConvertHSFRatioToFpLong)(A_Ratio ratioR, A_FpLong* numberPF);
  A_Err (*AEGP_CauseIdleRoutinesToBeCalled)(void);
};

// ---------------------------------------------------------------- "AEGP Register Suite" 6

#define kAEGPRegisterSuite "AEGP Register Suite"
#define kAEGPRegisterSuiteVersion6 6

typedef A_Err (*AEGP_IdleHook)(AEGP_GlobalRefcon plugin_refconP, AEGP_IdleRefcon refconP, A_long* max_sleepPL);
typedef A_Err (*AEGP_DeathHook)(AEGP_GlobalRefcon plugin_refconP, void* refconP);

struct AEGP_RegisterSuite6 {
  A_Err (*AEGP_RegisterCommandHook)(AEGP_PluginID aegp_plugin_id, A_long hook_priority, A_long command,
                                    void* command_hook_func, void* refconP);
  A_Err (*AEGP_RegisterUpdateMenuHook)(AEGP_PluginID aegp_plugin_id, void* update_menu_hook_func, void* refconP);
  A_Err (*AEGP_RegisterDeathHook)(AEGP_PluginID aegp_plugin_id, AEGP_DeathHook death_hook_func, void* refconP);
  A_Err (*AEGP_RegisterVersionHook)(AEGP_PluginID aegp_plugin_id, void* version_hook_func, void* refconP);
  A_Err (*AEGP_RegisterAboutStringHook)(AEGP_PluginID aegp_plugin_id, void* about_string_hook_func,
                                        void* refconP);
  A_Err (*AEGP_RegisterAboutHook)(AEGP_PluginID aegp_plugin_id, void* about_hook_func, void* refconP);
  A_Err (*AEGP_RegisterArtisan)(void* api_version, void* artisan_refconP, const A_char* match_nameZ,
                                const A_char* artisan_nameZ, void* entry_funcsP);
  A_Err (*AEGP_RegisterIO)(AEGP_PluginID aegp_plugin_id, void* aegp_refconP, const void* io_info_ptr,
                           const void* aegp_io_fcn_ptr);
  A_Err (*AEGP_RegisterIdleHook)(AEGP_PluginID aegp_plugin_id, AEGP_IdleHook idle_hook_func,
                                 AEGP_IdleRefcon refconP);
  A_Err (*AEGP_RegisterInteractiveArtisan)(void* api_version, void* artisan_refconP, const A_char* match_nameZ,
                                           const A_char* artisan_nameZ, void* entry_funcsP);
  A_Err (*AEGP_RegisterPresetLocalizationString)(const A_char* english_nameZ, const A_char* localized_nameZ);
};

// More AEGP suites (layers, compositions, streams, keyframes, effects) are
// declared below as the effects come to use them.

} // extern "C"
