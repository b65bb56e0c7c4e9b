/*
 * Draws a frame into a cairo image surface: first the cameras that have a picture of their own,
 * then the main camera's world, then the UI canvases in sorting order. The world is drawn with
 * OpenGL where a context can be had and by the 2D view otherwise; a caller may also have it put
 * straight into a framebuffer, which leaves the surface as the layer over it. The walk down a
 * canvas notes tints and carets by graphic, and the drawing of a graphic looks them up, so both
 * hold for one frame. Registered sprites, the resolver and the list of missing names are shared by
 * all renderers of the process.
 */
#include "engine/render/Renderer.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <typeinfo>
#include <utility>

#include "engine/AppConfig.h"
#include "engine/Log.h"
#include "engine/QualitySettings.h"
#include "engine/media/ScreenCapture.h"
#include "engine/render/FontLibrary.h"
#include "engine/render/PaintDigest.h"
#include "engine/render/PostProcessor.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/gl/GlContext.h"
#include "engine/render/gl/WorldRenderer3D.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/text/Utf8.h"

namespace quorin::engine::render {
namespace {
const AppConfig::Setting kScreenWidth{"screen_width", 1920.0};
const AppConfig::Setting kScreenHeight{"screen_height", 1080.0};
const AppConfig::Setting kRendererKind{"renderer", "3d", 0,
                                       "How the world is drawn: 3d (OpenGL, where there is one) or 2d"};
constexpr double kPi = 3.14159265358979323846;

// A static inside a function is made on first use, so a sprite can be registered while other
// globals are still being constructed.
std::map<std::string, std::shared_ptr<Sprite>>& Sprites() {
  static std::map<std::string, std::shared_ptr<Sprite>> sprites;
  return sprites;
}
Renderer::SpriteResolver& Resolver() {
  static Renderer::SpriteResolver resolver;
  return resolver;
}
std::set<std::string>& Missing() {
  static std::set<std::string> missing;
  return missing;
}

// A colour tag's value: "#RRGGBB", "#RRGGBBAA" or a common colour name.
bool ParseTagColour(std::string v, Color* out) {
  // A matching pair of quotes is taken off first, so red, 'red' and "red" mean the same.
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) v = v.substr(1, v.size() - 2);
  static const std::pair<const char*, Color> kNames[] = {
      {"white", {1, 1, 1, 1}}, {"black", {0, 0, 0, 1}}, {"red", {1, 0, 0, 1}},       {"green", {0, 0.5f, 0, 1}},
      {"blue", {0, 0, 1, 1}},  {"yellow", {1, 0.92f, 0.016f, 1}}, {"orange", {1, 0.65f, 0, 1}}, {"grey", {0.5f, 0.5f, 0.5f, 1}},
      {"gray", {0.5f, 0.5f, 0.5f, 1}}};
  for (auto& [name, c] : kNames)
    if (v == name) {
      *out = c;
      return true;
    }
  // Only the six and eight digit forms pass; a short form such as #F00 is refused, and the caller
  // then keeps the colour it had.
  if (v.empty() || v[0] != '#' || (v.size() != 7 && v.size() != 9)) return false;
  // Alpha starts opaque because six digits never reach the fourth value: #FF8000 gives 255, 128,
  // 0, 255, while #FF800080 replaces the last with 128.
  unsigned vals[4] = {0, 0, 0, 255};
  for (size_t i = 0; i + 1 < v.size(); i += 2) {
    char* end = nullptr;
    std::string pair = v.substr(i + 1, 2);
    unsigned long b = std::strtoul(pair.c_str(), &end, 16);
    // strtoul stops at the first character that is no hex digit, so a leftover character in the
    // pair means the value is malformed.
    if (!end || *end) return false;
    vals[i / 2] = static_cast<unsigned>(b);
  }
  *out = {vals[0] / 255.0f, vals[1] / 255.0f, vals[2] / 255.0f, vals[3] / 255.0f};
  return true;
}

// The filled part of an image's rectangle as a clip path (the rectangle in painter units,
// y down).
void FillClip(cairo_t* cr, const ui::Image& img, Rect b) {
  float amount = img.fillAmount();
  // A material progress value (hold-to-confirm rings) is the fill shown.
  if (auto m = img.SharedMaterial(); m && m->HasProperty("_Progress")) amount = Clamp01(m->GetFloat("_Progress"));
  int origin = img.fillOrigin;
  switch (img.fillMethod) {
    case ui::FillMethod::Horizontal: {
      // With a box from x 100 to 300 and an amount of 0.25, w is 50: origin 1 keeps 250 to 300
      // (filled from the right), other origins keep 100 to 150.
      float w = b.width * amount;
      cairo_rectangle(cr, origin == 1 ? b.x + b.width - w : b.x, b.y, w, b.height);
      break;
    }
    case ui::FillMethod::Vertical: {
      float h = b.height * amount;
      // Painter y grows downwards, so b.y is the top edge: origin 1 fills from the top and the
      // others from the bottom.
      cairo_rectangle(cr, b.x, origin == 1 ? b.y : b.y + b.height - h, b.width, h);
      break;
    }
    default: {
      // A pie sector from the origin's edge or corner, clockwise unless told otherwise.
      // Angles grow clockwise on the screen (y down); 0 points right.
      double cx = b.x + b.width / 2, cy = b.y + b.height / 2, start = 0, full = 2 * kPi;
      // Masking with 3 keeps the origin inside the four-entry tables below, whatever number the
      // image carries.
      int o = origin & 3;
      if (img.fillMethod == ui::FillMethod::Radial360) {
        static const double kStart[4] = {kPi / 2, 0, -kPi / 2, kPi};  // bottom, right, top, left
        start = kStart[o];
      } else if (img.fillMethod == ui::FillMethod::Radial180) {
        full = kPi;  // around the middle of the bottom, left, top or right edge
        static const double kCx[4] = {0.5, 0, 0.5, 1}, kCy[4] = {1, 0.5, 0, 0.5}, kStart[4] = {kPi, -kPi / 2, 0, kPi / 2};
        cx = b.x + b.width * kCx[o];
        cy = b.y + b.height * kCy[o];
        start = kStart[o];
      } else {
        full = kPi / 2;  // around the bottom-left, top-left, top-right or bottom-right corner
        static const double kCx[4] = {0, 0, 1, 1}, kCy[4] = {1, 0, 0, 1}, kStart[4] = {-kPi / 2, 0, kPi / 2, kPi};
        cx = b.x + b.width * kCx[o];
        cy = b.y + b.height * kCy[o];
        start = kStart[o];
      }
      double sweep = full * amount;
      // Twice the diagonal puts the arc well outside the box from any of the centres above, so the
      // sector's round edge never shows; the rectangle clip cuts it to the box.
      double r = 2 * std::hypot(b.width, b.height);
      cairo_move_to(cr, cx, cy);
      // The half and quarter fills turning the other way begin at the far end of their range, so
      // they cover the same area when full. A quarter fill from -90 degrees at amount 0.5 covers
      // -90 to -45 clockwise, and 0 back to -45 otherwise. A full circle has no far end and runs
      // back from the same start.
      if (img.fillClockwise) cairo_arc(cr, cx, cy, r, start, start + sweep);
      else if (full < 2 * kPi) cairo_arc_negative(cr, cx, cy, r, start + full, start + full - sweep);
      else cairo_arc_negative(cr, cx, cy, r, start, start - sweep);
      cairo_close_path(cr);
      // Clipping consumes the path and narrows the clip already set, so the sector and the
      // rectangle added next are intersected. The caller has to save and restore the context
      // around this function.
      cairo_clip(cr);
      cairo_rectangle(cr, b.x, b.y, b.width, b.height);
      break;
    }
  }
  cairo_clip(cr);
}
}  // namespace

Renderer::Renderer(int width, int height) {
  Resize(width, height);
  // A window's context takes its objects with it: they are made again in the next one.
  goingListener_ = gl::GlContext::AddGoingListener([this](gl::GlContext* going) {
    // Other contexts may go while this renderer's objects live on; just the one they were made in
    // matters.
    if (going != madeIn_) return;
    world3d_.reset();
    ownWorld3d_.reset();
    madeIn_ = nullptr;
  });
  // Metrics that are already installed are left alone, and ownsMetrics_ remembers who set them so
  // that the destructor clears none but its own.
  if (FontLibrary* fonts = FontLibrary::Get(); fonts && !ui::Font::SystemMetrics()) {
    ui::Font::SetSystemMetrics(fonts);
    ownsMetrics_ = true;
  }
}

Renderer::~Renderer() {
  // The listener captures this, so it is removed before anything is torn down.
  gl::GlContext::RemoveGoingListener(goingListener_);
  FreeWorld3D();
  if (ownsCapture_) ScreenCapture::SetRenderCallback(nullptr);
  if (ownsMetrics_) ui::Font::SetSystemMetrics(nullptr);
  if (surface_) cairo_surface_destroy(surface_);
}

void Renderer::Resize(int width, int height) {
  width = std::clamp(width, 1, 16384);
  height = std::clamp(height, 1, 16384);
  // An unchanged size keeps the surface and its pixels. Any other size replaces it, and pointers
  // obtained from data() before that are no longer valid.
  if (surface_ && width == width_ && height == height_) return;
  if (surface_) cairo_surface_destroy(surface_);
  width_ = width;
  height_ = height;
  surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width_, height_);
}

// Rows lie stride() bytes apart, which cairo chooses and which may be more than four times the
// width. The pointer lasts until Resize replaces the surface.
const uint8_t* Renderer::data() const { return cairo_image_surface_get_data(surface_); }
int Renderer::stride() const { return cairo_image_surface_get_stride(surface_); }

Image Renderer::FrameImage() const { return SurfaceCache::ToImage(surface_); }

void Renderer::InstallScreenCapture() {
  // Following is switched off for the capture because DrawFrame would otherwise resize the surface
  // back to the screen resolution. The callback captures this, which is why the destructor takes
  // it out again.
  ScreenCapture::SetRenderCallback([this](int w, int h) {
    // A capture is drawn at the size it asks for (a video's frames at the video's size), even
    // where the frame otherwise follows the screen resolution.
    const bool follow = std::exchange(followResolution_, false);
    Resize(w, h);
    DrawFrame();
    followResolution_ = follow;
    return FrameImage();
  });
  ownsCapture_ = true;
}

void Renderer::SetSpriteResolver(SpriteResolver resolver) { Resolver() = std::move(resolver); }

void Renderer::RegisterSprite(const std::string& name, std::shared_ptr<Sprite> sprite) {
  // Registering under a known name replaces the sprite, and a null sprite removes the name.
  if (sprite) Sprites()[name] = std::move(sprite);
  else Sprites().erase(name);
}

std::shared_ptr<Sprite> Renderer::FindSprite(const std::string& name) {
  auto it = Sprites().find(name);
  return it == Sprites().end() ? nullptr : it->second;
}

void Renderer::ClearSprites() { Sprites().clear(); }

std::vector<std::string> Renderer::MissingSprites() { return {Missing().begin(), Missing().end()}; }

void Renderer::ForgetMissingSprites() { Missing().clear(); }

void Renderer::DrawMissing(const std::string& name, Rect box) {
  // insert reports true just for a new name, so a sprite missing in frame after frame is logged
  // once until ForgetMissingSprites clears the set.
  if (Missing().insert(name).second) Log::Warning("[Render] no picture for sprite \"", name, "\": drawn as an outline");
  // A thin grey frame with a faint diagonal: visibly a gap, never a block of colour.
  Color edge{0.55f, 0.57f, 0.6f, 0.85f};
  // The line is a fortieth of the shorter side, held between 1 and 2: a 100 x 60 box gets 1.5. The
  // frame is then inset by half of that so that the stroke stays inside the box.
  float w = std::clamp(std::min(box.width, box.height) / 40, 1.0f, 2.0f);
  Rect in{box.x + w / 2, box.y + w / 2, std::max(0.0f, box.width - w), std::max(0.0f, box.height - w)};
  painter_->StrokeRoundedRect(in, std::min(6.0f, std::min(in.width, in.height) / 4), edge, w);
  painter_->Line({in.x, in.y + in.height}, {in.x + in.width, in.y}, {edge.r, edge.g, edge.b, 0.35f}, w);
#ifndef NDEBUG
  // Debug builds also write the sprite's name into the gap, unless the box is too small for it to
  // be read.
  if (box.width >= 24 && box.height >= 10) {
    TextStyle st;
    st.size = std::clamp(box.height / 4, 8.0f, 14.0f);
    st.color = edge;
    st.alignment = ui::TextAnchor::MiddleCenter;
    st.wrap = true;
    painter_->PushClip(box);
    painter_->Text(name, box, st);
    painter_->PopClip();
  }
#endif
}

std::pair<int, int> Renderer::ApplyScreenSizeSetting() {
  // The clamp works on 64 bits before the cast to int, so an oversized setting becomes 16384
  // instead of wrapping. Canvas and capture get the same size, which keeps UI units and captured
  // pixels in step.
  int w = static_cast<int>(std::clamp<int64_t>(kScreenWidth.Int(), 16, 16384));
  int h = static_cast<int>(std::clamp<int64_t>(kScreenHeight.Int(), 16, 16384));
  ui::Canvas::SetScreenSize(static_cast<float>(w), static_cast<float>(h));
  ScreenCapture::SetScreenSize(w, h);
  return {w, h};
}

// UI rectangles measure y upwards from the bottom edge, the painter downwards from the top. On a
// screen 1080 high, a rectangle at y 100 with height 50 starts at 930. It relies on screenH_,
// which DrawFrameWith sets before anything is drawn.
Rect Renderer::ToPainter(Rect r) const { return {r.x, screenH_ - (r.y + r.height), r.width, r.height}; }

void Renderer::FreeWorld3D() {
  if ((world3d_ || ownWorld3d_) && madeIn_) madeIn_->MakeCurrent();  // their GL objects go in their context
  world3d_.reset();
  ownWorld3d_.reset();
  madeIn_ = nullptr;
}

void Renderer::DrawFrame() { DrawFrameWith(nullptr); }

// When the world can be drawn into the target, the surface ends up holding just what lies over it,
// transparent elsewhere. When it cannot, the surface holds the whole frame as after DrawFrame;
// overWorld_ tells the two apart.
void Renderer::DrawFrameOver(const WorldTarget& target) { DrawFrameWith(&target); }

void Renderer::DrawFrameWith(const WorldTarget* target) {
  // Reset first, because a frame without a camera never reaches the line that sets it.
  overWorld_ = false;
  if (followResolution_) {
    auto [w, h] = QualitySettings::ScreenResolution();
    Resize(w, h);
  }
  // The streaming limits are passed on just when the settings' revision has moved, not once per
  // frame.
  if (QualitySettings::Revision() != settingsRevision_) {
    settingsRevision_ = QualitySettings::Revision();
    QualitySettings::TextureStreaming st = QualitySettings::Streaming();
    surfaces_.SetStreaming(st.enabled, st.memoryBudgetMB, st.maxLevelReduction);
  }
  // Cameras that draw into a picture first: the UI of this frame shows what they see.
  DrawCameraPictures();
  cairo_t* cr = cairo_create(surface_);
  Rect screen = ui::Canvas::ScreenRect();
  Camera* cam = world_ ? Camera::Main() : nullptr;
  if (cam && QualitySettings::MainCameraFarClipSet()) cam->farClipPlane = QualitySettings::MainCameraFarClip();
  // The surface still holds the previous frame. Without a world to cover it, the UI would be
  // blended over old pixels.
  if (!cam) {  // the world view covers the whole frame when it is drawn
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  }
  screenH_ = screen.height;
  {
    // The painter works in canvas units and scales to surface pixels: a surface 960 wide for a
    // screen 1920 wide gives 0.5. The inner block ends the painter's life before the cairo context
    // is destroyed.
    CairoPainter painter(cr, static_cast<float>(width_) / screen.width, static_cast<float>(height_) / screen.height);
    painter_ = &painter;
    // Both maps are keyed by plain pointers to components. Emptying them here keeps entries of
    // objects destroyed since the last frame from being looked up.
    tints_.clear();
    carets_.clear();
    if (cam) {
      RenderQuality q = RenderQuality::FromSettings();
      // A camera with its own post-processing component darkens the edges only with its vignette on.
      if (auto* post = cam->gameObject()->GetComponent<PostProcessor>())
        q.postProcessing = q.postProcessing && post->enabled() && post->settings.VignetteEnabled;
      // The frame's riders, asked once for the 3D world and what lies over it.
      std::vector<WorldRider> riders;
      // The 2D view gathers its own riders, so they are not asked for when 2D is chosen. They are
      // still asked for when 3D is chosen but turns out not to be available.
      if (world_->riders && kRendererKind.Get() != "2d") world_->riders(riders);
      WorldView::OverPlan over;
      overWorld_ = target && DrawWorld3DOnto(*target, *cam, screen, q, riders);
      if (overWorld_) {  // the frame is the layer over the world: clear where nothing lies over it
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_paint(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
      }
      // The world goes into the surface only if it did not already go into the target.
      drew3d_ = overWorld_ || DrawWorld3D(*cam, screen, q, riders, over);
      if (drew3d_) {
        // DrawWorld3D plans the name tags while the picture is being made; drawing onto a target
        // passes no such step, so the plan is made here. DrawOver needs it in both cases.
        if (!over.ready) world_->PlanOver(*cam, {0, 0, screen.width, screen.height}, over, &riders);
        world_->DrawOver(painter, *cam, {0, 0, screen.width, screen.height}, q, false, &over);
      } else {
        world_->Draw(painter, *cam, {0, 0, screen.width, screen.height}, q);
      }
    }
    std::vector<const ui::Canvas*> canvases;
    const bool cameraPicture = ScreenCapture::DrawingCameraPicture();
    // A nested canvas without an order of its own has another canvas as its sorting canvas. It is
    // left out here and drawn as part of its parent; listing it too would draw it twice.
    for (const ui::Canvas* c : ui::Canvas::All())
      if (c->gameObject() && c->IsActiveAndEnabled() && c->SortingCanvas() == c && (!cameraPicture || c->inCameraPictures))
        canvases.push_back(c);
    // The sort is stable, so canvases of equal order keep the order in which they are listed:
    // orders 0, 10, 0 are drawn first, third, second.
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const ui::Canvas* a, const ui::Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    for (const ui::Canvas* c : canvases) DrawCanvas(c);
    painter_ = nullptr;
  }
  cairo_destroy(cr);
  // data() reads the pixels behind cairo's back, so pending drawing has to be written out before
  // the frame is handed over.
  cairo_surface_flush(surface_);
}

// A camera with a world of its own is drawn again only when a digest of what it would show differs
// or its picture was touched by something else. Cameras looking at the shared world are drawn each
// time and leave no record.
void Renderer::DrawCameraPictures() {
  std::map<const Camera*, DrawnPicture> kept;
  for (Camera* c : Camera::TextureCameras()) {
    const WorldView* view = c->world ? c->world : world_;
    if (!view) continue;
    RenderQuality q = RenderQuality::FromSettings();
    if (c->world) q.postProcessing = false;  // a picture inside a page: no darkened edges of the screen
    RenderTexture* target = c->targetTexture.get();
    DrawnPicture now;
    if (c->world && target) {
      // A world of its own is drawn again only when the picture would change.
      PaintDigest d;
      d.AddValue(view->Digest(*c));
      d.AddValue(target->width());
      d.AddValue(target->height());
      d.AddValue(QualitySettings::Revision());
      const std::string kind = kRendererKind.Get();
      // The kind of renderer is part of the digest, so switching between 2d and 3d redraws
      // pictures whose world stands still.
      d.Add(kind.data(), kind.size());
      now.digest = d.Value();
      auto it = drawnPictures_.find(c);
      // The digest alone would miss a swapped target, pixels released and created again, or
      // another drawing into the texture. The pointers and the render count catch those; the
      // stored pointers are compared, never followed.
      if (it != drawnPictures_.end() && it->second.digest == now.digest && it->second.target == target &&
          target->IsCreated() && it->second.pixels == target->texture().get() && it->second.renders == target->renders()) {
        kept[c] = it->second;
        continue;
      }
    }
    // Returning false from this callback makes RenderTexture draw the 2D view instead. It uses the
    // picture's own proportions, not the screen's.
    RenderTexture::Render(*c, *view, q, [this, c, view, &q](uint8_t* argb, int w, int h, int stride) {
      return DrawWorld3DInto(*view, *c, q, argb, w, h, stride, static_cast<float>(w) / static_cast<float>(std::max(h, 1)));
    });
    if (c->world && target && target->IsCreated()) {
      // The record is taken after drawing, because drawing may create the pixels and raises the
      // render count; values from before it would never match in the next frame.
      now.target = target;
      now.pixels = target->texture().get();
      now.renders = target->renders();
      kept[c] = now;
      ++pictureDraws_;
    }
  }
  drawnPictures_ = std::move(kept);  // cameras gone or without a picture are forgotten
}

bool Renderer::DrawWorld3D(const Camera& camera, Rect screen, const RenderQuality& q,
                           const std::vector<WorldRider>& riders, WorldView::OverPlan& over) {
  // The rasteriser writes straight into the surface's memory. Cairo has to finish its own work
  // before that, and be told afterwards that the pixels changed, or it may go on using what it had
  // cached.
  cairo_surface_flush(surface_);
  // The name tags are stacked while the rasteriser's threads draw the picture.
  auto plan = [&] { world_->PlanOver(camera, {0, 0, screen.width, screen.height}, over, &riders); };
  bool ok = DrawWorld3DInto(*world_, camera, q, cairo_image_surface_get_data(surface_), width_, height_,
                            cairo_image_surface_get_stride(surface_), screen.width / std::max(screen.height, 1.0f),
                            &riders, plan);
  cairo_surface_mark_dirty(surface_);
  return ok;
}

// Returns a context that is current and recorded as the owner of this renderer's GL objects, or
// nullptr, upon which the callers report false and the 2D view takes over.
gl::GlContext* Renderer::Context3D() {
  std::string kind = kRendererKind.Get();
  if (kind == "2d") {
    static bool told = false;
    if (!told) Log::Info("[GL] renderer=2d: the world is drawn in 2D");
    told = true;
    return nullptr;
  }
  gl::GlContext* context = gl::GlContext::Shared();  // logs once when there is none
  if (!context) return nullptr;
  // GL objects belong to the context they were made in: in another one they are made afresh.
  if (context != madeIn_) FreeWorld3D();
  // This has to follow FreeWorld3D, which makes the old context current in order to delete its
  // objects there.
  if (!context->MakeCurrent()) return nullptr;
  madeIn_ = context;
  return context;
}

bool Renderer::DrawWorld3DOnto(const WorldTarget& target, const Camera& camera, Rect screen, const RenderQuality& q,
                               const std::vector<WorldRider>& riders) {
  gl::GlContext* context = Context3D();
  // The framebuffer belongs to the target's context, and its number would mean something else in
  // another one.
  if (!context || context != target.context) return false;
  if (!world3d_) world3d_ = std::make_unique<gl::WorldRenderer3D>();
  return world3d_->DrawInto(*world_, camera, q, target.framebuffer, target.width, target.height,
                            screen.width / std::max(screen.height, 1.0f), &riders);
}

bool Renderer::DrawWorld3DInto(const WorldView& view, const Camera& camera, const RenderQuality& q, uint8_t* argb,
                               int width, int height, int stride, float aspect, const std::vector<WorldRider>* riders,
                               const std::function<void()>& meanwhile) {
  if (!Context3D()) return false;
  // A world of a camera's own has its own GL world, so that the two never rebuild each other's.
  std::unique_ptr<gl::WorldRenderer3D>& world3d = &view == world_ ? world3d_ : ownWorld3d_;
  if (!world3d) world3d = std::make_unique<gl::WorldRenderer3D>();
  return world3d->Draw(view, camera, q, argb, width, height, stride, aspect, riders, meanwhile);
}

void Renderer::DrawCanvas(const ui::Canvas* canvas) {
  const GameObject* go = canvas->gameObject();
  // A nested canvas with its own order still fades with the groups above it.
  float above = go->parent() ? ui::CanvasGroup::EffectiveAlpha(go->parent()) : 1.0f;
  if (above <= 0) return;
  if (above < 1) painter_->PushAlpha();
  // The root flag lets a canvas that sorts on its own be drawn here; reached as a child in another
  // canvas, the same object is skipped.
  DrawObject(go, canvas, true);
  if (above < 1) painter_->PopAlpha(above);
}

// Works in two passes: the components are first read into local state, then the object's own
// graphic, its paintables and its children are drawn in that order, so children lie on top.
// Groups, masks and tints therefore apply wherever they stand in the component list.
void Renderer::DrawObject(const GameObject* go, const ui::Canvas* root, bool isRoot) {
  if (!go->activeInHierarchy()) return;
  float alpha = 1;
  bool clip = false, masked = false, showOwnGraphic = true;
  const ui::Graphic* graphic = nullptr;
  const ui::Selectable* selectable = nullptr;
  std::vector<Paintable*> paintables;
  for (auto& c : go->components()) {
    Component* comp = c.get();
    if (!comp->enabled()) continue;
    // typeid matches the exact class only; a class derived from one of these would go on to the
    // casts below.
    const std::type_info& t = typeid(*comp);
    if (t == typeid(ui::RectTransform)) continue;
    if (t == typeid(ui::Canvas)) {
      // A nested canvas that sorts on its own is drawn in its own turn.
      if (!isRoot && static_cast<const ui::Canvas*>(comp)->SortingCanvas() == comp) return;
      continue;
    }
    if (auto* g = dynamic_cast<const ui::CanvasGroup*>(comp)) {
      // Several groups on one object multiply: 0.5 and 0.5 leave 0.25.
      alpha *= g->alpha;
      continue;
    }
    if (t == typeid(ui::RectMask2D)) {
      clip = true;
      continue;
    }
    if (auto* m = dynamic_cast<const ui::Mask*>(comp)) {
      clip = masked = true;
      showOwnGraphic = m->showMaskGraphic;
      continue;
    }
    if (auto* g = dynamic_cast<const ui::Graphic*>(comp)) {
      // The first enabled graphic is the one drawn and the one that shapes a mask.
      if (!graphic) graphic = g;
    } else if (auto* s = dynamic_cast<const ui::Selectable*>(comp)) {
      selectable = s;
    }
    // This is a separate test because a graphic or selectable may be paintable as well.
    if (auto* p = dynamic_cast<Paintable*>(comp)) paintables.push_back(p);
  }
  if (alpha <= 0) return;
  if (selectable) {
    // Without an explicit target the object's own graphic takes the tint. The note is made before
    // anything is drawn, since DrawGraphic looks it up and the target or the field's label may be
    // a child drawn further down in this call.
    const ui::Graphic* target = selectable->targetGraphic ? selectable->targetGraphic : graphic;
    if (target) tints_[target] = selectable;
    if (auto* field = dynamic_cast<const ui::InputField*>(selectable); field && field->isFocused() && field->textComponent)
      carets_[field->textComponent] = field;
  }
  // The subtree is drawn opaque into a layer that is then faded as a whole. Fading each graphic
  // alone would let them show through one another: two overlapping ones at 0.5 would cover 0.75
  // where they meet.
  bool layer = alpha < 1;
  if (layer) {
    // The layer only needs the part of the frame its subtree covers.
    Rect bounds{};
    bool any = false;
    SubtreeBounds(go, &bounds, &any);
    if (!any) return;
    painter_->PushClip(bounds);
    painter_->PushAlpha();
  }
  Rect box{};
  // Plain containers skip the rectangle, as nothing below would use it.
  if (graphic || clip || !paintables.empty()) box = ToPainter(ui::RectTransform::WorldRectOf(go));
  for (Paintable* p : paintables)
    if (p->ReplacesGraphic()) showOwnGraphic = false;
  // The object's own graphic is drawn before the clip is set, so a mask cuts its children and not
  // itself.
  if (graphic && showOwnGraphic) DrawGraphic(graphic, box);
  for (Paintable* p : paintables) p->OnPaint(*painter_, box);
  // A mask with a picture shows its children through the picture's shape; otherwise (and for
  // rect masks) they are cut to its rectangle.
  std::shared_ptr<Sprite> maskSprite;
  cairo_surface_t* maskSurface = nullptr;
  if (masked && graphic)
    if (auto* img = dynamic_cast<const ui::Image*>(graphic); img && !img->sprite.empty()) {
      maskSprite = ResolveSprite(*img);
      // White leaves the picture untinted, so the graphic's colour does not change the mask.
      // maskSprite stays in scope until the children are done because its rectangle is needed
      // then.
      maskSurface = maskSprite ? surfaces_.Get(maskSprite->texture, Color::White()) : nullptr;
    }
  if (clip) painter_->PushClip(box);
  if (maskSurface) painter_->PushAlpha();
  for (auto& child : go->children()) DrawObject(child.get(), root, false);
  if (maskSurface) painter_->PopMasked(maskSurface, SpriteRect(*maskSprite), box);
  if (clip) painter_->PopClip();
  // Pushes and pops nest: the layer was opened inside the clip, so it is closed first.
  if (layer) {
    painter_->PopAlpha(alpha);
    painter_->PopClip();
  }
}

// Gathers the union of what the subtree draws, in painter units. bounds means nothing while any is
// false, and masks are not considered, so the result may be larger than what shows.
void Renderer::SubtreeBounds(const GameObject* go, Rect* bounds, bool* any) const {
  if (!go->activeInHierarchy()) return;
  bool draws = false;
  const ui::Text* text = nullptr;
  for (auto& c : go->components()) {
    if (!c->enabled()) continue;
    if (auto* t = dynamic_cast<const ui::Text*>(c.get())) text = t;
    if (dynamic_cast<const ui::Graphic*>(c.get()) || dynamic_cast<const Paintable*>(c.get())) draws = true;
  }
  if (draws) {
    Rect r = ToPainter(ui::RectTransform::WorldRectOf(go));
    if (text) {
      // Text may overflow its rectangle: sideways when it does not wrap, below and above when
      // its lines need more height.
      float size = text->WorldFontSize();
      // PreferredWidth is at the font's own size and is scaled to the size on screen: 100 at size
      // 20 becomes 150 at size 30.
      float w = text->wrap ? r.width : std::max(r.width, text->PreferredWidth() * size / std::max(1, text->fontSize));
      float h = std::max(r.height, text->GetFont().LineHeight(size) * text->lineSpacing *
                                       static_cast<float>(text->Lines().size()));
      // The overflow is added on both sides because the alignment decides where it goes: text 140
      // wide in a box of 100 gives 180, starting 40 further left.
      r = {r.x - (w - r.width), r.y - (h - r.height), r.width + 2 * (w - r.width), r.height + 2 * (h - r.height)};
    }
    // Rounding outwards with two units to spare keeps soft edges inside the clip: x 10.6 and width
    // 20.3 become 8 to 33, around the real 10.6 to 30.9.
    r = {std::floor(r.x) - 2, std::floor(r.y) - 2, std::ceil(r.width) + 4, std::ceil(r.height) + 4};
    if (!*any) {
      *bounds = r;
      *any = true;
    } else {
      float x0 = std::min(bounds->x, r.x), y0 = std::min(bounds->y, r.y);
      float x1 = std::max(bounds->x + bounds->width, r.x + r.width), y1 = std::max(bounds->y + bounds->height, r.y + r.height);
      *bounds = {x0, y0, x1 - x0, y1 - y0};
    }
  }
  for (auto& child : go->children()) SubtreeBounds(child.get(), bounds, any);
}

void Renderer::DrawGraphic(const ui::Graphic* g, Rect box) {
  Color color = g->color;
  // The selectable's colour replaces the graphic's own instead of being multiplied with it.
  if (auto it = tints_.find(g); it != tints_.end()) color = it->second->DisplayedColor();
  if (color.a <= 0) return;
  if (auto* text = dynamic_cast<const ui::Text*>(g)) {
    TextStyle st;
    st.size = text->WorldFontSize();
    if (st.size <= 0) return;  // scaled away to nothing
    st.color = color;
    st.bold = text->IsBold();
    st.italic = text->IsItalic();
    st.alignment = text->alignment;
    st.wrap = false;  // the widget's own lines: wrapped, and cut as its overflow setting says
    st.lineSpacing = text->lineSpacing;
    std::vector<Color> colours;
    bool tagged = RichTextColours(*text, color, &colours);
    std::vector<std::string> lines = text->Lines();
    std::string shown;
    for (size_t i = 0; i < lines.size(); ++i) shown += (i ? "\n" : "") + lines[i];
    painter_->TextWithFont(text->GetFont(), shown, box, st,
                           text->glyphShiftX.empty() ? nullptr : &text->glyphShiftX, tagged ? &colours : nullptr);
    // Drawn after the text, so that the caret lies over the letters.
    if (auto it = carets_.find(text); it != carets_.end()) DrawCaret(*it->second, *text, box, color, st.size);
  } else if (auto* image = dynamic_cast<const ui::Image*>(g)) {
    DrawImage(image, box, color);
  } else if (auto* raw = dynamic_cast<const ui::RawImage*>(g)) {
    // Raw images look in the registry alone; the resolver serves ui::Image.
    auto sprite = raw->texture.empty() ? nullptr : FindSprite(raw->texture);
    cairo_surface_t* s = sprite ? surfaces_.Get(sprite->texture, color) : nullptr;
    if (!s) {
      if (raw->texture.empty()) painter_->FillRoundedRect(box, 0, color);
      else DrawMissing(raw->texture, box);
      return;
    }
    float tw = static_cast<float>(sprite->texture->width()), th = static_cast<float>(sprite->texture->height());
    const Rect& uv = raw->uvRect;
    // The uv rectangle counts from the bottom of the picture and the surface from the top. A uv y
    // of 0.5 with height 0.5 on a texture 80 high gives rows 0 to 40, the upper half.
    painter_->DrawSurface(s, {uv.x * tw, (1 - uv.y - uv.height) * th, uv.width * tw, uv.height * th}, box);
  }
}

void Renderer::DrawCaret(const ui::InputField& field, const ui::Text& text, Rect box, Color color, float size) {
  // The caret stands after the characters before it on a single line, aligned as the label is;
  // the input method's pre-edit is underlined.
  std::u32string shown = Utf8::Decode(field.DisplayText());
  size_t n = std::min(shown.size(), static_cast<size_t>(std::max(0, field.DisplayCaret())));
  const ui::Font& font = text.GetFont();
  auto widthOf = [&](size_t chars) { return font.MeasureWidth(Utf8::Encode(shown.substr(0, chars)), size, text.IsBold()); };
  // Text wider than the box leaves no free space, so it counts as starting at the left edge, and
  // the clamps below hold the caret at the box's border.
  float free = std::max(0.0f, box.width - widthOf(shown.size()));
  // The alignment values run in rows of three: 5 gives column 2 and row 1, right-aligned in the
  // middle.
  int col = static_cast<int>(text.alignment) % 3, row = static_cast<int>(text.alignment) / 3;
  float left = box.x + (col == 1 ? free / 2 : col == 2 ? free : 0);
  float lineH = size * 1.2f;
  float top = row == 0 ? box.y : row == 1 ? box.y + (box.height - lineH) / 2 : box.y + box.height - lineH;
  if (!field.compositionString().empty()) {
    size_t from = static_cast<size_t>(std::max(0, std::min(field.caretPosition(), static_cast<int>(shown.size()))));
    // Positions count code points, not bytes, which is why the text was decoded first.
    size_t to = std::min(shown.size(), from + Utf8::Length(field.compositionString()));
    float y = top + lineH - size * 0.12f;
    painter_->Line({std::clamp(left + widthOf(from), box.x, box.x + box.width), y},
                   {std::clamp(left + widthOf(to), box.x, box.x + box.width), y}, color, std::max(1.0f, size / 14));
  }
  float x = std::clamp(left + widthOf(n), box.x, box.x + box.width);
  painter_->Line({x, top + size * 0.1f}, {x, top + lineH - size * 0.1f}, color, std::max(1.0f, size / 12));
}

// Fills out with a colour for each visible code point, in order. False means there is no colour
// tag, and the text is drawn in one colour.
bool Renderer::RichTextColours(const ui::Text& text, Color base, std::vector<Color>* out) {
  if (!text.supportRichText || text.text.find("<color") == std::string::npos) return false;
  // The same tags the widget leaves out of its visible text; colour tags nest.
  std::vector<Color> stack{base};
  const std::string& s = text.text;
  size_t i = 0;
  while (i < s.size()) {
    if (s[i] == '<') {
      size_t close = s.find('>', i);
      if (close != std::string::npos) {
        std::string tag = s.substr(i + 1, close - i - 1);
        if (ui::Text::IsRichTextTag(tag)) {
          Color c;
          // The tag's alpha is multiplied by the base alpha, so tagged words fade with their
          // label. The base entry is never popped, which keeps stack.back() valid after a stray
          // closing tag.
          if (tag.rfind("color=", 0) == 0 && ParseTagColour(tag.substr(6), &c)) stack.push_back({c.r, c.g, c.b, c.a * base.a});
          else if (tag == "/color" && stack.size() > 1) stack.pop_back();
          i = close + 1;
          continue;
        }
      }
    }
    unsigned char b = static_cast<unsigned char>(s[i]);
    // UTF-8 continuation bytes have the form 10xxxxxx; skipping them gives a two-byte letter such
    // as é one entry.
    if ((b & 0xC0) != 0x80) out->push_back(stack.back());  // one entry per code point
    ++i;
  }
  return true;
}

std::shared_ptr<Sprite> Renderer::ResolveSprite(const ui::Image& image) {
  if (image.sprite.empty()) return nullptr;
  // The resolver has the first say; the registry answers when there is none or it finds nothing.
  std::shared_ptr<Sprite> sprite = Resolver() ? Resolver()(image) : nullptr;
  return sprite ? sprite : FindSprite(image.sprite);
}

Rect Renderer::SpriteRect(const Sprite& sprite) {
  // A sprite without a rectangle of its own stands for its whole texture.
  if (sprite.rect.width > 0 && sprite.rect.height > 0) return sprite.rect;
  if (!sprite.texture) return {};
  return {0, 0, static_cast<float>(sprite.texture->width()), static_cast<float>(sprite.texture->height())};
}

void Renderer::DrawImage(const ui::Image* image, Rect box, Color color) {
  std::shared_ptr<Sprite> sprite = ResolveSprite(*image);
  cairo_t* cr = painter_->context();
  // The fill, tile and cover branches set clips on the shared context. The restore at both exits
  // removes them, or they would cut whatever is drawn next.
  cairo_save(cr);
  // The fill is a clip and the picture is still laid over the full box, so a changing amount
  // uncovers it instead of squeezing it.
  if (image->type == ui::ImageType::Filled) FillClip(cr, *image, box);
  cairo_surface_t* s = sprite ? surfaces_.Get(sprite->texture, color) : nullptr;
  if (!s) {
    if (image->sprite.empty()) painter_->FillRoundedRect(box, 0, color);  // a plain colour by design
    else DrawMissing(image->sprite, box);
    cairo_restore(cr);
    return;
  }
  Rect src = SpriteRect(*sprite);
  const SpriteBorder& bd = sprite->border;
  bool sliced = image->type == ui::ImageType::Sliced && (bd.left > 0 || bd.right > 0 || bd.top > 0 || bd.bottom > 0);
  if (sliced) {
    // Nine parts: the corners keep their size, the edges stretch one way, the middle both.
    float sx[4] = {src.x, src.x + bd.left, src.x + src.width - bd.right, src.x + src.width};
    float sy[4] = {src.y, src.y + bd.top, src.y + src.height - bd.bottom, src.y + src.height};
    // Borders are capped at half the box so that opposite corners meet and never overlap. Borders
    // of 20 in a box 200 wide give cuts at 0, 20, 180, 200; in a box 30 wide they give 0, 15, 15,
    // 30, with no middle left.
    float l = std::min(bd.left, box.width / 2), r = std::min(bd.right, box.width / 2);
    float t = std::min(bd.top, box.height / 2), b = std::min(bd.bottom, box.height / 2);
    float dx[4] = {box.x, box.x + l, box.x + box.width - r, box.x + box.width};
    float dy[4] = {box.y, box.y + t, box.y + box.height - b, box.y + box.height};
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 3; ++i)
        painter_->DrawSurface(s, {sx[i], sy[j], sx[i + 1] - sx[i], sy[j + 1] - sy[j]},
                              {dx[i], dy[j], dx[i + 1] - dx[i], dy[j + 1] - dy[j]});
  } else if (image->type == ui::ImageType::Tiled) {
    cairo_rectangle(cr, box.x, box.y, box.width, box.height);
    cairo_clip(cr);
    // Whole tiles counted first: a tile of no size, or a box far out where adding a tile's width
    // no longer moves a float, draws nothing instead of looping.
    const double across = std::ceil(static_cast<double>(box.width) / src.width);
    const double down = std::ceil(static_cast<double>(box.height) / src.height);
    if (src.width >= 1 && src.height >= 1 && across >= 0 && down >= 0 && across * down <= 1e5)
      for (int j = 0; j < static_cast<int>(down); ++j)
        for (int i = 0; i < static_cast<int>(across); ++i)
          painter_->DrawSurface(s, src, {box.x + static_cast<float>(i) * src.width,
                                         box.y + static_cast<float>(j) * src.height, src.width, src.height});
  } else {
    Rect dst = box;
    if (image->coverAspect && src.width > 0 && src.height > 0) {
      // Covering takes the larger scale and cuts what sticks out: a 200 x 100 picture in a 100 x
      // 100 box keeps scale 1 and starts 50 left of it. When both flags are set, covering wins.
      float k = std::max(box.width / src.width, box.height / src.height);
      dst = {box.x + (box.width - src.width * k) / 2, box.y + (box.height - src.height * k) / 2, src.width * k,
             src.height * k};
      cairo_rectangle(cr, box.x, box.y, box.width, box.height);
      cairo_clip(cr);
    } else if (image->preserveAspect && src.width > 0 && src.height > 0) {
      // The smaller scale fits the whole picture and centres it: the same picture becomes 100 x
      // 50, set 25 below the top.
      float k = std::min(box.width / src.width, box.height / src.height);
      dst = {box.x + (box.width - src.width * k) / 2, box.y + (box.height - src.height * k) / 2, src.width * k,
             src.height * k};
    }
    painter_->DrawSurface(s, src, dst);
  }
  cairo_restore(cr);
}

}  // namespace quorin::engine::render
