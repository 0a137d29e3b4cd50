/*
 * Draws one moment of a composition as a cairo picture. Collect gathers the visible layers bottom
 * first with their world matrix, anchor, opacity and rendered image; DrawCamera projects them
 * through the composition's camera, DrawTop shows them from above, and both return the points to
 * name. DrawPreview then draws the guides and the time stamp, keeping labels clear of the boxes in
 * `taken`.
 */
#include "preview_draw.h"

#include <cairo.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>

#include "output/output_file.h"
#include "expr/engine.h"
#include "host/host.h"
#include "render/effect_frame.h"
#include "render/png_file.h"
#include "render/test_pattern.h"
#include "report/project_json.h"
#include "preview_marks.h"
#include "spectrum_guides.h"
#include "view_projection.h"
#include "world/world_transform.h"

namespace svhost {

namespace {

// A layer as the preview shows it.
struct Shown {
  // Points into the composition's layer list, which must outlive the Shown.
  Layer* layer = nullptr;
  Matrix4 world{};
  double width = 0, height = 0;
  Vector3 anchor{};
  double alpha = 1.0; // opacity, 0 to 1
  bool threeD = false;
  // A null layer is never drawn; it only gives a guide at its anchor.
  bool null = false;
  std::optional<HostWorld> image; // effect output; none for a plain solid
  PF_Pixel color{255, 0, 0, 0};
  std::vector<LayerGuide> bandGuides; // Wavecrest's ranges named in hertz
};

using Surface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;
using Context = std::unique_ptr<cairo_t, decltype(&cairo_destroy)>;

// Converts straight-alpha PF_Pixel rows into cairo's premultiplied ARGB32 words; the surface is
// flushed before its memory is written and marked dirty after, as cairo requires for direct
// access.
Surface SurfaceOf(const HostWorld& w) {
  Surface s(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w.width(), w.height()), cairo_surface_destroy);
  cairo_surface_flush(s.get());
  unsigned char* data = cairo_image_surface_get_data(s.get());
  const int stride = cairo_image_surface_get_stride(s.get());
  for (A_long y = 0; y < w.height(); ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
    const PF_Pixel* from = &w.At(0, y);
    for (A_long x = 0; x < w.width(); ++x) {
      const PF_Pixel& p = from[x];
      if (p.alpha == 255) { // opaque: nothing to premultiply
        row[x] = 0xFF000000u | (uint32_t(p.red) << 16) | (uint32_t(p.green) << 8) | p.blue;
        continue;
      }
      if (p.alpha == 0) { // clear, whatever colour it carries
        row[x] = 0;
        continue;
      }
      // Rounds to nearest: red 200 at alpha 128 gives (25600 + 127) / 255 = 100.
      auto pre = [&](A_u_char c) { return uint32_t((c * p.alpha + 127) / 255); };
      row[x] = (uint32_t(p.alpha) << 24) | (pre(p.red) << 16) | (pre(p.green) << 8) | pre(p.blue);
    }
  }
  cairo_surface_mark_dirty(s.get());
  return s;
}

bool Visible(const Layer& l, double t) { return t >= TimeToSeconds(l.offset); }

std::vector<Shown> Collect(Host& host, Comp& comp, const A_Time& time) {
  ExpressionEngine& engine = host.expressions();
  const double t = TimeToSeconds(time);
  WorldMatrices worlds(engine, t);
  std::vector<Shown> out;
  // `i-- > 0` counts down on the unsigned index without going below zero, and does nothing when
  // there are no layers.
  for (size_t i = comp.layers.size(); i-- > 0;) { // the bottom layer first
    Layer& l = *comp.layers[i];
    if (!l.source || !HasPicture(*l.source) || !Visible(l, t)) continue;
    const bool null = l.flags.null || l.source->kind == Item::Kind::Null;
    // A layer with a picture is drawn only with its video switch on; a null is kept for its guide
    // either way.
    if (!null && !l.flags.video) continue;
    Shown s;
    s.layer = &l;
    s.null = null;
    s.threeD = l.flags.threeD;
    s.world = worlds.Of(l);
    s.width = l.source->width;
    s.height = l.source->height;
    std::vector<double> a = engine.Value(StreamRef::Transform(l, "anchorPoint"), t);
    // Pads a two-value anchor with z 0; a 2D layer's z is dropped even when given.
    a.resize(3, 0.0);
    s.anchor = {a[0], a[1], s.threeD ? a[2] : 0.0};
    // Opacity is in percent: 50 gives 0.5, and values outside 0 to 100 are clamped.
    s.alpha = std::clamp(engine.Value(StreamRef::Transform(l, "opacity"), t).at(0) / 100.0, 0.0, 1.0);
    s.color = l.source->color;
    // Every picture is drawn at this moment, the layer's own time being the
    // composition's less its offset (a test card shows its frame then).
    host.SetCurrentTime(time);
    if (!null && !l.effects.empty()) {
      // The output of the layer's last effect is its picture; a failed render leaves the whole
      // layer out with a warning.
      s.image = RenderEffectFrame(host, *l.effects.back(), PreviewResolution{});
      if (!s.image) {
        host.Warn("preview: layer \"" + ShownNameUtf8(l) + "\" left out, its effect returned an error");
        continue;
      }
      s.bandGuides = WavecrestBandGuides(host, l, time);
    } else if (!null && l.source->kind != Item::Kind::Solid) {
      s.image = RenderPlainFrame(host, l, PreviewResolution{});
    }
    out.push_back(std::move(s));
  }
  return out;
}

// Corners in the order (0,0), (w,0), (w,h), (0,h) of layer space, which Polygon and DrawCell's
// q00, q10, q11, q01 rely on.
std::array<Vector3, 4> Corners(const Shown& s) {
  return {Apply(s.world, {0, 0, 0}), Apply(s.world, {s.width, 0, 0}), Apply(s.world, {s.width, s.height, 0}),
          Apply(s.world, {0, s.height, 0})};
}

void SetColor(cairo_t* cr, const PF_Pixel& c, double alpha) {
  cairo_set_source_rgba(cr, c.red / 255.0, c.green / 255.0, c.blue / 255.0, alpha * c.alpha / 255.0);
}

void Polygon(cairo_t* cr, const std::vector<ScreenPoint>& q) {
  cairo_new_path(cr);
  cairo_move_to(cr, q[0].x, q[0].y);
  for (size_t i = 1; i < q.size(); ++i) cairo_line_to(cr, q[i].x, q[i].y);
  cairo_close_path(cr);
}

// Draws the image's cell [x0, x1] x [y0, y1] mapped onto the screen points of
// its corners (affine through three of them, clipped to all four).
void DrawCell(cairo_t* cr, cairo_surface_t* img, double x0, double y0, double x1, double y1, const ScreenPoint& q00,
              const ScreenPoint& q10, const ScreenPoint& q11, const ScreenPoint& q01, double alpha) {
  cairo_matrix_t m;
  // The affine map takes image coordinates to the screen: a cell from x 0 to 100 whose corners
  // land at screen x 10 and 60 gives xx 0.5 and x0 10.
  m.xx = (q10.x - q00.x) / (x1 - x0);
  m.yx = (q10.y - q00.y) / (x1 - x0);
  m.xy = (q01.x - q00.x) / (y1 - y0);
  m.yy = (q01.y - q00.y) / (y1 - y0);
  m.x0 = q00.x - m.xx * x0 - m.xy * y0;
  m.y0 = q00.y - m.yx * x0 - m.yy * y0;
  // A cell seen edge-on has a singular matrix, which cairo_transform would reject, so it is
  // skipped.
  if (std::abs(m.xx * m.yy - m.xy * m.yx) < 1e-12) return;
  cairo_save(cr);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE); // neighbouring cells meet without a seam
  Polygon(cr, {q00, q10, q11, q01});
  // The map fits three corners exactly; clipping to the quad keeps the fourth corner's side from
  // spilling over.
  cairo_clip(cr);
  cairo_transform(cr, &m);
  cairo_set_source_surface(cr, img, 0, 0);
  cairo_paint_with_alpha(cr, alpha);
  cairo_restore(cr);
}

// Screen points of layer points, or nothing when one is behind the camera.
template <typename Project>
std::optional<ScreenPoint> Screen(const Shown& s, double x, double y, const Project& project) {
  return project(Apply(s.world, {x, y, 0}));
}

void DrawLayerImage(cairo_t* cr, const Shown& s, const CameraView& camera) {
  auto project = [&](const Vector3& p) -> std::optional<ScreenPoint> {
    // A 2D layer uses its world x and y as screen points; only 3D layers go through the camera.
    if (!s.threeD) return ScreenPoint{p[0], p[1]};
    return camera.Project(p);
  };
  if (!s.image) {
    std::vector<ScreenPoint> q;
    for (const auto& c : Corners(s)) {
      auto p = project(c);
      if (!p) return; // behind the camera
      q.push_back(*p);
    }
    SetColor(cr, s.color, s.alpha);
    Polygon(cr, q);
    cairo_fill(cr);
    return;
  }
  Surface img = SurfaceOf(*s.image);
  const int n = s.threeD ? 16 : 1; // cells per side: perspective is near affine within a small cell
  // Scales layer units to image pixels: an image 200 wide for a layer 100 wide gives sx 2.
  const double sx = double(s.image->width()) / s.width, sy = double(s.image->height()) / s.height;
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      const double x0 = s.width * i / n, x1 = s.width * (i + 1) / n;
      const double y0 = s.height * j / n, y1 = s.height * (j + 1) / n;
      auto a = Screen(s, x0, y0, project), b = Screen(s, x1, y0, project), c = Screen(s, x1, y1, project),
           d = Screen(s, x0, y1, project);
      // Cells with a corner behind the camera are dropped, so a layer crossing the camera plane is
      // drawn in part.
      if (!a || !b || !c || !d) continue;
      DrawCell(cr, img.get(), x0 * sx, y0 * sy, x1 * sx, y1 * sy, *a, *b, *c, *d, s.alpha);
    }
}

// Bottom to top, each run of adjacent 3D layers farthest first.
void SortForCamera(std::vector<Shown>& shown, const CameraView& camera) {
  auto depth = [&](const Shown& s) { return camera.Depth(Apply(s.world, {s.width / 2, s.height / 2, 0})); };
  for (size_t i = 0; i < shown.size();) {
    size_t j = i;
    while (j < shown.size() && shown[j].threeD) ++j;
    // 2D layers keep their place and end a run of 3D layers; stable_sort keeps equal depths in
    // layer order.
    std::stable_sort(shown.begin() + long(i), shown.begin() + long(j),
                     [&](const Shown& a, const Shown& b) { return depth(a) > depth(b); });
    // For [2D, 3D, 3D, 2D]: i steps from 0 to 1, the run from 1 to 3 is sorted, then i moves to 3.
    i = j == i ? i + 1 : j;
  }
}

// Draws the layers and returns where the guides go: the nulls' and the
// Wavecrest ranges' band edges.
std::vector<Guide> DrawCamera(cairo_t* cr, std::vector<Shown>& shown, const Comp& comp) {
  const CameraView camera(comp.width, comp.height);
  SortForCamera(shown, camera);
  for (const auto& s : shown)
    if (!s.null) DrawLayerImage(cr, s, camera);
  std::vector<Guide> guides;
  auto add = [&](const Shown& s, const Vector3& layer_point, const std::string& name) {
    const Vector3 p = Apply(s.world, layer_point);
    auto q = s.threeD ? camera.Project(p) : std::optional<ScreenPoint>(ScreenPoint{p[0], p[1]});
    if (q) guides.push_back({*q, name});
  };
  for (const auto& s : shown) {
    if (s.null) add(s, s.anchor, ShownNameUtf8(*s.layer));
    // Band guides are points in layer space, placed with the layer's world matrix just like the
    // anchor.
    for (const LayerGuide& g : s.bandGuides) add(s, {g.x, g.y, 0.0}, g.name);
  }
  return guides;
}

// The top view's camera and axes, over the layers.
void DrawTopMarks(cairo_t* cr, const TopView& top, const Comp& comp, std::vector<LabelBox>& taken) {
  const double w = comp.width, h = comp.height;
  // The camera drawn is the default one, centred on the frame at z minus DefaultCameraZoom(w).
  const Vector3 camera{w / 2, h / 2, -DefaultCameraZoom(w)};
  // The camera's label box joins `taken` so the axes' labels and later guides keep clear of it.
  taken.push_back(DrawTopCamera(cr, top, camera, {0, 0, 0}, {w, 0, 0}, w, h));
  DrawTopAxes(cr, top, w, h, taken);
}

// Draws the layers, the axes and the camera, and returns where the nulls'
// guides go; the names of the axes and the camera keep clear of `taken`,
// which receives the camera's name.
std::vector<Guide> DrawTop(cairo_t* cr, std::vector<Shown>& shown, const Comp& comp, std::vector<LabelBox>& taken) {
  // The top view is fitted to every null's anchor and every drawn layer's corners.
  std::vector<Vector3> points;
  for (const auto& s : shown) {
    if (s.null)
      points.push_back(Apply(s.world, s.anchor));
    else
      for (const auto& c : Corners(s)) points.push_back(c);
  }
  const TopView top(points, comp.width, comp.width, comp.height);
  // The composition's frame at z = 0, for orientation.
  cairo_set_source_rgba(cr, 0.35, 0.35, 0.35, 1.0);
  cairo_set_line_width(cr, 1.0);
  // Seen from above, the frame at z 0 is the line from its left edge to its right edge.
  const ScreenPoint f0 = top.Project({0, 0, 0}), f1 = top.Project({double(comp.width), 0, 0});
  cairo_move_to(cr, f0.x, f0.y);
  cairo_line_to(cr, f1.x, f1.y);
  cairo_stroke(cr);
  std::stable_sort(shown.begin(), shown.end(), [](const Shown& a, const Shown& b) {
    return Apply(a.world, {a.width / 2, a.height / 2, 0})[1] > Apply(b.world, {b.width / 2, b.height / 2, 0})[1];
  });
  for (const auto& s : shown) {
    if (s.null) continue;
    std::vector<ScreenPoint> q;
    for (const auto& c : Corners(s)) q.push_back(top.Project(c));
    // A layer with an image takes the colour of its centre pixel; a solid uses its own colour.
    const PF_Pixel c = s.image ? s.image->At(s.image->width() / 2, s.image->height() / 2) : s.color;
    Polygon(cr, q);
    SetColor(cr, c, s.alpha * 0.5);
    cairo_fill_preserve(cr);
    SetColor(cr, c, s.alpha);
    cairo_set_line_width(cr, 2.0);
    cairo_stroke(cr);
  }
  DrawTopMarks(cr, top, comp, taken);
  std::vector<Guide> guides;
  for (const auto& s : shown)
    if (s.null) guides.push_back({top.Project(Apply(s.world, s.anchor)), ShownNameUtf8(*s.layer)});
  return guides;
}

} // namespace

// The opaque picture as RGBA bytes (the background is opaque, so nothing
// needs unpremultiplying).
RgbaImage PictureToRgba(const CompPicture& picture) {
  RgbaImage image;
  image.width = picture.width();
  image.height = picture.height();
  // size_t keeps width times height times 4 from overflowing A_long.
  image.rgba.resize(size_t(image.width) * size_t(image.height) * 4);
  for (A_long y = 0; y < image.height; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(picture.data() + y * picture.stride());
    for (A_long x = 0; x < image.width; ++x) {
      uint8_t* out = &image.rgba[(size_t(y) * size_t(image.width) + size_t(x)) * 4];
      // Cairo's ARGB32 word holds alpha in bits 24 to 31 with red, green and blue below, so the
      // shifts give RGBA order.
      out[0] = uint8_t(row[x] >> 16);
      out[1] = uint8_t(row[x] >> 8);
      out[2] = uint8_t(row[x]);
      out[3] = uint8_t(row[x] >> 24);
    }
  }
  return image;
}

CompPicture::CompPicture(cairo_surface_t* surface) : surface_(surface, cairo_surface_destroy) {}
int CompPicture::width() const { return cairo_image_surface_get_width(surface_.get()); }
int CompPicture::height() const { return cairo_image_surface_get_height(surface_.get()); }
int CompPicture::stride() const { return cairo_image_surface_get_stride(surface_.get()); }
const unsigned char* CompPicture::data() const { return cairo_image_surface_get_data(surface_.get()); }

CompPicture DrawPreview(Host& host, Comp& comp, const A_Time& comp_time, const PreviewOptions& options) {
  std::vector<Shown> shown = Collect(host, comp, comp_time);
  Surface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, comp.width, comp.height), cairo_surface_destroy);
  {
    // The context lives in this block so it is destroyed before the surface is flushed and handed
    // over.
    Context cr(cairo_create(surface.get()), cairo_destroy);
    if (!options.transparent) { // a new surface is clear
      cairo_set_source_rgba(cr.get(), 0, 0, 0, 1);
      cairo_paint(cr.get());
    }
    const std::string stamp = StampText(SourceFrameAt(comp_time, comp.rate), TimeToSeconds(comp_time));
    std::vector<LabelBox> taken;
    // The stamp's box goes first into `taken`, so guide labels avoid it and DrawStamp finds it at
    // the front.
    if (options.stamp) taken.push_back(StampBox(cr.get(), stamp, comp.height));
    const std::vector<Guide> guides =
        options.view == PreviewView::Camera ? DrawCamera(cr.get(), shown, comp) : DrawTop(cr.get(), shown, comp, taken);
    if (options.guides) DrawGuides(cr.get(), guides, taken, comp.width, comp.height);
    if (options.stamp) DrawStamp(cr.get(), stamp, taken.front());
  }
  cairo_surface_flush(surface.get());
  return CompPicture(surface.release());
}

void WritePreview(Host& host, Comp& comp, const A_Time& comp_time, const PreviewOptions& options,
                  const std::string& path) {
  const CompPicture picture = DrawPreview(host, comp, comp_time, options);
  WriteOutputFile(path, EncodePng(PictureToRgba(picture)));
}

} // namespace svhost
