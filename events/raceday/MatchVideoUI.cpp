/*
 * Builds and drives the overlay of the finish replay: a cover card and an intro animation on one
 * canvas, drawn by a separate camera. Awake creates the parts, then Start fills the cover, hides
 * the whole overlay and sets up the camera, which stays disabled. The caller later shows one part
 * at a time. Sponsor pictures arrive asynchronously through GetADImage and DownLoad, so those
 * steps hold weak handles and a generation number instead of trusting that the overlay still waits
 * for them.
 */
#include "events/raceday/MatchVideoUI.h"

#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/render/Camera.h"
#include "engine/text/Texts.h"
#include "engine/ui/Canvas.h"
#include "events/raceday/MatchRankMan.h"
#include "events/store/EventManager.h"
#include "net/api/ApiCall.h"
#include "net/pictures/AvatarDownload.h"
#include "net/pictures/ImageCache.h"
#include "net/session/NetworkController.h"
#include "ride/hud/GameUIControl.h"
#include "ride/hud/panels/PanelKit.h"
#include "shell/GameController.h"
#include "shell/RideModeUtil.h"

namespace quorin {

namespace {

using engine::Vector2;
using engine::Vector3;
using engine::ui::Ease;
using engine::ui::Tween;

// The hook wins over the controller. With neither, the result is FreeRide, which is no race mode,
// so the cover is left unfilled.
MatchType Mode() {
  if (MatchVideoUI::hooks.mode) return MatchVideoUI::hooks.mode();
  auto* gc = GameController::manager;
  return gc ? gc->CurMatchType() : MatchType::FreeRide;
}

bool RaceMode(MatchType m) { return m == MatchType::Match || m == MatchType::DateRidingMatch; }

// A missing key or a value that is not a string gives an empty string, so an incomplete server
// answer does not throw.
std::string TextOf(const nlohmann::json& o, const char* key) {
  auto it = o.find(key);
  return it != o.end() && it->is_string() ? it->get<std::string>() : std::string();
}

engine::ui::Image* ImageOf(engine::GameObject* go) { return go->GetComponent<engine::ui::Image>(); }

}  // namespace

MatchVideoUI* MatchVideoUI::Build(engine::GameObject* parent, engine::GameObject* cameraHost) {
  auto go = engine::GameObject::Create("MatchVideoUI", parent);
  auto* ui = go->AddComponent<MatchVideoUI>();
  // Set after the component has been added, so Start may rely on it but Awake must not.
  ui->cameraHost_ = cameraHost;
  return ui;
}

void MatchVideoUI::Awake() {
  engine::GameObject* go = gameObject();
  go->layer = kLayer;
  // Gives the object a RectTransform if it has none and returns the object, so the call can wrap
  // the one that creates it.
  auto stretch = [](engine::GameObject* o) {
    auto* rt = o->GetComponent<engine::ui::RectTransform>();
    if (!rt) rt = o->AddComponent<engine::ui::RectTransform>();
    rt->SetStretch();
    return o;
  };
  stretch(go);
  renderCanvas = go->AddComponent<engine::ui::Canvas>();
  renderCanvas->overrideSorting = true;
  renderCanvas->sortingOrder = 100;
  renderCanvas->inCameraPictures = true;  // the video's frames carry it over the world
  const Vector2 size = referenceResolution;
  // Parts are built only where the reference is still null; a cover that is already set is kept as
  // it is, and the same goes for anim below.
  if (!cover) {
    cover = stretch(panels::MakeNode(go, "cover", {0, 0}, {0, 0}, size));
    bg = ImageOf(stretch(panels::MakeBox(cover, "bg", {0, 0}, size, {0.05f, 0.06f, 0.1f, 1})));
    adLogo = ImageOf(panels::MakeBox(cover, "adLogo", {size.x - 220, 20}, {200, 80}, engine::Color::White()));
    headImage = ImageOf(panels::MakeBox(cover, "headImage", {size.x / 2 - 60, 180}, {120, 120}, engine::Color::White()));
    nikNameText = panels::MakeText(cover, "nikNameText", {size.x / 2 - 300, 310}, {600, 50}, 36);
    rankText = panels::MakeText(cover, "rankText", {size.x / 2 - 300, 370}, {600, 50}, 30);
    enrollNumText = panels::MakeText(cover, "enrollNumText", {size.x / 2 - 300, 430}, {600, 40}, 24);
    nameText = panels::MakeText(cover, "nameText", {size.x / 2 - 400, 500}, {800, 50}, 34);
    secondNameObj = panels::MakeNode(cover, "secondNameObj", {0, 0}, {size.x / 2 - 400, 560}, {800, 40});
    secondNameText = panels::MakeText(secondNameObj, "secondNameText", {0, 0}, {800, 40}, 26);
  }
  if (!anim) {
    anim = stretch(panels::MakeNode(go, "anim", {0, 0}, {0, 0}, size));
    canvasGroup = anim->AddComponent<engine::ui::CanvasGroup>();
    auto* rect = panels::MakeNode(anim, "animRect", {0.5f, 0.5f}, {0, 0}, size);
    animRect = rect->GetComponent<engine::ui::RectTransform>();
    image1 = ImageOf(panels::MakeBox(rect, "image1", {0, size.y / 2 - 200}, {size.x / 2, 400}, {0.1f, 0.5f, 1, 1}));
    image2 = ImageOf(panels::MakeBox(rect, "image2", {size.x / 2, size.y / 2 - 200}, {size.x / 2, 400}, {1, 0.45f, 0.1f, 1}));
    auto* logo = panels::MakeBox(rect, "logo", {size.x / 2 - 150, size.y / 2 - 75}, {300, 150}, engine::Color::White());
    logoRect = logo->GetComponent<engine::ui::RectTransform>();
    logoImage = ImageOf(logo);
    // A child of the overlay itself, not of anim: the canvas group fades anim out at the end of
    // the intro while this picture must turn fully white. It therefore has to be shown and hidden
    // separately from anim.
    whiteImage = ImageOf(stretch(panels::MakeBox(go, "whiteImage", {0, 0}, size, {1, 1, 1, 0})));
  }
  for (auto* part : {cover, anim, whiteImage->gameObject()}) part->layer = kLayer;
}

void MatchVideoUI::Start() {
  SetContentCover();
  gameObject()->SetActive(false);
  // The overlay's own camera: above the ride's, clearing depth only and drawing layer 29 only.
  engine::GameObject* host = cameraHost_ ? cameraHost_ : gameObject()->parent();
  // Without a camera host the display above the overlay carries the camera; with neither, the
  // overlay has no camera of its own.
  if (host) {
    renderCamera = host->GetComponent<engine::render::Camera>();
    if (!renderCamera) renderCamera = host->AddComponent<engine::render::Camera>();
    renderCamera->depth = 1;
    renderCamera->clearDepthOnly = true;
    renderCamera->cullingMask = kLayerMask;
    SetRenderCamera(renderCamera);
    renderCamera->SetEnabled(false);
  }
  // One frame later the display knows its overlay.
  engine::StartRoutine(
      [](std::weak_ptr<engine::GameObject> self) -> engine::Task<void> {
        co_await engine::NextFrame();
        auto go = self.lock();
        if (!go) co_return;
        if (auto* ui = GameUIControl::instance) ui->matchVideoUI = go->GetComponent<MatchVideoUI>();
      }(gameObject()->Handle()));  // the overlay is hidden by then: not tied to it
}

void MatchVideoUI::OnDestroy() {
  KillIntro();
  // Cleared only if it still points here, so destroying an old overlay does not unregister a newer
  // one.
  if (auto* ui = GameUIControl::instance; ui && ui->matchVideoUI == this) ui->matchVideoUI = nullptr;
}

// Only -1 counts as no rank. Rank 3 puts "<color=#FFD502>3</color>" into the translated text, so
// the label must render rich text.
std::string MatchVideoUI::RankLine(int rank) {
  if (rank == -1) return "--";
  return Tr("No. {0}", "<color=#FFD502>" + std::to_string(rank) + "</color>");
}

void MatchVideoUI::SetContentCover() {
  const MatchType mode = Mode();
  if (!RaceMode(mode)) return;
  auto* gc = GameController::manager;
  // Avatar and name.
  headImage->sprite = defaultHeadSp;
  if (gc) {
    AvatarDownload::SetAvatarImage(ImageTarget::Of(headImage), gc->userInfo.avatar);
    nikNameText->text = gc->userInfo.nickname;
  }
  // Rank, only with an own entry of the in-ride ranks.
  MatchRankMan* ranks = MatchRankMan::Instance();
  if (ranks && ranks->selfRankInfo) {
    rankText->gameObject()->SetActive(true);
    rankText->text = RankLine(ranks->selfRankInfo->rank);
  } else {
    rankText->gameObject()->SetActive(false);
  }
  // The event's scale and names.
  EventManager* em = EventManager::Instance();
  // Points into the event store's own selection, so it must not be kept beyond this call. It is
  // null when nothing is selected, and the count, name and id then fall back to 0 or empty.
  const EventInfo* event = em && em->selectedInfo ? &*em->selectedInfo : nullptr;
  int count = 0;
  if (mode == MatchType::Match) {
    // The scale is the sum of both counts, for example 40 and 2 give 42 people.
    if (event) count = event->zirv_enroll_num + event->zirv_pub_num;
  } else if (hooks.roomParticipants) {
    count = hooks.roomParticipants();
  }
  enrollNumText->text = Tr("Event Scale: {0} people", count);
  if (gc && gc->isSeries) {
    nameText->text = hooks.seriesName ? hooks.seriesName() : "";
    secondNameText->text = hooks.legName ? hooks.legName() : "";
  } else {
    if (mode == MatchType::Match) nameText->text = event ? event->name : "";
    else nameText->text = hooks.roomName ? hooks.roomName() : "";
    secondNameObj->SetActive(false);
  }
  // The sponsor's pictures.
  adLogo->gameObject()->SetActive(false);
  int64_t eid = 0;
  if (mode == MatchType::Match) eid = event ? event->eid : 0;
  else if (hooks.roomEventId) eid = hooks.roomEventId();
  GetADImage(eid);
}

// Switches parts only. Start leaves the overlay object itself inactive and nothing here activates
// it, so the caller has to do that as well; the same holds for ShowAnimUI.
void MatchVideoUI::ShowCover() {
  for (const auto& child : gameObject()->children()) child->SetActive(false);
  cover->SetActive(true);
}

void MatchVideoUI::HideCover() { cover->SetActive(false); }

void MatchVideoUI::ShowAnimUI() {
  for (const auto& child : gameObject()->children()) child->SetActive(false);
  anim->SetActive(true);
  whiteImage->gameObject()->SetActive(true);
}

void MatchVideoUI::HideAnim() {
  // The tweens are stopped first so that they do not go on changing parts that are no longer
  // shown.
  KillIntro();
  anim->SetActive(false);
  whiteImage->gameObject()->SetActive(false);
}

void MatchVideoUI::KillIntro() {
  for (auto& t : intro_)
    if (t) t->Kill();
  intro_.clear();
}

// Restarts the intro from its first picture. With the default times the logo runs from 0 to 0.4 s,
// the side pictures from 0.2 to 0.6 s, and the closing turn from 0.8 to 1.3 s, when done is
// called.
void MatchVideoUI::PlayAnim(Util::NoneParamFunction done) {
  KillIntro();
  engine::GameObject* link = gameObject();
  // The starting picture.
  whiteImage->color = {1, 1, 1, 0};
  canvasGroup->alpha = 1;
  animAngle_ = 0;
  animRect->gameObject()->transform().SetLocalRotation(engine::Quaternion::Euler(0, 0, 0));
  animRect->gameObject()->transform().SetLocalScale(Vector3::One());
  logoRect->gameObject()->transform().SetLocalScale(originVector3);
  logoImage->color.a = 0;
  image1->rectTransform()->SetAnchoredPosition({-1000, 0});
  image2->rectTransform()->SetAnchoredPosition({1000, 0});
  // Capturing these references by reference is sound after the return: the lambdas refer to the
  // transforms themselves, not to the local names.
  auto& logoT = logoRect->gameObject()->transform();
  auto& animT = animRect->gameObject()->transform();
  // Tweens are kept in intro_ so that KillIntro can stop them, and linked to the overlay object
  // because their lambdas use raw pointers into it.
  auto add = [&](engine::ui::TweenPtr t) { intro_.push_back(t->SetLink(link)); };
  // The logo scales in and fades in.
  add(Tween::To([&logoT] { return logoT.localScale(); }, [&logoT](Vector3 v) { logoT.SetLocalScale(v); }, Vector3::One(),
                logoScaleTime)
          ->SetEase(Ease::InCubic));
  add(Tween::To([this] { return logoImage->color.a; }, [this](float a) { logoImage->color.a = a; }, 1.0f, logoScaleTime)
          ->SetEase(Ease::InCubic));
  // The side pictures come in.
  for (auto [img, target] : {std::pair{image1, Vector2{30, -30}}, std::pair{image2, Vector2{-30, 30}}}) {
    // Copied into the lambdas by value, since img is gone after this pass of the loop.
    engine::ui::RectTransform* rt = img->rectTransform();
    add(Tween::To([rt] { return rt->anchoredPosition(); }, [rt](Vector2 p) { rt->SetAnchoredPosition(p); }, target, 0.4)
            ->SetEase(Ease::InCubic)
            ->SetDelay(0.2));
  }
  // The closing turn into white; the callback when the scale ends.
  add(Tween::To([this] { return animAngle_; },
                [this, &animT](float a) {
                  animAngle_ = a;
                  animT.SetLocalRotation(engine::Quaternion::Euler(0, 0, a));
                },
                rotate, roatateAllTime)
          ->SetEase(Ease::InOutCubic)
          ->SetDelay(roatateAllStartTime));
  add(Tween::To([this] { return canvasGroup->alpha; }, [this](float a) { canvasGroup->alpha = a; }, 0.0f, roatateAllTime)
          ->SetEase(Ease::InOutCubic)
          ->SetDelay(roatateAllStartTime));
  add(Tween::To([this] { return whiteImage->color.a; }, [this](float a) { whiteImage->color.a = a; }, 1.0f, roatateAllTime)
          ->SetEase(Ease::InOutCubic)
          ->SetDelay(roatateAllStartTime));
  // The four closing tweens share start and length, so one completion callback is enough. An empty
  // done is allowed.
  add(Tween::To([&animT] { return animT.localScale(); }, [&animT](Vector3 v) { animT.SetLocalScale(v); }, originVector3,
                roatateAllTime)
          ->SetEase(Ease::InOutCubic)
          ->SetDelay(roatateAllStartTime)
          ->OnComplete([done] {
            if (done) done();
          }));
}

void MatchVideoUI::SetRenderCamera(engine::render::Camera* camera) {
  canvasCamera = camera;
  // The layer is added to the mask, so a camera that already draws other layers goes on drawing
  // them. A null camera just clears the reference.
  if (camera) camera->cullingMask |= kLayerMask;
}

void MatchVideoUI::GetADImage(int64_t eventId) {
  // Numbers the requests so that a late answer is dropped: after two calls the counter is 2, and
  // the first answer, carrying 1, no longer matches.
  const int generation = ++adGeneration_;
  const bool spinning = hooks.spinning && hooks.spinning();
  int64_t mapId = 0;
  if (hooks.mapId) mapId = hooks.mapId();
  else if (auto* net = NetworkController::manager) mapId = net->roomMan.mapId;
  const std::string path = "/api/v2/match/ad?type=" + std::to_string(Util::GetGameType(spinning, Mode())) +
                           "&mapid=" + std::to_string(mapId) + "&sid=" + std::to_string(eventId);
  std::weak_ptr<engine::GameObject> self = gameObject()->Handle();
  api::ApiCall::Get(
      path,
      [self, generation](const nlohmann::json& data) -> std::string {
        // The overlay may have been destroyed while the request ran, so it is looked up again
        // through the weak handle before use.
        auto go = self.lock();
        auto* ui = go ? go->GetComponent<MatchVideoUI>() : nullptr;
        if (!ui || generation != ui->adGeneration_) return "";
        if (!data.is_object()) return "sponsor highlight: not an object";
        auto it = data.find("highlight");
        if (it == data.end() || !it->is_object()) return "";  // no sponsor pictures for this race
        ui->DownLoad(TextOf(*it, "logo"), TextOf(*it, "bgi"));
        return "";
      },
      [](int64_t code) { engine::Log::Warning("[MatchVideo] sponsor pictures not fetched: ", code); });
}

void MatchVideoUI::DownLoad(const std::string& logoUrl, const std::string& bgUrl) {
  // Only web addresses are fetched; the pictures show only once they loaded.
  if (ImageCache::IsWebAddress(logoUrl)) {
    std::weak_ptr<engine::GameObject> logo = adLogo->gameObject()->Handle();
    // Not tied to the overlay, which is hidden while its cover fills; the targets are weak.
    engine::StartRoutine(ImageCache::DownloadImage(logoUrl, ImageTarget::Of(adLogo), [logo] {
      if (auto go = logo.lock()) go->SetActive(true);
    }));
  }
  if (ImageCache::IsWebAddress(bgUrl)) {
    // The picture shows in its own colours once it is there (the plain background is tinted).
    ImageTarget target = ImageTarget::Of(bg);
    engine::StartRoutine(ImageCache::DownloadImage(bgUrl, target, [target] {
      if (auto* img = target.Get()) img->color = engine::Color::White();
    }));
  }
}

}  // namespace quorin
