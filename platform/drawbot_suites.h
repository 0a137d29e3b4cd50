// The host's Drawbot suites: 2-D drawing on the surface of a custom control.
//
// A draw event hands the effect a drawing reference (PF Effect Custom UI
// Suite, pf_suites.h); from it the Draw suite gives the supplier, which makes
// pens, brushes, paths, fonts and images, and the surface, which draws them.
// Everything a supplier makes is released with ReleaseObject by whoever made
// it. Coordinates are window pixels of the control, as float.
#pragma once

#include "pf_suites.h"

#ifdef __cplusplus
extern "C" {
#endif

// ---------------------------------------------------------------- objects

typedef struct _DRAWBOT_Object* DRAWBOT_ObjectRef; // anything ReleaseObject takes
typedef struct _DRAWBOT_Supplier* DRAWBOT_SupplierRef;
typedef struct _DRAWBOT_Surface* DRAWBOT_SurfaceRef;
typedef struct _DRAWBOT_Pen* DRAWBOT_PenRef;
typedef struct _DRAWBOT_Brush* DRAWBOT_BrushRef;
typedef struct _DRAWBOT_Path* DRAWBOT_PathRef;
typedef struct _DRAWBOT_Font* DRAWBOT_FontRef;
typedef struct _DRAWBOT_Image* DRAWBOT_ImageRef;

typedef A_Boolean DRAWBOT_Boolean;
typedef A_u_short DRAWBOT_UTF16Char; // texts are NUL-terminated UTF-16

// ---------------------------------------------------------------- records

// Colour components from 0.0 to 1.0, alpha 1.0 opaque.
typedef struct DRAWBOT_ColorRGBA {
  float red, green, blue, alpha;
} DRAWBOT_ColorRGBA;

typedef struct DRAWBOT_PointF32 {
  float x, y;
} DRAWBOT_PointF32;

typedef struct DRAWBOT_RectF32 {
  float left, top, width, height;
} DRAWBOT_RectF32;

typedef struct DRAWBOT_Rect32 {
  A_long left, top, width, height;
} DRAWBOT_Rect32;

// An affine transform applied to points as rows: [x y 1] * mat.
typedef struct DRAWBOT_MatrixF32 {
  float mat[3][3];
} DRAWBOT_MatrixF32;

// ---------------------------------------------------------------- enums

// How the bytes of an image buffer are ordered. "Straight" colours are not
// multiplied by alpha, "Premul" colours are; the layouts without alpha ignore
// their fourth byte and are opaque.
typedef A_long DRAWBOT_PixelLayout;
enum {
  kDRAWBOT_PixelLayout_24RGB = 0,
  kDRAWBOT_PixelLayout_24BGR = 1,
  kDRAWBOT_PixelLayout_32RGB = 2,
  kDRAWBOT_PixelLayout_32BGR = 3,
  kDRAWBOT_PixelLayout_32ARGB_Straight = 4,
  kDRAWBOT_PixelLayout_32ARGB_Premul = 5,
  kDRAWBOT_PixelLayout_32BGRA_Straight = 6,
  kDRAWBOT_PixelLayout_32BGRA_Premul = 7
};

typedef A_long DRAWBOT_FillType;
enum { kDRAWBOT_FillType_EvenOdd = 0, kDRAWBOT_FillType_Winding = 1 };

typedef A_long DRAWBOT_AntiAliasPolicy;
enum { kDRAWBOT_AntiAliasPolicy_None = 0, kDRAWBOT_AntiAliasPolicy_Medium = 1, kDRAWBOT_AntiAliasPolicy_High = 2 };

typedef A_long DRAWBOT_InterpolationPolicy;
enum {
  kDRAWBOT_InterpolationPolicy_None = 0,
  kDRAWBOT_InterpolationPolicy_Med = 1,
  kDRAWBOT_InterpolationPolicy_High = 2
};

typedef A_long DRAWBOT_TextAlignment;
enum { kDRAWBOT_TextAlignment_Left = 0, kDRAWBOT_TextAlignment_Center = 1, kDRAWBOT_TextAlignment_Right = 2 };

typedef A_long DRAWBOT_TextTruncation;
enum {
  kDRAWBOT_TextTruncation_None = 0,
  kDRAWBOT_TextTruncation_EndEllipsis = 1,
  kDRAWBOT_TextTruncation_PathEllipsis = 2
};

// ---------------------------------------------------------------- "DRAWBOT Draw Suite" 1

#define kDRAWBOT_DrawSuite "DRAWBOT Draw Suite"
#define kDRAWBOT_DrawSuite_Version1 1

typedef struct DRAWBOT_DrawbotSuite1 {
  PF_Err(SV_CALLCONV* GetSupplier)(DRAWBOT_DrawRef drawRef, DRAWBOT_SupplierRef* supplierP);
  PF_Err(SV_CALLCONV* GetSurface)(DRAWBOT_DrawRef drawRef, DRAWBOT_SurfaceRef* surfaceP);
} DRAWBOT_DrawbotSuite1;

// ---------------------------------------------------------------- "DRAWBOT Supplier Suite" 1

#define kDRAWBOT_SupplierSuite "DRAWBOT Supplier Suite"
#define kDRAWBOT_SupplierSuite_Version1 1

typedef struct DRAWBOT_SupplierSuite1 {
  PF_Err(SV_CALLCONV* NewPen)(DRAWBOT_SupplierRef supplier, const DRAWBOT_ColorRGBA* colorP, float size,
                              DRAWBOT_PenRef* penP);
  PF_Err(SV_CALLCONV* NewBrush)(DRAWBOT_SupplierRef supplier, const DRAWBOT_ColorRGBA* colorP,
                                DRAWBOT_BrushRef* brushP);
  PF_Err(SV_CALLCONV* SupportsText)(DRAWBOT_SupplierRef supplier, DRAWBOT_Boolean* supportsP);
  PF_Err(SV_CALLCONV* GetDefaultFontSize)(DRAWBOT_SupplierRef supplier, float* sizeP);
  PF_Err(SV_CALLCONV* NewDefaultFont)(DRAWBOT_SupplierRef supplier, float size, DRAWBOT_FontRef* fontP);
  // `rowBytes` is the distance between rows; `data` is copied.
  PF_Err(SV_CALLCONV* NewImageFromBuffer)(DRAWBOT_SupplierRef supplier, A_long width, A_long height, A_long rowBytes,
                                          DRAWBOT_PixelLayout layout, const void* data, DRAWBOT_ImageRef* imageP);
  PF_Err(SV_CALLCONV* NewPath)(DRAWBOT_SupplierRef supplier, DRAWBOT_PathRef* pathP);
  PF_Err(SV_CALLCONV* SupportsPixelLayoutBGRA)(DRAWBOT_SupplierRef supplier, DRAWBOT_Boolean* supportsP);
  PF_Err(SV_CALLCONV* PrefersPixelLayoutBGRA)(DRAWBOT_SupplierRef supplier, DRAWBOT_Boolean* prefersP);
  PF_Err(SV_CALLCONV* ReleaseObject)(DRAWBOT_ObjectRef object);
} DRAWBOT_SupplierSuite1;

// ---------------------------------------------------------------- "DRAWBOT Surface Suite" 1

#define kDRAWBOT_SurfaceSuite "DRAWBOT Surface Suite"
#define kDRAWBOT_SurfaceSuite_Version1 1

typedef struct DRAWBOT_SurfaceSuite1 {
  // Saves the drawing state (transform, clip, policies); PopStateStack
  // restores the last one saved.
  PF_Err(SV_CALLCONV* PushStateStack)(DRAWBOT_SurfaceRef surface);
  PF_Err(SV_CALLCONV* PopStateStack)(DRAWBOT_SurfaceRef surface);
  PF_Err(SV_CALLCONV* PaintRect)(DRAWBOT_SurfaceRef surface, const DRAWBOT_ColorRGBA* colorP,
                                 const DRAWBOT_RectF32* rectP);
  PF_Err(SV_CALLCONV* FillPath)(DRAWBOT_SurfaceRef surface, DRAWBOT_BrushRef brush, DRAWBOT_PathRef path,
                                DRAWBOT_FillType fillType);
  PF_Err(SV_CALLCONV* StrokePath)(DRAWBOT_SurfaceRef surface, DRAWBOT_PenRef pen, DRAWBOT_PathRef path);
  // Narrows the clip to the inside of the path (winding rule).
  PF_Err(SV_CALLCONV* Clip)(DRAWBOT_SurfaceRef surface, DRAWBOT_SupplierRef supplier, DRAWBOT_PathRef path);
  PF_Err(SV_CALLCONV* GetClipBounds)(DRAWBOT_SurfaceRef surface, DRAWBOT_Rect32* boundsP);
  // Multiplies the current transform by the matrix.
  PF_Err(SV_CALLCONV* Transform)(DRAWBOT_SurfaceRef surface, const DRAWBOT_MatrixF32* matrixP);
  // The origin is the start of the text's baseline (for left alignment).
  PF_Err(SV_CALLCONV* DrawString)(DRAWBOT_SurfaceRef surface, DRAWBOT_BrushRef brush, DRAWBOT_FontRef font,
                                  const DRAWBOT_UTF16Char* text, const DRAWBOT_PointF32* originP,
                                  DRAWBOT_TextAlignment alignment, DRAWBOT_TextTruncation truncation,
                                  float truncationWidth);
  // Draws the image with its top-left corner at the origin.
  PF_Err(SV_CALLCONV* DrawImage)(DRAWBOT_SurfaceRef surface, DRAWBOT_ImageRef image, const DRAWBOT_PointF32* originP,
                                 float alpha);
  PF_Err(SV_CALLCONV* SetInterpolationPolicy)(DRAWBOT_SurfaceRef surface, DRAWBOT_InterpolationPolicy policy);
  PF_Err(SV_CALLCONV* GetInterpolationPolicy)(DRAWBOT_SurfaceRef surface, DRAWBOT_InterpolationPolicy* policyP);
  PF_Err(SV_CALLCONV* SetAntiAliasPolicy)(DRAWBOT_SurfaceRef surface, DRAWBOT_AntiAliasPolicy policy);
  PF_Err(SV_CALLCONV* GetAntiAliasPolicy)(DRAWBOT_SurfaceRef surface, DRAWBOT_AntiAliasPolicy* policyP);
  // Makes everything drawn so far visible.
  PF_Err(SV_CALLCONV* Flush)(DRAWBOT_SurfaceRef surface);
} DRAWBOT_SurfaceSuite1;

// ---------------------------------------------------------------- "DRAWBOT Path Suite" 1

#define kDRAWBOT_PathSuite "DRAWBOT Path Suite"
#define kDRAWBOT_PathSuite_Version1 1

typedef struct DRAWBOT_PathSuite1 {
  PF_Err(SV_CALLCONV* MoveTo)(DRAWBOT_PathRef path, float x, float y);
  PF_Err(SV_CALLCONV* LineTo)(DRAWBOT_PathRef path, float x, float y);
  // A cubic curve from the current point through two control points to pt3.
  PF_Err(SV_CALLCONV* BezierTo)(DRAWBOT_PathRef path, const DRAWBOT_PointF32* pt1P, const DRAWBOT_PointF32* pt2P,
                                const DRAWBOT_PointF32* pt3P);
  // A closed rectangle as a subpath of its own.
  PF_Err(SV_CALLCONV* AddRect)(DRAWBOT_PathRef path, const DRAWBOT_RectF32* rectP);
  // An arc around the centre, angles in degrees clockwise from the x axis.
  PF_Err(SV_CALLCONV* AddArc)(DRAWBOT_PathRef path, const DRAWBOT_PointF32* centerP, float radius, float startAngle,
                              float sweep);
  PF_Err(SV_CALLCONV* Close)(DRAWBOT_PathRef path);
} DRAWBOT_PathSuite1;

#ifdef __cplusplus
} // extern "C"
#endif
