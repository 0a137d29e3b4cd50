// The host's PF suites: function tables acquired by name and version through
// the basic suite (sp_basic.h).
#pragma once

#include "pf_effect.h"

#ifdef __cplusplus
extern "C" {
#endif

// ---------------------------------------------------------------- "PF Param Utils Suite" 2

#define kPFParamUtilsSuite "PF Param Utils Suite"
// This name and this number are passed together to the basic suite's AcquireSuite and again to
// ReleaseSuite; the table below has the layout of version 2, so another version needs its own
// struct.
#define kPFParamUtilsSuiteVersion2 2

// PF_GetKeyframeCount reports a count in this type, and PF_CheckoutKeyframe and PF_KeyIndexToTime
// take one as input.
typedef A_long PF_KeyIndex;
// No values are declared for this type here; it is passed only to PF_FindKeyframeTime.
typedef A_long PF_TimeDir;
// An array of four A_long, so PF_State* points at the whole array; the code here reads no element
// of it and only passes it between PF_GetCurrentState and PF_AreStatesIdentical.
typedef A_long PF_State[4];

// Members are reached by their position in the table the host returns, so their order and count
// must match it; inserting or reordering a member shifts every call after it.
typedef struct PF_ParamUtilsSuite2 {
  PF_Err(SV_CALLCONV* PF_UpdateParamUI)(PF_ProgPtr effect_ref, PF_ParamIndex param_index, const PF_ParamDef* defP);
  // Writes into a caller-owned PF_State; two such states are what PF_AreStatesIdentical compares
  // into samePB.
  PF_Err(SV_CALLCONV* PF_GetCurrentState)(PF_ProgPtr effect_ref, PF_ParamIndex param_index, const A_Time* startPT0,
                                          const A_Time* durationPT0, PF_State* stateP);
  PF_Err(SV_CALLCONV* PF_AreStatesIdentical)(PF_ProgPtr effect_ref, const PF_State* state1P, const PF_State* state2P,
                                             A_Boolean* samePB);
  // Compares one parameter at two moments, each given as a time, a step and a scale in that order;
  // the answer comes back through identicalPB.
  PF_Err(SV_CALLCONV* PF_IsIdenticalCheckout)(PF_ProgPtr effect_ref, PF_ParamIndex param_index, A_long what_time1,
                                              A_long time_step1, A_u_long time_scale1, A_long what_time2,
                                              A_long time_step2, A_u_long time_scale2, A_Boolean* identicalPB);
  // A hit is reported through foundPB; the three trailing pointers receive the key's index, time
  // and timescale.
  PF_Err(SV_CALLCONV* PF_FindKeyframeTime)(PF_ProgPtr effect_ref, PF_ParamIndex param_index, A_long what_time,
                                           A_u_long time_scale, PF_TimeDir time_dir, A_Boolean* foundPB,
                                           PF_KeyIndex* key_indexP0, A_long* key_timeP0, A_u_long* key_timescaleP0);
  PF_Err(SV_CALLCONV* PF_GetKeyframeCount)(PF_ProgPtr effect_ref, PF_ParamIndex param_index, PF_KeyIndex* key_countP);
  // Fills the caller's PF_ParamDef for the key at key_index; that definition is of the type
  // PF_CheckinKeyframe takes back.
  PF_Err(SV_CALLCONV* PF_CheckoutKeyframe)(PF_ProgPtr effect_ref, PF_ParamIndex param_index, PF_KeyIndex key_index,
                                           A_long* key_timeP0, A_u_long* key_timescaleP0, PF_ParamDef* paramP0);
  PF_Err(SV_CALLCONV* PF_CheckinKeyframe)(PF_ProgPtr effect_ref, PF_ParamDef* paramP);
  // Gives the same time-and-scale pair that PF_CheckoutKeyframe reports, without filling a
  // PF_ParamDef.
  PF_Err(SV_CALLCONV* PF_KeyIndexToTime)(PF_ProgPtr effect_ref, PF_ParamIndex param_index, PF_KeyIndex key_indexP,
                                         A_long* key_timeP, A_u_long* key_timescaleP);
} PF_ParamUtilsSuite2;

// ---------------------------------------------------------------- "PF AE Adv App Suite" 1

#define kPFAdvAppSuite "PF AE Adv App Suite"
#define kPFAdvAppSuiteVersion1 1

// Only the info-drawing entries take arguments; the others take none and return only a PF_Err.
typedef struct PF_AdvAppSuite1 {
  PF_Err(SV_CALLCONV* PF_SetProjectDirty)(void);
  PF_Err(SV_CALLCONV* PF_SaveProject)(void);
  PF_Err(SV_CALLCONV* PF_SaveBackgroundState)(void);
  PF_Err(SV_CALLCONV* PF_ForceForeground)(void);
  PF_Err(SV_CALLCONV* PF_RestoreBackgroundState)(void);
  PF_Err(SV_CALLCONV* PF_RefreshAllWindows)(void);
  // The text variants carry two, three or five strings; PF_InfoDrawText3Plus splits lines two and
  // three into two strings each.
  PF_Err(SV_CALLCONV* PF_InfoDrawText)(const A_char* line1Z0, const A_char* line2Z0);
  PF_Err(SV_CALLCONV* PF_InfoDrawColor)(PF_Pixel color);
  PF_Err(SV_CALLCONV* PF_InfoDrawText3)(const A_char* line1Z0, const A_char* line2Z0, const A_char* line3Z0);
  PF_Err(SV_CALLCONV* PF_InfoDrawText3Plus)(const A_char* line1Z0, const A_char* line2_jusfZ0,
                                            const A_char* line2_jusfZ1, const A_char* line3_jusfZ0,
                                            const A_char* line3_jusfZ1);
  PF_Err(SV_CALLCONV* PF_AppendInfoText)(const A_char* appendZ0);
} PF_AdvAppSuite1;

// ---------------------------------------------------------------- "PF AE App Suite" 6

#define kPFAppSuite "PF AE App Suite"
#define kPFAppSuiteVersion6 6

// No values are declared for this type here; it selects which colour PF_AppGetColor writes.
typedef A_long PF_AppColorType;
typedef A_long PF_CursorType;
// The codes are sparse (0 to 3, then 8 and 41), so they are passed as they are to PF_SetCursor and
// cannot serve as array indices.
enum {
  PF_Cursor_NONE = 0,
  PF_Cursor_CUSTOM = 1,
  PF_Cursor_ARROW = 2,
  PF_Cursor_HOLLOW_ARROW = 3,
  PF_Cursor_WATCH_N_WAIT = 8,
  PF_Cursor_FINGER_POINTER = 41
};

// Three 16-bit unsigned components and no alpha; PF_AppGetBgColor and PF_AppGetColor fill it.
typedef struct PF_App_Color {
  A_u_short red, green, blue;
} PF_App_Color;

typedef struct PF_AppSuite6 {
  PF_Err(SV_CALLCONV* PF_AppGetBgColor)(PF_App_Color* bg_colorP);
  // Holds a slot so that PF_AppGetColor and every later member keep their positions in the table;
  // removing it would shift all of them.
  PF_Err(SV_CALLCONV* reserved_1)(void);
  PF_Err(SV_CALLCONV* PF_AppGetColor)(PF_AppColorType color_type, PF_App_Color* app_colorP);
  PF_Err(SV_CALLCONV* PF_GetPersonalInfo)(void* ppi);
  PF_Err(SV_CALLCONV* PF_GetFontStyleSheet)(A_long sheet, void* font_nameP0, A_short* font_numPS0, A_short* sizePS0,
                                            A_short* stylePS0);
  PF_Err(SV_CALLCONV* PF_SetCursor)(PF_CursorType cursor);
  PF_Err(SV_CALLCONV* PF_IsRenderEngine)(PF_Boolean* render_enginePB);
  // Takes a float sample colour and writes the result to a separate PF_PixelFloat; the flag is
  // passed straight through.
  PF_Err(SV_CALLCONV* PF_AppColorPickerDialog)(const A_char* dialog_title, const PF_PixelFloat* sample_colorP,
                                               PF_Boolean use_ws_to_monitor_xform, PF_PixelFloat* result_colorP);
  PF_Err(SV_CALLCONV* PF_GetMouse)(PF_Point* pointP);
  PF_Err(SV_CALLCONV* PF_InvalidateRect)(const void* contextH, const PF_Rect* rectP0);
  PF_Err(SV_CALLCONV* PF_ConvertLocalToGlobal)(const PF_Point* localP, PF_Point* globalP);
  PF_Err(SV_CALLCONV* PF_GetClickNumber)(A_long* click_numberPL);
} PF_AppSuite6;

// ---------------------------------------------------------------- "PF Effect Custom UI Suite" 1

#define kPFEffectCustomUISuite "PF Effect Custom UI Suite"
#define kPFEffectCustomUISuiteVersion1 1

// A pointer to a struct that is never defined here, so the code can store and pass it but not
// dereference it.
typedef struct _DRAWBOT_DrawContext* DRAWBOT_DrawRef;

typedef struct PF_EffectCustomUISuite1 {
  PF_Err(SV_CALLCONV* PF_GetDrawingReference)(const PF_ContextH effect_contextH, DRAWBOT_DrawRef* referenceP0);
} PF_EffectCustomUISuite1;

// ---------------------------------------------------------------- "AE Plugin Helper Suite" 1

#define kAEPluginHelperSuite "AE Plugin Helper Suite"
#define kAEPluginHelperSuiteVersion1 1

typedef A_long PF_SuiteTool;
// Only NONE and ARROW are given values; ROTATE, SHAPE and PEN count on from ARROW, so they are 2,
// 3 and 4.
enum { PF_SuiteTool_NONE = 0, PF_SuiteTool_ARROW = 1, PF_SuiteTool_ROTATE, PF_SuiteTool_SHAPE, PF_SuiteTool_PEN };

typedef struct PF_HelperSuite1 {
  PF_Err(SV_CALLCONV* PF_GetCurrentTool)(PF_SuiteTool* toolP);
} PF_HelperSuite1;

// ---------------------------------------------------------------- "PF World Suite" 2

#define kPFWorldSuite "PF World Suite"
#define kPFWorldSuiteVersion2 2

// The layout of a world's pixels, a four-character code.
typedef A_long PF_PixelFormat;
enum {
  PF_PixelFormat_ARGB32 = PF_FOUR_CHAR_CODE('a', 'r', 'g', 'b'),  // 8 bits per channel
  PF_PixelFormat_ARGB64 = PF_FOUR_CHAR_CODE('a', 'e', '1', '6'),  // 16 bits per channel (15 used)
  PF_PixelFormat_ARGB128 = PF_FOUR_CHAR_CODE('a', 'e', '3', '2'), // 32-bit float channels
  PF_PixelFormat_BGRA32 = PF_FOUR_CHAR_CODE('b', 'g', 'r', 'a')   // 8 bits per channel, blue first
};

// PF_NewWorld writes a world of the given size and format into worldP, PF_DisposeWorld takes such
// a world back, and PF_GetPixelFormat reads one of the codes above from an existing world.
typedef struct PF_WorldSuite2 {
  PF_Err(SV_CALLCONV* PF_NewWorld)(PF_ProgPtr effect_ref, A_long widthL, A_long heightL, PF_Boolean clear_pixB,
                                   PF_PixelFormat pixel_format, PF_EffectWorld* worldP);
  PF_Err(SV_CALLCONV* PF_DisposeWorld)(PF_ProgPtr effect_ref, PF_EffectWorld* worldP);
  PF_Err(SV_CALLCONV* PF_GetPixelFormat)(const PF_EffectWorld* worldP, PF_PixelFormat* pixel_formatP);
} PF_WorldSuite2;

// ---------------------------------------------------------------- "PF ColorParamSuite" 1

#define kPFColorParamSuite "PF ColorParamSuite"
#define kPFColorParamSuiteVersion1 1

// Takes a colour parameter's definition and writes its colour as a PF_PixelFloat.
typedef struct PF_ColorParamSuite1 {
  PF_Err(SV_CALLCONV* PF_GetFloatingPointColorFromColorDef)(PF_ProgPtr effect_ref, const PF_ParamDef* color_param_defP,
                                                            PF_PixelFloat* float_colorP);
} PF_ColorParamSuite1;

// ---------------------------------------------------------------- "PF Handle Suite" 2

#define kPFHandleSuite "PF Handle Suite"
#define kPFHandleSuiteVersion2 2

// Only host_resize_handle reports a PF_Err; the other entries report through their return values.
typedef struct PF_HandleSuite2 {
  PF_Handle(SV_CALLCONV* host_new_handle)(A_u_long size);
  // Returns a raw pointer into the handle's block, while host_unlock_handle takes the handle, not
  // that pointer.
  void*(SV_CALLCONV* host_lock_handle)(PF_Handle pf_handle);
  void(SV_CALLCONV* host_unlock_handle)(PF_Handle pf_handle);
  void(SV_CALLCONV* host_dispose_handle)(PF_Handle pf_handle);
  A_u_long(SV_CALLCONV* host_get_handle_size)(PF_Handle pf_handle);
  // Takes the new size first and a pointer to the caller's handle, so the call can write a
  // different handle back.
  PF_Err(SV_CALLCONV* host_resize_handle)(A_u_long new_sizeL, PF_Handle* handlePH);
} PF_HandleSuite2;

// ---------------------------------------------------------------- mask paths

typedef A_u_long PF_PathID;                        // a mask of the layer, as PF_PathDef::path_id holds it
typedef struct PF_PathOutline_* PF_PathOutlinePtr; // a checked-out mask shape

// One vertex of a mask shape: the point and its two tangents, in layer pixels.
typedef struct PF_PathVertex {
  PF_FpLong x, y;
  PF_FpLong tan_in_x, tan_in_y;
  PF_FpLong tan_out_x, tan_out_y;
} PF_PathVertex;

// ---------------------------------------------------------------- "PF Path Query Suite" 1

#define kPFPathQuerySuite "PF Path Query Suite"
#define kPFPathQuerySuiteVersion1 1

// The calls chain by type: PF_NumPaths gives the index count, PF_PathInfo turns an index into a
// PF_PathID, PF_CheckoutPath turns that id and a time into a PF_PathOutlinePtr, and PF_CheckinPath
// takes the outline back under the same id.
typedef struct PF_PathQuerySuite1 {
  PF_Err(SV_CALLCONV* PF_NumPaths)(PF_ProgPtr effect_ref, A_long* num_pathsPL);
  PF_Err(SV_CALLCONV* PF_PathInfo)(PF_ProgPtr effect_ref, A_long indexL, PF_PathID* unique_idP);
  // The time is given as a time, a step and a scale, the same triple PF_IsIdenticalCheckout uses.
  PF_Err(SV_CALLCONV* PF_CheckoutPath)(PF_ProgPtr effect_ref, PF_PathID unique_id, A_long what_time, A_long time_step,
                                       A_u_long time_scale, PF_PathOutlinePtr* pathPP);
  PF_Err(SV_CALLCONV* PF_CheckinPath)(PF_ProgPtr effect_ref, PF_PathID unique_id, PF_Boolean changedB,
                                      PF_PathOutlinePtr pathP);
} PF_PathQuerySuite1;

// ---------------------------------------------------------------- "PF Path Data Suite" 1

#define kPFPathDataSuite "PF Path Data Suite"
#define kPFPathDataSuiteVersion1 1

// Each call reads a PF_PathOutlinePtr that PF_CheckoutPath produced; none of them checks an
// outline out itself.
typedef struct PF_PathDataSuite1 {
  PF_Err(SV_CALLCONV* PF_PathIsOpen)(PF_ProgPtr effect_ref, PF_PathOutlinePtr pathP, PF_Boolean* openPB);
  PF_Err(SV_CALLCONV* PF_PathNumSegments)(PF_ProgPtr effect_ref, PF_PathOutlinePtr pathP, A_long* num_segmentsPL);
  // Writes one PF_PathVertex, the point and both tangents, for the vertex which_pointL.
  PF_Err(SV_CALLCONV* PF_PathVertexInfo)(PF_ProgPtr effect_ref, PF_PathOutlinePtr pathP, A_long which_pointL,
                                         PF_PathVertex* vertexP);
} PF_PathDataSuite1;

#ifdef __cplusplus
} // extern "C"
#endif
