// The renderer: draws the world view (when a camera is on) and then the canvases of the loaded
// scenes into an ARGB frame it owns. Canvases draw in sorting order (then creation order);
// inside a canvas objects draw depth first in sibling order, later ones on top. Rect transforms
// resolve against the canvas screen size, scaled to the frame. Images show their sprite
// (simple, sliced, tiled or filled) or a plain colour, tinted (a named sprite without a picture
// is a grey outline, never a block of colour); texts use the widget's font metrics; masks clip
// their children; canvas groups fade their subtree as one layer;
// selectables tint their target graphic with the colour of their state; components that draw
// themselves get a Painter. Inactive objects and disabled components draw nothing. The engine's
// graphics settings apply (RenderQuality.h): the world view's detail, fog and post-processing,
// the main camera's far clip plane, the texture streaming budget, and (when following it) the
// screen resolution as the frame's size.
//
//   render::Renderer renderer(1920, 1080);
//   renderer.InstallScreenCapture();                    // ScreenCapture reads drawn frames
//   renderer.DrawFrame();
//   engine::Image shot = renderer.FrameImage();
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/image/Image.h"
#include "engine/image/Texture2D.h"
#include "engine/render/CairoPainter.h"
#include "engine/render/WorldView.h"

typedef struct _cairo_surface cairo_surface_t;

namespace quorin::engine {
class GameObject;
namespace ui {
class Canvas;
class Graphic;
class Image;
class InputField;
class Selectable;
class Text;
}  // namespace ui
}  // namespace quorin::engine

namespace quorin::engine::render {
class RenderTexture;
namespace gl {
class GlContext;
class WorldRenderer3D;
}  // namespace gl

class Renderer {
 public:
  // A frame of `width` x `height` pixels. The text widgets measure with the typeface's
  // metrics while a renderer exists.
  Renderer(int width, int height);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  void Resize(int width, int height);
  int width() const { return width_; }
  int height() const { return height_; }

  // The world drawn under the UI while a camera is on (not owned; nullptr: none).
  void SetWorldView(const WorldView* view) { world_ = view; }
  // Draws one frame.
  void DrawFrame();
  // A framebuffer of a GL context that the 3D world can be drawn straight into (a window's:
  // framebuffer 0 of its context), `width` x `height` pixels with a depth buffer.
  struct WorldTarget {
    gl::GlContext* context = nullptr;
    unsigned framebuffer = 0;
    int width = 0, height = 0;
  };
  // Draws one frame whose 3D world goes straight into `target` (when the world is drawn in 3D
  // there, in the context the renderer draws in): the frame then holds only what lies over the
  // world (its tags and lines and the canvases, in their order), transparent elsewhere, to be
  // blended over it as premultiplied ARGB. Otherwise the frame holds the whole picture as
  // DrawFrame draws it.
  void DrawFrameOver(const WorldTarget& target);
  // Whether the last frame's world went into a target (the frame is the layer over it).
  bool frameOverWorld() const { return overWorld_; }
  // The frame takes the size of the engine's screen resolution before each frame (the app's
  // display does; a renderer of a fixed size keeps its own).
  void FollowScreenResolution(bool follow) { followResolution_ = follow; }
  // The last frame as an RGBA picture.
  Image FrameImage() const;
  // The frame's pixels: ARGB 32-bit words (native byte order), `stride` bytes a row.
  const uint8_t* data() const;
  int stride() const;
  // Screen capture draws a fresh frame of this renderer (until it goes).
  void InstallScreenCapture();
  // Whether the last frame's world was drawn in 3D (OpenGL); false for the 2D view, which is
  // drawn with the setting "renderer" = "2d", for cameras from above, and where there is no
  // OpenGL (logged once).
  bool drewWorldIn3D() const { return drew3d_; }
  // The 3D world's renderer once it has drawn (nullptr before, or without OpenGL).
  const gl::WorldRenderer3D* world3d() const { return world3d_.get(); }
  // Pictures drawn so far by cameras with a world of their own (each is drawn only when it
  // would change).
  int pictureDraws() const { return pictureDraws_; }

  // How sprite names of images become pictures (default: the registered sprites).
  using SpriteResolver = std::function<std::shared_ptr<Sprite>(const ui::Image&)>;
  static void SetSpriteResolver(SpriteResolver resolver);
  // Pictures by name for images (sprite) and raw images (texture); nullptr removes.
  static void RegisterSprite(const std::string& name, std::shared_ptr<Sprite> sprite);
  static std::shared_ptr<Sprite> FindSprite(const std::string& name);
  static void ClearSprites();
  // Sprite and texture names drawn so far that had no picture (each is drawn as a grey outline,
  // with its name in debug builds, and logged once); Forget starts the list afresh.
  static std::vector<std::string> MissingSprites();
  static void ForgetMissingSprites();
  // The picture an image's sprite name stands for through the resolver and the registered
  // sprites (nullptr: none, or no sprite name).
  static std::shared_ptr<Sprite> PictureOf(const ui::Image& image) { return ResolveSprite(image); }
  // The screen size settings "screen_width" and "screen_height" (default 1920 x 1080) applied to
  // the canvases and to screen capture; returns them.
  static std::pair<int, int> ApplyScreenSizeSetting();

 private:
  void DrawCanvas(const ui::Canvas* canvas);
  void DrawObject(const GameObject* go, const ui::Canvas* root, bool isRoot);
  void DrawGraphic(const ui::Graphic* g, Rect box);
  void DrawCaret(const ui::InputField& field, const ui::Text& text, Rect box, Color color, float size);
  void DrawImage(const ui::Image* image, Rect box, Color color);
  // The stand-in for a named picture that is not there.
  void DrawMissing(const std::string& name, Rect box);
  Rect ToPainter(Rect canvasRect) const;
  // The picture an image's sprite name stands for (nullptr: none), and the part of its texture.
  static std::shared_ptr<Sprite> ResolveSprite(const ui::Image& image);
  static Rect SpriteRect(const Sprite& sprite);
  // The colour of each visible code point of a text with colour tags; false when it has none.
  static bool RichTextColours(const ui::Text& text, Color base, std::vector<Color>* out);
  // The painter rectangle covering everything the subtree draws (`any` false when nothing).
  void SubtreeBounds(const GameObject* go, Rect* bounds, bool* any) const;

  void DrawFrameWith(const WorldTarget* target);
  // The world in 3D into the frame; false when it was not drawn so (the 2D view then is). While
  // the picture is drawn, what lies over it is planned into `over`, for the riders of `riders`.
  bool DrawWorld3D(const Camera& camera, Rect screen, const RenderQuality& q, const std::vector<WorldRider>& riders,
                   WorldView::OverPlan& over);
  // The world in 3D into a target's framebuffer; false when it was not drawn so.
  bool DrawWorld3DOnto(const WorldTarget& target, const Camera& camera, Rect screen, const RenderQuality& q,
                       const std::vector<WorldRider>& riders);
  // The context to draw the 3D world in, current, with this renderer's GL objects in it (made
  // afresh when the context changed); nullptr for the 2D view.
  gl::GlContext* Context3D();
  // Frees the GL objects in the context they were made in.
  void FreeWorld3D();
  // The world in 3D into any picture of ARGB words (the frame or a camera's target texture).
  bool DrawWorld3DInto(const WorldView& view, const Camera& camera, const RenderQuality& q, uint8_t* argb, int width,
                       int height, int stride, float aspect, const std::vector<WorldRider>* riders = nullptr,
                       const std::function<void()>& meanwhile = {});
  // The pictures of the cameras that draw into a texture.
  void DrawCameraPictures();

  std::unique_ptr<gl::WorldRenderer3D> world3d_, ownWorld3d_;
  gl::GlContext* madeIn_ = nullptr;  // the context of world3d_ and ownWorld3d_
  int goingListener_ = 0;
  // What the picture of a camera with its own world holds: the digest it was drawn for, its
  // target and pixels, and their draw count after that drawing.
  struct DrawnPicture {
    uint64_t digest = 0;
    const RenderTexture* target = nullptr;
    const void* pixels = nullptr;
    int renders = -1;
  };
  std::map<const Camera*, DrawnPicture> drawnPictures_;
  int pictureDraws_ = 0;
  bool drew3d_ = false;
  bool overWorld_ = false;
  int width_ = 0, height_ = 0;
  cairo_surface_t* surface_ = nullptr;
  const WorldView* world_ = nullptr;
  CairoPainter* painter_ = nullptr;  // during DrawFrame
  SurfaceCache surfaces_;
  std::map<const ui::Graphic*, const ui::Selectable*> tints_;  // target graphics of this frame
  std::map<const ui::Text*, const ui::InputField*> carets_;    // labels of focused fields
  bool followResolution_ = false;
  unsigned settingsRevision_ = 0;
  bool ownsMetrics_ = false;
  bool ownsCapture_ = false;
  float screenH_ = 1080;
};

}  // namespace quorin::engine::render
