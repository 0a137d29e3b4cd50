/*
 * Records a custom control's Drawbot drawing on a Cairo ARGB32 image and reads it back as
 * straight-alpha 8-bit pixels. The constructor paints the background, then maps window coordinates
 * onto image pixels, so later calls take window points directly. Fill, Stroke and Clip first
 * replay a DrawbotPath into the Cairo context, then act on it. Push and Pop pair Cairo's save and
 * restore with a stack of policies whose last entry is the current one. PixelAt and ToRgba flush
 * the surface first, so that pending drawing is in memory before they read it.
 */
#include "canvas.h"

#include <algorithm>
#include <cmath>

namespace svhost {

namespace {

const char* const kFontFamily = "DejaVu Sans";

// Medium maps to FAST; High and any other value fall to GOOD.
cairo_antialias_t CairoAntiAlias(DRAWBOT_AntiAliasPolicy policy) {
  switch (policy) {
    case kDRAWBOT_AntiAliasPolicy_None: return CAIRO_ANTIALIAS_NONE;
    case kDRAWBOT_AntiAliasPolicy_Medium: return CAIRO_ANTIALIAS_FAST;
    default: return CAIRO_ANTIALIAS_GOOD;
  }
}

cairo_filter_t CairoFilter(DRAWBOT_InterpolationPolicy policy) {
  switch (policy) {
    case kDRAWBOT_InterpolationPolicy_None: return CAIRO_FILTER_NEAREST;
    case kDRAWBOT_InterpolationPolicy_Med: return CAIRO_FILTER_GOOD;
    default: return CAIRO_FILTER_BEST;
  }
}

// Rounds to nearest: c=64, a=128 gives (16320+64)/128 = 128. Zero alpha yields 0, since colour
// carries nothing there.
uint8_t Unpremultiply(uint32_t c, uint32_t a) { return a == 0 ? 0 : uint8_t((c * 255 + a / 2) / a); }

} // namespace

DrawbotCanvas::DrawbotCanvas(A_long left, A_long top, A_long width, A_long height, const DRAWBOT_ColorRGBA& background)
    : width_(std::max<A_long>(width, 0)), height_(std::max<A_long>(height, 0)) {
  surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width_, height_);
  cr_ = cairo_create(surface_);
  SetSource(background);
  // SOURCE replaces pixels outright, so a translucent background is stored as given instead of
  // blended over the transparent start. OVER is then restored for all later drawing.
  cairo_set_operator(cr_, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr_);
  cairo_set_operator(cr_, CAIRO_OPERATOR_OVER);
  // Translating by (-left, -top) puts window point (left+i, top+j) on image pixel (i, j).
  cairo_translate(cr_, -double(left), -double(top));
  cairo_set_line_cap(cr_, CAIRO_LINE_CAP_BUTT);
  cairo_set_line_join(cr_, CAIRO_LINE_JOIN_MITER);
  cairo_set_antialias(cr_, CairoAntiAlias(AntiAlias()));
}

DrawbotCanvas::~DrawbotCanvas() {
  cairo_destroy(cr_);
  cairo_surface_destroy(surface_);
}

void DrawbotCanvas::SetSource(const DRAWBOT_ColorRGBA& c) {
  cairo_set_source_rgba(cr_, c.red, c.green, c.blue, c.alpha);
}

void DrawbotCanvas::Fill(const DrawbotPath& path, const DRAWBOT_ColorRGBA& color, DRAWBOT_FillType type) {
  ReplayForFill(cr_, path);
  cairo_set_fill_rule(cr_, type == kDRAWBOT_FillType_EvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
  SetSource(color);
  cairo_fill(cr_);
}

void DrawbotCanvas::Stroke(const DrawbotPath& path, const DRAWBOT_ColorRGBA& color, float width) {
  ReplayForStroke(cr_, path, width);
  cairo_set_line_width(cr_, width);
  SetSource(color);
  cairo_stroke(cr_);
}

void DrawbotCanvas::PaintRect(const DRAWBOT_RectF32& rect, const DRAWBOT_ColorRGBA& color) {
  cairo_new_path(cr_);
  cairo_rectangle(cr_, rect.left, rect.top, rect.width, rect.height);
  SetSource(color);
  cairo_fill(cr_);
}

void DrawbotCanvas::DrawText(const std::string& utf8, float size, DRAWBOT_PointF32 origin,
                             DRAWBOT_TextAlignment alignment, const DRAWBOT_ColorRGBA& color) {
  // Save and restore keep the font, its options and the source colour from leaking into later
  // draws.
  cairo_save(cr_);
  cairo_select_font_face(cr_, kFontFamily, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr_, size);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_antialias(
      options, AntiAlias() == kDRAWBOT_AntiAliasPolicy_None ? CAIRO_ANTIALIAS_NONE : CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_set_font_options(cr_, options);
  cairo_font_options_destroy(options);
  cairo_text_extents_t extents;
  cairo_text_extents(cr_, utf8.c_str(), &extents);
  double x = origin.x;
  // Alignment uses the advance, not the ink width: centre shifts the start left by half of it,
  // right by all of it.
  if (alignment == kDRAWBOT_TextAlignment_Center) x -= extents.x_advance / 2.0;
  if (alignment == kDRAWBOT_TextAlignment_Right) x -= extents.x_advance;
  cairo_new_path(cr_);
  cairo_move_to(cr_, x, origin.y);
  SetSource(color);
  cairo_show_text(cr_, utf8.c_str());
  cairo_restore(cr_);
}

void DrawbotCanvas::DrawImage(const CanvasImage& image, DRAWBOT_PointF32 origin, float alpha) {
  if (image.width == 0 || image.height == 0) return;
  // Cairo rows are stride bytes long, while CanvasImage rows are packed at width pixels, so each
  // row is copied into a stride-sized buffer.
  const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, image.width);
  std::vector<uint32_t> rows(size_t(stride / 4) * size_t(image.height));
  for (A_long y = 0; y < image.height; ++y)
    std::copy_n(&image.argb[size_t(y) * size_t(image.width)], image.width, &rows[size_t(y) * size_t(stride / 4)]);
  cairo_surface_t* source = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(rows.data()),
                                                                CAIRO_FORMAT_ARGB32, image.width, image.height, stride);
  cairo_save(cr_);
  cairo_set_source_surface(cr_, source, origin.x, origin.y);
  cairo_pattern_set_filter(cairo_get_source(cr_), CairoFilter(Interpolation()));
  cairo_paint_with_alpha(cr_, alpha);
  cairo_restore(cr_);
  // The source surface only borrows rows; restore releases it from the context, and it is
  // destroyed here before rows goes out of scope.
  cairo_surface_destroy(source);
}

void DrawbotCanvas::Clip(const DrawbotPath& path) {
  ReplayForFill(cr_, path);
  cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
  cairo_clip(cr_);
}

DRAWBOT_Rect32 DrawbotCanvas::ClipBounds() {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  cairo_clip_extents(cr_, &x1, &y1, &x2, &y2);
  // floor and ceil round outward: extents 1.5 to 10.2 give left 1 and width 10.
  const A_long left = A_long(std::floor(x1)), top = A_long(std::floor(y1));
  return DRAWBOT_Rect32{left, top, A_long(std::ceil(x2)) - left, A_long(std::ceil(y2)) - top};
}

// Points are rows: [x y 1] times the matrix.
void DrawbotCanvas::Transform(const DRAWBOT_MatrixF32& m) {
  cairo_matrix_t matrix;
  // With points as rows, mat[0] holds x's contribution (xx, yx), mat[1] y's (xy, yy) and mat[2]
  // the translation, the order cairo_matrix_init takes.
  cairo_matrix_init(&matrix, m.mat[0][0], m.mat[0][1], m.mat[1][0], m.mat[1][1], m.mat[2][0], m.mat[2][1]);
  cairo_transform(cr_, &matrix);
}

void DrawbotCanvas::Push() {
  cairo_save(cr_);
  // Copies the current policies, so changes made after Push are undone by Pop.
  policies_.push_back(policies_.back());
}

bool DrawbotCanvas::Pop() {
  // Depth is size minus one; refusing at 0 keeps the base entry that AntiAlias and Interpolation
  // read through back().
  if (Depth() == 0) return false;
  cairo_restore(cr_);
  policies_.pop_back();
  return true;
}

void DrawbotCanvas::SetAntiAlias(DRAWBOT_AntiAliasPolicy policy) {
  policies_.back().antiAlias = policy;
  cairo_set_antialias(cr_, CairoAntiAlias(policy));
}

void DrawbotCanvas::Flush() { cairo_surface_flush(surface_); }

PF_Pixel DrawbotCanvas::PixelAt(A_long x, A_long y) const {
  cairo_surface_flush(surface_);
  const unsigned char* data = cairo_image_surface_get_data(surface_);
  const int stride = cairo_image_surface_get_stride(surface_);
  // ARGB32 is one native-endian 32-bit word with alpha in the top byte and premultiplied colour
  // below.
  const uint32_t argb = *reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride) + size_t(x) * 4);
  const uint32_t a = argb >> 24;
  return PF_Pixel{uint8_t(a), Unpremultiply((argb >> 16) & 0xFF, a), Unpremultiply((argb >> 8) & 0xFF, a),
                  Unpremultiply(argb & 0xFF, a)};
}

RgbaImage DrawbotCanvas::ToRgba(int zoom) const {
  RgbaImage image;
  image.width = width_ * zoom;
  image.height = height_ * zoom;
  image.rgba.reserve(size_t(image.width) * size_t(image.height) * 4);
  for (A_long y = 0; y < image.height; ++y) {
    for (A_long x = 0; x < image.width; ++x) {
      // Integer division repeats each source pixel: with zoom 3, output columns 0 to 2 all read
      // column 0.
      const PF_Pixel p = PixelAt(x / zoom, y / zoom);
      image.rgba.insert(image.rgba.end(), {p.red, p.green, p.blue, p.alpha});
    }
  }
  return image;
}

} // namespace svhost
