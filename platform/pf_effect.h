// The compositing host's effect interface: the records, selectors, flags,
// error codes and callback tables that an effect plug-in exchanges with its
// host through EntryPointFunc.
//
// Declarations only. Names are the host's; values that the plug-ins rely on
// (flag bits, error codes, version packing) are the host's values, the rest of
// the layout is ours and shared by the plug-ins and svhost, which are always
// built together.
#pragma once

#include <stdint.h>
#include <stddef.h>

// The calling convention of every function that crosses between host and
// plug-in: the entry point, the callbacks and suite functions the host hands
// out, and the hooks and pixel functions a plug-in hands to the host. Empty
// where host and plug-in are built for the same system (Linux, or Windows with
// MinGW); the Windows x64 convention where a Linux host built with Winelib
// (SV_WINELIB) calls Windows plug-ins and is called back by them. It is part of
// every function pointer type below, so a host function of another convention
// does not compile.
#ifdef SV_WINELIB
#define SV_CALLCONV __attribute__((ms_abi))
#else
#define SV_CALLCONV
#endif

#ifdef __cplusplus
extern "C" {
#endif

// ---------------------------------------------------------------- basic types

typedef int32_t A_long;
// Every basic type is built on a fixed-width type from stdint.h, so each record field has the same
// size under every compiler that builds host or plug-in, which a plain long would not give: it is
// 64 bits on Linux and 32 on Windows.
typedef uint32_t A_u_long;
typedef int16_t A_short;
typedef uint16_t A_u_short;
typedef char A_char;
typedef uint8_t A_u_char;
// One byte wide, so a boolean field inside a record takes one byte, not the four of an int.
typedef uint8_t A_Boolean;
typedef double A_FpLong;
typedef float A_FpShort;
// The same width as PF_Err, so either one can hold an error code from the list below.
typedef int32_t A_Err;

typedef A_long PF_Err;
// The raw integer is the value times 65536: 1.5 is stored as 98304 (0x00018000), and -1.0 as
// 0xFFFF0000. Converting back means dividing by 65536.0, not shifting, or the fraction is lost.
typedef A_long PF_Fixed;    // 16.16 fixed point
// Unsigned 16.16 reaches just under 65536.0, twice the range of PF_Fixed, and has no negative
// values.
typedef A_u_long PF_UFixed; // unsigned 16.16
typedef A_long PF_ParamIndex;
typedef A_long PF_ParamValue;
// One byte, like A_Boolean.
typedef A_u_char PF_Boolean;
typedef double PF_FpLong;
typedef float PF_FpShort;

// value is signed and scale unsigned, so a time can be negative while its scale cannot.
typedef struct A_Time {
  A_long value;
  A_u_long scale;
} A_Time;

// den is unsigned, so the sign of the ratio lives in num alone.
typedef struct A_Ratio {
  A_long num;
  A_u_long den;
} A_Ratio;

// The same layout as A_Ratio, but a distinct type, so one does not convert to the other without a
// cast.
typedef struct PF_RationalScale {
  A_long num;
  A_u_long den;
} PF_RationalScale;

typedef struct PF_Point {
  A_long h, v;
} PF_Point;

// Both coordinates are 16.16 fixed, as taken and returned by the point conversions in
// PF_EventCallbacks.
typedef struct PF_FixedPoint {
  PF_Fixed x, y;
} PF_FixedPoint;

// Stores four edges rather than the origin and size that DRAWBOT_RectF32 and DRAWBOT_Rect32 hold,
// so converting between the two kinds means adding or subtracting edges, not copying fields.
typedef struct PF_Rect {
  A_long left, top, right, bottom;
} PF_Rect;

// The same layout as PF_Rect but a separate type; passing one where the other is wanted needs a
// cast.
typedef struct PF_LRect {
  A_long left, top, right, bottom;
} PF_LRect;

// 8-bit pixel in the host's channel order.
typedef struct PF_Pixel {
  // Four one-byte channels with alpha first, so in memory the bytes run A, R, G, B, the byte order
  // named by the Drawbot ARGB pixel layouts.
  A_u_char alpha, red, green, blue;
} PF_Pixel;
typedef PF_Pixel PF_Pixel8;

typedef struct PF_Pixel16 {
  // Eight bytes a pixel, with channels in the same order as PF_Pixel.
  A_u_short alpha, red, green, blue;
} PF_Pixel16;

typedef struct PF_PixelFloat {
  // Sixteen bytes a pixel, with float channels in the same order.
  PF_FpShort alpha, red, green, blue;
} PF_PixelFloat;
typedef PF_PixelFloat PF_Pixel32;

// A relocatable block of host memory: a pointer to the block's pointer.
typedef void** PF_Handle;

// The struct is never defined, so a plug-in cannot dereference the pointer; it only hands it back
// as effect_ref to the callbacks.
typedef struct PF_ProgPtr_* PF_ProgPtr; // identifies the effect instance to the host

// ---------------------------------------------------------------- errors

enum {
  // Success is zero, so any nonzero PF_Err means failure and tests read "if (err)".
  PF_Err_NONE = 0,
  PF_Err_OUT_OF_MEMORY = 4,
  PF_Err_INTERNAL_STRUCT_DAMAGED = 512,
  PF_Err_INVALID_INDEX = 513,
  PF_Err_UNRECOGNIZED_PARAM_TYPE = 514,
  PF_Err_INVALID_CALLBACK = 515,
  PF_Err_BAD_CALLBACK_PARAM = 516,
  // Sits among the errors and travels the same way, as a nonzero return value.
  PF_Interrupt_CANCEL = 517,
  PF_Err_CANNOT_PARSE_KEYFRAME_TEXT = 518
};

// ---------------------------------------------------------------- version

enum { PF_Stage_DEVELOP = 0, PF_Stage_ALPHA = 1, PF_Stage_BETA = 2, PF_Stage_RELEASE = 3 };

// Packs five fields into one 32-bit word, each masked to its width: vers 7 bits at bit 19, subvers
// 4 at 15, bugvers 4 at 11, stage 2 at 9, build 9 at 0. PF_VERSION(1, 2, 3, PF_Stage_RELEASE, 4)
// is 524288 + 65536 + 6144 + 1536 + 4 = 597508. Too-large parts are cut off silently, so a build
// of 512 packs as 0.
#define PF_VERSION(vers, subvers, bugvers, stage, build)                                                         \
  ((A_u_long)((((vers)&0x7F) << 19) | (((subvers)&0xF) << 15) | (((bugvers)&0xF) << 11) | (((stage)&0x3) << 9) | \
              ((build)&0x1FF)))

typedef struct PF_SpecVersion {
  A_short major;
  A_short minor;
} PF_SpecVersion;

// ---------------------------------------------------------------- commands

typedef A_long PF_Cmd;
// Selectors take their numbers from their position, starting at 0, so PF_Cmd_RENDER is 11 and
// PF_Cmd_EVENT is 15.
enum {
  PF_Cmd_ABOUT = 0,
  PF_Cmd_GLOBAL_SETUP,
  // The unused and reserved entries hold their places; deleting one would renumber every later
  // selector, moving PF_Cmd_RENDER from 11 to 10.
  PF_Cmd_UNUSED_0,
  PF_Cmd_GLOBAL_SETDOWN,
  PF_Cmd_PARAMS_SETUP,
  PF_Cmd_SEQUENCE_SETUP,
  PF_Cmd_SEQUENCE_RESETUP,
  PF_Cmd_SEQUENCE_FLATTEN,
  PF_Cmd_SEQUENCE_SETDOWN,
  PF_Cmd_DO_DIALOG,
  PF_Cmd_FRAME_SETUP,
  PF_Cmd_RENDER,
  PF_Cmd_FRAME_SETDOWN,
  PF_Cmd_USER_CHANGED_PARAM,
  PF_Cmd_UPDATE_PARAMS_UI,
  PF_Cmd_EVENT,
  PF_Cmd_GET_EXTERNAL_DEPENDENCIES,
  PF_Cmd_COMPLETELY_GENERAL,
  PF_Cmd_QUERY_DYNAMIC_FLAGS,
  PF_Cmd_AUDIO_RENDER,
  PF_Cmd_AUDIO_SETUP,
  PF_Cmd_AUDIO_SETDOWN,
  PF_Cmd_ARBITRARY_CALLBACK,
  PF_Cmd_SMART_PRE_RENDER,
  PF_Cmd_SMART_RENDER,
  PF_Cmd_RESERVED1,
  PF_Cmd_RESERVED2,
  PF_Cmd_RESERVED3,
  PF_Cmd_GET_FLATTENED_SEQUENCE_DATA,
  PF_Cmd_TRANSLATE_PARAMS_TO_PREFS,
  PF_Cmd_RESERVED4,
  PF_Cmd_SMART_RENDER_GPU,
  PF_Cmd_GPU_DEVICE_SETUP,
  PF_Cmd_GPU_DEVICE_SETDOWN,
  // Not a command: the count, 34, usable as a loop bound or table size.
  PF_Cmd_NUM_CMDS
};

// ---------------------------------------------------------------- out flags

typedef A_long PF_OutFlags;
// Each flag is one bit, combined with | into PF_OutData.out_flags. The highest, 1L << 30, still
// fits as a positive A_long; bit 31 would not.
enum {
  PF_OutFlag_NONE = 0,
  PF_OutFlag_KEEP_RESOURCE_OPEN = 1L << 0,
  PF_OutFlag_WIDE_TIME_INPUT = 1L << 1,
  PF_OutFlag_NON_PARAM_VARY = 1L << 2,
  // Reserved bits keep the later flags on their own bit positions.
  PF_OutFlag_RESERVED6 = 1L << 3,
  PF_OutFlag_SEQUENCE_DATA_NEEDS_FLATTENING = 1L << 4,
  PF_OutFlag_I_DO_DIALOG = 1L << 5,
  PF_OutFlag_USE_OUTPUT_EXTENT = 1L << 6,
  PF_OutFlag_SEND_DO_DIALOG = 1L << 7,
  PF_OutFlag_DISPLAY_ERROR_MESSAGE = 1L << 8,
  PF_OutFlag_I_EXPAND_BUFFER = 1L << 9,
  PF_OutFlag_PIX_INDEPENDENT = 1L << 10,
  PF_OutFlag_I_WRITE_INPUT_BUFFER = 1L << 11,
  PF_OutFlag_I_SHRINK_BUFFER = 1L << 12,
  PF_OutFlag_WORKS_IN_PLACE = 1L << 13,
  PF_OutFlag_RESERVED8 = 1L << 14,
  PF_OutFlag_CUSTOM_UI = 1L << 15,
  PF_OutFlag_RESERVED7 = 1L << 16,
  PF_OutFlag_REFRESH_UI = 1L << 17,
  PF_OutFlag_NOP_RENDER = 1L << 18,
  PF_OutFlag_I_USE_SHUTTER_ANGLE = 1L << 19,
  PF_OutFlag_I_USE_AUDIO = 1L << 20,
  PF_OutFlag_I_AM_OBSOLETE = 1L << 21,
  PF_OutFlag_FORCE_RERENDER = 1L << 22,
  PF_OutFlag_PiPL_OVERRIDES_OUTDATA_OUTFLAGS = 1L << 23,
  PF_OutFlag_I_HAVE_EXTERNAL_DEPENDENCIES = 1L << 24,
  PF_OutFlag_DEEP_COLOR_AWARE = 1L << 25,
  PF_OutFlag_SEND_UPDATE_PARAMS_UI = 1L << 26,
  PF_OutFlag_AUDIO_FLOAT_ONLY = 1L << 27,
  PF_OutFlag_AUDIO_IIR = 1L << 28,
  PF_OutFlag_I_SYNTHESIZE_AUDIO = 1L << 29,
  PF_OutFlag_AUDIO_EFFECT_TOO = 1L << 30
};

typedef A_long PF_OutFlags2;
// Only the empty value is declared for the second flag word.
enum { PF_OutFlag2_NONE = 0 };

// ---------------------------------------------------------------- parameters

typedef A_long PF_ParamType;
// Starts at -1 for the reserved type, then counts from 0: PF_Param_POPUP is 7 and
// PF_Param_POINT_3D is 18. param_type in PF_ParamDef picks which member of PF_ParamDefUnion holds
// data.
enum {
  PF_Param_RESERVED = -1,
  PF_Param_LAYER = 0,
  PF_Param_SLIDER,
  PF_Param_FIX_SLIDER,
  PF_Param_ANGLE,
  PF_Param_CHECKBOX,
  PF_Param_COLOR,
  PF_Param_POINT,
  PF_Param_POPUP,
  PF_Param_CUSTOM,
  PF_Param_NO_DATA,
  PF_Param_FLOAT_SLIDER,
  PF_Param_ARBITRARY_DATA,
  PF_Param_PATH,
  PF_Param_GROUP_START,
  PF_Param_GROUP_END,
  PF_Param_BUTTON,
  PF_Param_RESERVED2,
  PF_Param_RESERVED3,
  PF_Param_POINT_3D
};

typedef A_long PF_ParamFlags;
enum {
  PF_ParamFlag_RESERVED1 = 1L << 0,
  PF_ParamFlag_CANNOT_TIME_VARY = 1L << 1,
  PF_ParamFlag_CANNOT_INTERP = 1L << 2,
  PF_ParamFlag_RESERVED2 = 1L << 3,
  PF_ParamFlag_RESERVED3 = 1L << 4,
  PF_ParamFlag_COLLAPSE_TWIRLY = 1L << 5,
  // An alias of the same bit, 32, so testing either name tests the same flag.
  PF_ParamFlag_START_COLLAPSED = PF_ParamFlag_COLLAPSE_TWIRLY,
  PF_ParamFlag_SUPERVISE = 1L << 6,
  PF_ParamFlag_USE_VALUE_FOR_OLD_PROJECTS = 1L << 7,
  PF_ParamFlag_LAYER_PARAM_IS_TRACKMATTE = 1L << 8,
  PF_ParamFlag_EXCLUDE_FROM_HAVE_INPUTS_CHANGED = 1L << 9,
  PF_ParamFlag_SKIP_REVEAL_WHEN_UNHIDDEN = 1L << 10
};

typedef A_long PF_ParamUIFlags;
enum {
  PF_PUI_NONE = 0,
  PF_PUI_TOPIC = 1L << 0,
  PF_PUI_CONTROL = 1L << 1,
  PF_PUI_STD_CONTROL_ONLY = 1L << 2,
  PF_PUI_NO_ECW_UI = 1L << 3,
  PF_PUI_ECW_SEPARATOR = 1L << 4,
  PF_PUI_DISABLED = 1L << 5,
  PF_PUI_DONT_ERASE_TOPIC = 1L << 6,
  PF_PUI_DONT_ERASE_CONTROL = 1L << 7,
  PF_PUI_RADIO_BUTTON = 1L << 8,
  PF_PUI_INVISIBLE = 1L << 9
};

typedef A_long PF_ChangeFlags;
// Bit flags that share their four bytes with the parameter id in PF_ParamDef.uu.
enum {
  PF_ChangeFlag_NONE = 0,
  PF_ChangeFlag_CHANGED_VALUE = 1L << 0,
  PF_ChangeFlag_RESERVED = 1L << 1,
  PF_ChangeFlag_SET_TO_VARY = 1L << 2,
  PF_ChangeFlag_SET_TO_CONSTANT = 1L << 3
};

typedef A_long PF_ValueDisplayFlags;
// Stored in the A_short display_flags of the slider records; both bits, 1 and 2, fit there.
enum { PF_ValueDisplayFlag_NONE = 0, PF_ValueDisplayFlag_PERCENT = 1 << 0, PF_ValueDisplayFlag_PIXEL = 1 << 1 };

// Values for the dephault field of a layer parameter.
enum { PF_LayerDefault_MYSELF = -1, PF_LayerDefault_NONE = 0 };

// The name and message arrays are one longer than these limits to hold the terminating NUL: 31
// gives the char name[32] fields, 255 gives the 256 bytes of return_msg.
enum { PF_MAX_EFFECT_PARAM_NAME_LEN = 31, PF_MAX_EFFECT_MSG_LEN = 255, PF_MAX_EFFECT_NAME_LEN = 31 };

// ---------------------------------------------------------------- images

typedef A_long PF_WorldFlags;
// Bits in world_flags. A deep world still reaches its pixels through the PF_Pixel* data field, so
// code reading it casts data to PF_Pixel16*.
enum {
  PF_WorldFlag_DEEP = 1L << 0,
  PF_WorldFlag_WRITEABLE = 1L << 1,
  PF_WorldFlag_RESERVED0 = 1L << 24,
  PF_WorldFlag_RESERVED1 = 1L << 25
};

typedef A_long PF_Field;
enum { PF_Field_FRAME = 0, PF_Field_UPPER = 1, PF_Field_LOWER = 2 };

typedef A_long PF_Quality;
enum { PF_Quality_LO = 0, PF_Quality_HI = 1 };

// An image: 8-bit worlds hold PF_Pixel, deep (16-bit) worlds PF_Pixel16; the
// host's pixel format suite tells 32-bit float worlds apart.
typedef struct PF_LayerDef {
  // The two reserved pointers are kept so that every later field stays at its offset.
  void* reserved0;
  void* reserved1;
  PF_WorldFlags world_flags;
  PF_Pixel* data;
  // Bytes from the start of one row to the next, which may exceed width times pixel size; pixel
  // (x, y) is at (char*)data + y * rowbytes + x * pixel size, so with 4-byte pixels and rowbytes
  // 416, pixel (3, 2) starts at byte 844.
  A_long rowbytes;
  A_long width;
  A_long height;
  PF_Rect extent_hint;
  void* platform_ref;
  A_long reserved_long1;
  void* reserved_long4;
  PF_RationalScale pix_aspect_ratio;
  void* reserved_long2;
  A_long origin_x;
  A_long origin_y;
  A_long reserved_long3;
  A_long dephault; // layer parameters: PF_LayerDefault_NONE or _MYSELF
} PF_LayerDef;
// An alias, so any utility taking PF_EffectWorld* accepts a PF_LayerDef* unchanged.
typedef PF_LayerDef PF_EffectWorld;

// ---------------------------------------------------------------- parameter values

typedef struct PF_SliderDef {
  // An integer slider with two ranges, valid_min to valid_max and slider_min to slider_max, plus
  // its default.
  PF_ParamValue value;
  // Each text field holds at most 31 characters plus the terminator.
  A_char value_str[32];
  A_char value_desc[32];
  PF_ParamValue valid_min, valid_max;
  PF_ParamValue slider_min, slider_max;
  PF_ParamValue dephault;
} PF_SliderDef;

// The value, both ranges and the default are 16.16 fixed, so a slider_max of 100.0 is stored as
// 6553600.
typedef struct PF_FixedSliderDef {
  PF_Fixed value;
  A_char value_str[32];
  A_char value_desc[32];
  PF_Fixed valid_min, valid_max;
  PF_Fixed slider_min, slider_max;
  PF_Fixed dephault;
  A_short precision;
  A_short display_flags;
} PF_FixedSliderDef;

// The value is a double, but the ranges and default are floats, so a limit is rounded to float
// precision before comparisons with the value.
typedef struct PF_FloatSliderDef {
  PF_FpLong value;
  PF_FpLong phase;
  A_char value_desc[32];
  PF_FpShort valid_min, valid_max;
  PF_FpShort slider_min, slider_max;
  PF_FpShort dephault;
  A_short precision;
  A_short display_flags;
  A_long fs_flags;
  PF_FpShort curve_tolerance;
} PF_FloatSliderDef;

// All four fields are 16.16 fixed, so 90.0 is stored as 5898240.
typedef struct PF_AngleDef {
  PF_Fixed value;
  PF_Fixed dephault;
  PF_Fixed valid_min, valid_max;
} PF_AngleDef;

// value is a full 32-bit PF_ParamValue while dephault is one byte; the reserved fields pad out to
// the u_name pointer.
typedef struct PF_CheckBoxDef {
  PF_ParamValue value;
  PF_Boolean dephault;
  A_char reserved;
  A_short reserved1;
  const A_char* u_name; // text beside the box
} PF_CheckBoxDef;

// Both colours are 8-bit PF_Pixel, so a deep colour does not fit here.
typedef struct PF_ColorDef {
  PF_Pixel value;
  PF_Pixel dephault;
} PF_ColorDef;

// The three reserved bytes and the one-byte restrict_bounds fill four bytes, so the defaults after
// them keep 4-byte alignment.
typedef struct PF_PointDef {
  PF_Fixed x_value;
  PF_Fixed y_value;
  A_char reserved[3];
  PF_Boolean restrict_bounds;
  // Half the layer, 50 percent, is stored as 50 << 16 = 3276800.
  PF_Fixed x_dephault; // percent of the layer, 16.16
  PF_Fixed y_dephault;
} PF_PointDef;

// num_choices counts the '|'-separated items of u_names: "A|B|C" has two separators and three
// choices.
typedef struct PF_PopupDef {
  PF_ParamValue value;
  A_short num_choices;
  A_short dephault;
  const A_char* u_names; // items separated by '|'
} PF_PopupDef;

// Default and current value are host handles, so their data is reached through host_lock_handle
// and sized with host_get_handle_size.
typedef struct PF_ArbitraryDef {
  A_short id;
  A_short pad;
  PF_Handle dephault;
  PF_Handle value;
  void* refconPV;
} PF_ArbitraryDef;

typedef struct PF_PathDef {
  A_u_long path_id; // PF_PathID
  A_long reserved0;
  A_long dephault;
} PF_PathDef;

// As large as its largest member whatever the parameter type, and only the member chosen by
// param_type holds meaningful data.
typedef union PF_ParamDefUnion {
  PF_LayerDef ld;
  PF_SliderDef sd;
  PF_FixedSliderDef fd;
  PF_AngleDef ad;
  PF_CheckBoxDef bd;
  PF_ColorDef cd;
  PF_PointDef td;
  PF_PopupDef pd;
  PF_FloatSliderDef fs_d;
  PF_ArbitraryDef arb_d;
  PF_PathDef path_d;
} PF_ParamDefUnion;

// uu is one four-byte slot read as either id or change_flags; writing one overwrites the other.
typedef struct PF_ParamDef {
  union {
    A_long id;
    PF_ChangeFlags change_flags;
  } uu;
  PF_ParamUIFlags ui_flags;
  A_short ui_width;
  A_short ui_height;
  PF_ParamType param_type;
  // 32 bytes, PF_MAX_EFFECT_PARAM_NAME_LEN plus the terminator.
  A_char name[32];
  PF_ParamFlags flags;
  A_long unused;
  PF_ParamDefUnion u;
} PF_ParamDef;
// An array of pointers, the shape of the params argument of PF_EffectEntry, indexed by parameter
// index.
typedef PF_ParamDef* PF_ParamList[];

// ---------------------------------------------------------------- custom UI

enum {
  // Bits combined into PF_CustomUIInfo.events.
  PF_CustomEFlag_NONE = 0,
  PF_CustomEFlag_EFFECT = 1L << 0,
  PF_CustomEFlag_COMP = 1L << 1,
  PF_CustomEFlag_LAYER = 1L << 2,
  PF_CustomEFlag_PREVIEW = 1L << 3
};

// Handed to register_ui in PF_InteractCallbacks; events takes the PF_CustomEFlag bits, and each
// width, height and alignment triple belongs to one kind of panel.
typedef struct PF_CustomUIInfo {
  A_long events;
  A_long comp_ui_width;
  A_long comp_ui_height;
  A_long comp_ui_alignment;
  A_long layer_ui_width;
  A_long layer_ui_height;
  A_long layer_ui_alignment;
  A_long preview_ui_width;
  A_long preview_ui_height;
  A_long preview_ui_alignment;
} PF_CustomUIInfo;

// ---------------------------------------------------------------- events

typedef A_long PF_EventType;
// Numbered from 0, so PF_Event_DRAW is 4 and PF_Event_NUM_EVENTS, 11, is a count rather than an
// event.
enum {
  PF_Event_NEW_CONTEXT = 0,
  PF_Event_ACTIVATE,
  PF_Event_DO_CLICK,
  PF_Event_DRAG,
  PF_Event_DRAW,
  PF_Event_DEACTIVATE,
  PF_Event_CLOSE_CONTEXT,
  PF_Event_IDLE,
  PF_Event_ADJUST_CURSOR,
  PF_Event_KEYDOWN,
  PF_Event_MOUSE_EXITED,
  PF_Event_NUM_EVENTS
};

typedef A_long PF_WindowType;
// PF_Window_NONE is -1, outside the 0-based window numbers.
enum { PF_Window_NONE = -1, PF_Window_COMP = 0, PF_Window_LAYER = 1, PF_Window_EFFECT = 2 };

typedef A_long PF_EventOutFlags;
// Bits for PF_EventExtra.evt_out_flags.
enum {
  PF_EO_NONE = 0,
  PF_EO_HANDLED_EVENT = 1L << 0,
  PF_EO_ALWAYS_UPDATE = 1L << 1,
  PF_EO_NEVER_UPDATE = 1L << 2,
  PF_EO_UPDATE_NOW = 1L << 3
};

typedef A_long PF_EventInFlags;
// Bits for PF_EventExtra.evt_in_flags.
enum { PF_EI_NONE = 0, PF_EI_DONT_DRAW = 1L << 0 };

typedef A_long PF_Modifiers;

typedef struct PF_ContextRecord {
  A_long magic;
  PF_WindowType w_type;
  A_long reserved_flt;
  void* reserved_data;
  A_long reserved0;
  void* cgrafptr;
  A_long index; // the parameter index of an effect-panel control
} PF_ContextRecord;
// A plain pointer to the record, not a pointer to a pointer like PF_Handle.
typedef PF_ContextRecord* PF_ContextH;

typedef struct PF_DoClickEventInfo {
  A_u_long when;
  PF_Point screen_point;
  A_long num_clicks;
  PF_Modifiers modifiers;
  // intptr_t slots, so each can hold a pointer as well as an integer on both 32- and 64-bit
  // builds.
  intptr_t continue_refcon[4];
  PF_Boolean send_drag;
  PF_Boolean last_time;
} PF_DoClickEventInfo;

typedef struct PF_DrawEventInfo {
  PF_Rect update_rect;
  A_long depth;
} PF_DrawEventInfo;

typedef struct PF_AdjustCursorEventInfo {
  PF_Point screen_point;
  PF_Modifiers modifiers;
  A_long set_cursor;
} PF_AdjustCursorEventInfo;

// do_click and drag have the same type and share storage, so one handler can read the same fields
// for both events. e_type in PF_EventExtra picks the member that is valid.
typedef union PF_EventUnion {
  PF_DoClickEventInfo do_click;
  PF_DoClickEventInfo drag;
  PF_DrawEventInfo draw;
  PF_AdjustCursorEventInfo adjust_cursor;
} PF_EventUnion;

typedef struct PF_EffectWindowInfo {
  PF_ParamIndex index;
  PF_Rect area;
  PF_Rect current_frame;
  A_long param_state;
} PF_EffectWindowInfo;

// Point conversions between the coordinate spaces of the event's panel.
typedef struct PF_EventCallbacks {
  // Passed back as the first argument of each conversion below.
  void* refcon;
  PF_Err(SV_CALLCONV* layer_to_comp)(void* refcon, PF_ContextH context, A_long curr_time, A_long time_scale,
                                     PF_FixedPoint* pt);
  PF_Err(SV_CALLCONV* comp_to_layer)(void* refcon, PF_ContextH context, A_long curr_time, A_long time_scale,
                                     PF_FixedPoint* pt);
  PF_Err(SV_CALLCONV* get_comp2layer_xform)(void* refcon, PF_ContextH context, A_long curr_time, A_long time_scale,
                                            A_long* exists, void* c2l);
  PF_Err(SV_CALLCONV* get_layer2comp_xform)(void* refcon, PF_ContextH context, A_long curr_time, A_long time_scale,
                                            void* l2c);
  PF_Err(SV_CALLCONV* source_to_frame)(void* refcon, PF_ContextH context, PF_FixedPoint* pt);
  PF_Err(SV_CALLCONV* frame_to_source)(void* refcon, PF_ContextH context, PF_FixedPoint* pt);
  PF_Err(SV_CALLCONV* info_draw_color)(void* refcon, PF_Pixel color);
  PF_Err(SV_CALLCONV* info_draw_text)(void* refcon, const A_char* text1, const A_char* text2);
} PF_EventCallbacks;

// Ties one event together: the context, the event type that picks the member of u, the panel's
// window info, the conversion callbacks and the in and out flag words.
typedef struct PF_EventExtra {
  PF_ContextH contextH;
  PF_EventType e_type;
  PF_EventUnion u;
  PF_EffectWindowInfo effect_win;
  PF_EventCallbacks cbs;
  PF_EventInFlags evt_in_flags;
  PF_EventOutFlags evt_out_flags;
} PF_EventExtra;

// ---------------------------------------------------------------- callbacks

typedef struct PF_InData PF_InData;
// Declared but not defined here; only a pointer to it appears, in PF_InData.pica_basicP.
typedef struct SPBasicSuite SPBasicSuite;

// The host's maths and text routines, reached through in_data->utils->ansi.
typedef struct PF_ANSICallbacks {
  // Each routine takes and returns double and carries SV_CALLCONV, so under a Winelib host it is
  // called with the Windows convention.
  A_FpLong(SV_CALLCONV* atan)(A_FpLong);
  A_FpLong(SV_CALLCONV* atan2)(A_FpLong y, A_FpLong x);
  A_FpLong(SV_CALLCONV* ceil)(A_FpLong);
  A_FpLong(SV_CALLCONV* cos)(A_FpLong);
  A_FpLong(SV_CALLCONV* exp)(A_FpLong);
  A_FpLong(SV_CALLCONV* fabs)(A_FpLong);
  A_FpLong(SV_CALLCONV* floor)(A_FpLong);
  A_FpLong(SV_CALLCONV* fmod)(A_FpLong x, A_FpLong y);
  A_FpLong(SV_CALLCONV* hypot)(A_FpLong x, A_FpLong y);
  A_FpLong(SV_CALLCONV* log)(A_FpLong);
  A_FpLong(SV_CALLCONV* log10)(A_FpLong);
  A_FpLong(SV_CALLCONV* pow)(A_FpLong x, A_FpLong y);
  A_FpLong(SV_CALLCONV* sin)(A_FpLong);
  A_FpLong(SV_CALLCONV* sqrt)(A_FpLong);
  A_FpLong(SV_CALLCONV* tan)(A_FpLong);
  // Takes no buffer size, so the buffer must hold the whole formatted text and its terminator.
  int(SV_CALLCONV* sprintf)(A_char* buffer, const A_char* format, ...);
  A_char*(SV_CALLCONV* strcpy)(A_char* dest, const A_char* src);
  A_FpLong(SV_CALLCONV* asin)(A_FpLong);
  A_FpLong(SV_CALLCONV* acos)(A_FpLong);
} PF_ANSICallbacks;

// An array type; as a parameter it becomes A_long*, so RGBtoHLS writes straight into the caller's
// three-element array.
typedef A_long PF_HLS_Pixel[3]; // hue, lightness, saturation as PF_Fixed

typedef struct PF_ColorCallbacks {
  PF_Err(SV_CALLCONV* RGBtoHLS)(PF_ProgPtr effect_ref, PF_Pixel* rgb, PF_HLS_Pixel hls);
  PF_Err(SV_CALLCONV* HLStoRGB)(PF_ProgPtr effect_ref, PF_HLS_Pixel hls, PF_Pixel* rgb);
  // yiq likewise becomes a pointer, so the result lands in the caller's array.
  PF_Err(SV_CALLCONV* RGBtoYIQ)(PF_ProgPtr effect_ref, PF_Pixel* rgb, A_long yiq[3]);
  PF_Err(SV_CALLCONV* YIQtoRGB)(PF_ProgPtr effect_ref, A_long yiq[3], PF_Pixel* rgb);
  PF_Err(SV_CALLCONV* Luminance)(PF_ProgPtr effect_ref, PF_Pixel* rgb, A_long* lum100);
  PF_Err(SV_CALLCONV* Hue)(PF_ProgPtr effect_ref, PF_Pixel* rgb, A_long* hue);
  PF_Err(SV_CALLCONV* Lightness)(PF_ProgPtr effect_ref, PF_Pixel* rgb, A_long* lightness);
  PF_Err(SV_CALLCONV* Saturation)(PF_ProgPtr effect_ref, PF_Pixel* rgb, A_long* saturation);
} PF_ColorCallbacks;

typedef A_long PF_TransferMode;
// PF_Xfer_NONE is -1; the modes count up from PF_Xfer_COPY at 0 to PF_Xfer_OVERLAY at 7.
enum {
  PF_Xfer_NONE = -1,
  PF_Xfer_COPY = 0,
  PF_Xfer_BEHIND,
  PF_Xfer_IN_FRONT,
  PF_Xfer_DISSOLVE,
  PF_Xfer_ADD,
  PF_Xfer_MULTIPLY,
  PF_Xfer_SCREEN,
  PF_Xfer_OVERLAY
};

typedef A_long PF_ModeFlags;
typedef A_long PF_MaskFlags;
enum { PF_MF_Alpha_PREMUL = 0, PF_MF_Alpha_STRAIGHT = 1 };

// Opacity is held twice, as 8-bit opacity (0 to 255) and as 16-bit opacitySu.
typedef struct PF_CompositeMode {
  PF_TransferMode xfer;
  A_long rand_seed;
  A_u_char opacity; // 0 to 255
  PF_Boolean rgb_only;
  A_u_short opacitySu; // 16-bit opacity
} PF_CompositeMode;

// Embeds a whole PF_EffectWorld by value, followed by its offset.
typedef struct PF_MaskWorld {
  PF_EffectWorld mask;
  PF_Point offset;
  A_long what_is_mask;
} PF_MaskWorld;

// Doubles, where DRAWBOT_MatrixF32 has floats: the same 3 by 3 shape, but 72 bytes against 36, so
// the two cannot be copied byte for byte.
typedef struct PF_FloatMatrix {
  PF_FpLong mat[3][3];
} PF_FloatMatrix;

typedef A_long PF_NewWorldFlags;
enum { PF_NewWorldFlag_NONE = 0, PF_NewWorldFlag_CLEAR_PIXELS = 1L << 0, PF_NewWorldFlag_DEEP_PIXELS = 1L << 1 };

// The host's image and memory routines, in_data->utils.
typedef struct PF_UtilCallbacks {
  PF_Err(SV_CALLCONV* begin_sampling)(PF_ProgPtr effect_ref, PF_Quality qual, PF_ModeFlags* mf, void* params);
  PF_Err(SV_CALLCONV* subpixel_sample)(PF_ProgPtr effect_ref, PF_Fixed x, PF_Fixed y, const void* params,
                                       PF_Pixel* dst);
  PF_Err(SV_CALLCONV* area_sample)(PF_ProgPtr effect_ref, PF_Fixed x, PF_Fixed y, const void* params, PF_Pixel* dst);
  // Keeps its slot as an untyped pointer; since callers reach the table by position, removing it
  // would shift every later function pointer.
  void* get_batch_func_is_deprecated;
  PF_Err(SV_CALLCONV* end_sampling)(PF_ProgPtr effect_ref, PF_Quality qual, PF_ModeFlags* mf, void* params);
  PF_Err(SV_CALLCONV* composite_rect)(PF_ProgPtr effect_ref, PF_Rect* src_rect, A_long src_opacity,
                                      PF_EffectWorld* source_wld, A_long dest_x, A_long dest_y, A_long field_rdr,
                                      PF_TransferMode xfer_mode, PF_EffectWorld* dest_wld);
  PF_Err(SV_CALLCONV* blend)(PF_ProgPtr effect_ref, const PF_EffectWorld* src1, const PF_EffectWorld* src2,
                             PF_Fixed ratio, PF_EffectWorld* dst);
  PF_Err(SV_CALLCONV* convolve)(PF_ProgPtr effect_ref, PF_EffectWorld* src, const PF_Rect* area, A_long flags,
                                A_long kernel_size, void* a_kernel, void* r_kernel, void* g_kernel, void* b_kernel,
                                PF_EffectWorld* dst);
  PF_Err(SV_CALLCONV* copy)(PF_ProgPtr effect_ref, PF_EffectWorld* src, PF_EffectWorld* dst, PF_Rect* src_r,
                            PF_Rect* dst_r);
  PF_Err(SV_CALLCONV* fill)(PF_ProgPtr effect_ref, const PF_Pixel* color, const PF_Rect* dst_rect,
                            PF_EffectWorld* world);
  PF_Err(SV_CALLCONV* gaussian_kernel)(PF_ProgPtr effect_ref, A_FpLong kRadius, A_long flags, A_FpLong multiplier,
                                       A_long* diameter, void* kernel);
  // pix_fn is an untyped pointer, so neither the signature nor the calling convention of the
  // function passed is checked by the compiler.
  PF_Err(SV_CALLCONV* iterate)(PF_InData* in_data, A_long progress_base, A_long progress_final, PF_EffectWorld* src,
                               const PF_Rect* area, void* refcon, void* pix_fn, PF_EffectWorld* dst);
  PF_Err(SV_CALLCONV* premultiply)(PF_ProgPtr effect_ref, A_long forward, PF_EffectWorld* dst);
  PF_Err(SV_CALLCONV* premultiply_color)(PF_ProgPtr effect_ref, PF_EffectWorld* src, PF_Pixel* color, A_long forward,
                                         PF_EffectWorld* dst);
  PF_Err(SV_CALLCONV* new_world)(PF_ProgPtr effect_ref, A_long width, A_long height, PF_NewWorldFlags flags,
                                 PF_EffectWorld* world);
  PF_Err(SV_CALLCONV* dispose_world)(PF_ProgPtr effect_ref, PF_EffectWorld* world);
  PF_Err(SV_CALLCONV* iterate_origin)(PF_InData* in_data, A_long progress_base, A_long progress_final,
                                      PF_EffectWorld* src, const PF_Rect* area, const PF_Point* origin, void* refcon,
                                      void* pix_fn, PF_EffectWorld* dst);
  PF_Err(SV_CALLCONV* iterate_lut)(PF_InData* in_data, A_long progress_base, A_long progress_final, PF_EffectWorld* src,
                                   const PF_Rect* area, A_u_char* a_lut0, A_u_char* r_lut0, A_u_char* g_lut0,
                                   A_u_char* b_lut0, PF_EffectWorld* dst);
  PF_Err(SV_CALLCONV* transfer_rect)(PF_ProgPtr effect_ref, PF_Quality quality, PF_ModeFlags* m_flags, PF_Field field,
                                     const PF_Rect* src_rec, const PF_EffectWorld* src_world,
                                     const PF_CompositeMode* comp_mode, const PF_MaskWorld* mask_world0, A_long dest_x,
                                     A_long dest_y, PF_EffectWorld* dst_world);
  PF_Err(SV_CALLCONV* transform_world)(PF_ProgPtr effect_ref, PF_Quality quality, PF_ModeFlags* m_flags, PF_Field field,
                                       const PF_EffectWorld* src_world, const PF_CompositeMode* comp_mode,
                                       const PF_MaskWorld* mask_world0, const PF_FloatMatrix* matrices,
                                       A_long num_matrices, PF_Boolean src2dst_matrix, const PF_Rect* dest_rect,
                                       PF_EffectWorld* dst_world);
  // Sizes are A_u_long, so one request cannot exceed 4294967295 bytes. host_lock_handle yields the
  // block's address.
  PF_Handle(SV_CALLCONV* host_new_handle)(A_u_long size);
  void*(SV_CALLCONV* host_lock_handle)(PF_Handle pf_handle);
  void(SV_CALLCONV* host_unlock_handle)(PF_Handle pf_handle);
  void(SV_CALLCONV* host_dispose_handle)(PF_Handle pf_handle);
  PF_Err(SV_CALLCONV* get_callback_addr)(PF_ProgPtr effect_ref, PF_Quality quality, PF_ModeFlags* mode_flags,
                                         A_long which_callback, void** fn_ptr);
  PF_Err(SV_CALLCONV* app)(PF_ProgPtr, A_long, ...);
  // The maths table is embedded by value, not pointed to, so it is reached as
  // in_data->utils->ansi.sin, and every field after it sits past its whole size.
  PF_ANSICallbacks ansi;
  PF_ColorCallbacks colorCB;
  PF_Err(SV_CALLCONV* get_platform_data)(PF_ProgPtr effect_ref, A_long which, void* data);
  A_u_long(SV_CALLCONV* host_get_handle_size)(PF_Handle pf_handle);
  PF_Err(SV_CALLCONV* iterate_origin_non_clip_src)(PF_InData* in_data, A_long progress_base, A_long progress_final,
                                                   PF_EffectWorld* src, const PF_Rect* area, const PF_Point* origin,
                                                   void* refcon, void* pix_fn, PF_EffectWorld* dst);
  PF_Err(SV_CALLCONV* iterate_generic)(A_long iterationsL, void* refconPV, void* fn_func);
  // Takes the handle's address, so the resize can leave a different handle in the caller's
  // variable.
  PF_Err(SV_CALLCONV* host_resize_handle)(A_u_long new_sizeL, PF_Handle* handlePH);
  PF_Err(SV_CALLCONV* subpixel_sample16)(PF_ProgPtr effect_ref, PF_Fixed x, PF_Fixed y, const void* params,
                                         PF_Pixel16* dst);
  PF_Err(SV_CALLCONV* area_sample16)(PF_ProgPtr effect_ref, PF_Fixed x, PF_Fixed y, const void* params,
                                     PF_Pixel16* dst);
  PF_Err(SV_CALLCONV* fill16)(PF_ProgPtr effect_ref, const PF_Pixel16* color, const PF_Rect* dst_rect,
                              PF_EffectWorld* world);
  PF_Err(SV_CALLCONV* premultiply_color16)(PF_ProgPtr effect_ref, PF_EffectWorld* src, PF_Pixel16* color,
                                           A_long forward, PF_EffectWorld* dst);
  PF_Err(SV_CALLCONV* iterate16)(PF_InData* in_data, A_long progress_base, A_long progress_final, PF_EffectWorld* src,
                                 const PF_Rect* area, void* refcon, void* pix_fn, PF_EffectWorld* dst);
  PF_Err(SV_CALLCONV* iterate_origin16)(PF_InData* in_data, A_long progress_base, A_long progress_final,
                                        PF_EffectWorld* src, const PF_Rect* area, const PF_Point* origin, void* refcon,
                                        void* pix_fn, PF_EffectWorld* dst);
  PF_Err(SV_CALLCONV* iterate_origin_non_clip_src16)(PF_InData* in_data, A_long progress_base, A_long progress_final,
                                                     PF_EffectWorld* src, const PF_Rect* area, const PF_Point* origin,
                                                     void* refcon, void* pix_fn, PF_EffectWorld* dst);
  PF_Err(SV_CALLCONV* get_pixel_data8)(PF_EffectWorld* worldP, void* pixelsP0, PF_Pixel8** pixPP);
  PF_Err(SV_CALLCONV* get_pixel_data16)(PF_EffectWorld* worldP, void* pixelsP0, PF_Pixel16** pixPP);
} PF_UtilCallbacks;

// Audio checked out of a layer.
typedef struct PF_LayerAudio_* PF_LayerAudio;
typedef void* PF_SndSamplePtr;
typedef A_short PF_SoundFormat;
// Sample formats: signed and unsigned integer PCM, and float.
enum { PF_SIGNED_PCM = 0, PF_UNSIGNED_PCM = 1, PF_SIGNED_FLOAT = 2 };
typedef A_short PF_SoundSampleSize;
typedef A_short PF_SoundChannels;
// Channel counts are the numbers themselves: 1 for mono, 2 for stereo.
enum { PF_Channels_MONO = 1, PF_Channels_STEREO = 2 };

// Calls into the host that concern the effect instance, in_data->inter.
typedef struct PF_InteractCallbacks {
  // Fills the caller's PF_ParamDef with the parameter at index for the given time; checkin_param
  // takes the same record back.
  PF_Err(SV_CALLCONV* checkout_param)(PF_ProgPtr effect_ref, PF_ParamIndex index, A_long what_time, A_long time_step,
                                      A_u_long time_scale, PF_ParamDef* param);
  PF_Err(SV_CALLCONV* checkin_param)(PF_ProgPtr effect_ref, PF_ParamDef* param);
  PF_Err(SV_CALLCONV* add_param)(PF_ProgPtr effect_ref, PF_ParamIndex index, PF_ParamDef* def);
  PF_Err(SV_CALLCONV* abort)(PF_ProgPtr effect_ref);
  PF_Err(SV_CALLCONV* progress)(PF_ProgPtr effect_ref, A_long current, A_long total);
  PF_Err(SV_CALLCONV* register_ui)(PF_ProgPtr effect_ref, PF_CustomUIInfo* cust_info);
  // rate is unsigned 16.16: a rate of 48000.0 is 3145728000 raw, which fits PF_UFixed but would
  // overflow a signed PF_Fixed, whose top is just under 32768.0.
  PF_Err(SV_CALLCONV* checkout_layer_audio)(PF_ProgPtr effect_ref, PF_ParamIndex index, A_long start_time,
                                            A_long duration, A_u_long time_scale, PF_UFixed rate,
                                            A_long bytes_per_sample, A_long num_channels, A_long fmt_signed,
                                            PF_LayerAudio* audio);
  PF_Err(SV_CALLCONV* checkin_layer_audio)(PF_ProgPtr effect_ref, PF_LayerAudio audio);
  PF_Err(SV_CALLCONV* get_audio_data)(PF_ProgPtr effect_ref, PF_LayerAudio audio, PF_SndSamplePtr* data0,
                                      A_long* num_samples0, PF_UFixed* rate0, A_long* bytes_per_sample0,
                                      A_long* num_channels0, A_long* fmt_signed0);
} PF_InteractCallbacks;

// ---------------------------------------------------------------- in/out records

struct PF_InData {
  // The interaction callbacks are embedded, the utilities pointed to, so calls read
  // in_data->inter.checkout_param but in_data->utils->fill.
  PF_InteractCallbacks inter;
  PF_UtilCallbacks* utils;
  PF_ProgPtr effect_ref;
  PF_Quality quality;
  PF_SpecVersion version;
  A_long serial_num;
  // Compare it with PF_FOUR_CHAR_CODE or PF_FourCC rather than with a multi-character literal,
  // whose value depends on the compiler.
  A_long appl_id; // four-character code of the host application, e.g. 'FXTC'
  A_long num_params;
  A_long reserved;
  A_long what_cpu;
  A_long what_fpu;
  A_long current_time;
  A_long time_step;
  A_long total_time;
  A_long local_time_step;
  A_u_long time_scale;
  PF_Field field;
  PF_Fixed shutter_angle;
  A_long width;
  A_long height;
  PF_Rect extent_hint;
  A_long output_origin_x;
  A_long output_origin_y;
  PF_RationalScale downsample_x;
  PF_RationalScale downsample_y;
  PF_RationalScale pixel_aspect_ratio;
  void* in_flags;
  // PF_OutData carries handle fields of the same three names.
  PF_Handle global_data;
  PF_Handle sequence_data;
  PF_Handle frame_data;
  A_long start_sampL;
  A_long dur_sampL;
  A_long total_sampL;
  A_long src_snd_rate_fixed; // unused by the effects
  // The pointer to the host's basic suite, of a type left incomplete here.
  SPBasicSuite* pica_basicP;
  A_long pre_effect_source_origin_x;
  A_long pre_effect_source_origin_y;
  // 16.16 fixed, like shutter_angle.
  PF_Fixed shutter_phase;
};

// The plug-in's answers to the host.
typedef struct PF_OutData {
  // Packed by PF_VERSION.
  A_u_long my_version;
  A_char name[32];
  PF_Handle global_data;
  A_long num_params;
  PF_Handle sequence_data;
  A_long flat_sdata_size;
  PF_Handle frame_data;
  A_long width;
  A_long height;
  PF_Point origin;
  // Holds PF_OutFlag bits combined with |.
  PF_OutFlags out_flags;
  // 256 bytes: up to 255 characters of message and the terminator.
  A_char return_msg[PF_MAX_EFFECT_MSG_LEN + 1];
  A_long start_sampL;
  A_long dur_sampL;
  A_long dest_snd_rate_fixed;
  // Holds PF_OutFlag2 bits, of which only PF_OutFlag2_NONE is declared.
  PF_OutFlags2 out_flags2;
} PF_OutData;

// ---------------------------------------------------------------- entry point

typedef PF_Err(SV_CALLCONV* PF_EffectEntry)(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[],
                                            PF_LayerDef* output, void* extra);

#ifdef __cplusplus
} // extern "C"
#endif

// Four-character codes as the host spells them ('FXTC', 'PrMr'): a macro of
// four character constants for C and for constant expressions, and, in C++,
// the same value from a four-letter string literal.
#define PF_FOUR_CHAR_CODE(a, b, c, d)                                                                            \
  ((A_long)(((A_u_long)(A_u_char)(a) << 24) | ((A_u_long)(A_u_char)(b) << 16) | ((A_u_long)(A_u_char)(c) << 8) | \
            (A_u_long)(A_u_char)(d)))

#ifdef __cplusplus
// The parameter is a reference to char[5], so only a literal of exactly four characters compiles:
// "ABC" or "ABCDE" is rejected. Each character goes through A_u_char in the macro, so a byte above
// 0x7F is not sign-extended. PF_FourCC("FXTC") is 0x46585443 = 1180193859, and being constexpr it
// can serve as a case label.
constexpr A_long PF_FourCC(const char (&s)[5]) { return PF_FOUR_CHAR_CODE(s[0], s[1], s[2], s[3]); }
#endif
