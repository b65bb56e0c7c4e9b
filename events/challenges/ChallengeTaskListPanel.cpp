/*
 * Shows the tasks of the open challenge as a horizontal pager, one page per task, with a strip of
 * dots below and a pop-up for claimed rewards. The panel asks the server for the task list, builds
 * a page and a dot for each task, and lets the pager slide between them; the pager reports the
 * page it reaches, which moves the step text and the dots. A page's button starts the challenge,
 * starts a task or claims a reward, depending on the two statuses. After the server accepts a
 * start or a claim, the panel is asked to reload and refills its pages in place. Replies can
 * arrive after the panel is hidden or destroyed, so its list requests are guarded by a serial
 * number and a weak handle.
 */
#include "events/challenges/ChallengeTaskListPanel.h"
#include "foundation/DialogKit.h"

#include <algorithm>
#include <cmath>

#include "devices/pages/CheckDeviceBeforeEnter.h"
#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/text/Texts.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Tweens.h"
#include "events/challenges/ChallengeUI.h"
#include "events/store/EventManager.h"
#include "foundation/InfoConfirmAlert.h"
#include "foundation/UtilColor.h"
#include "foundation/UtilUi.h"
#include "home/HomepageMsgMan.h"
#include "home/guide/GuideManager.h"
#include "net/api/EventApi.h"
#include "net/http/SmartHTTP.h"
#include "net/pictures/AvatarDownload.h"
#include "net/pictures/ImageCache.h"
#include "net/pictures/ServerImageHelper.h"
#include "net/session/NetworkController.h"
#include "ride/hud/panels/PanelKit.h"
#include "shell/GameController.h"
#include "shell/LoadingUI.h"
#include "shell/UIManager.h"
#include "shell/assets/AddressableManager.h"
#include "workouts/guide/GuideDemoWorkouts.h"
#include "workouts/launch/JoinEventManager.h"
#include "workouts/model/TrainingMan.h"

namespace quorin {

namespace {

using json = nlohmann::json;
using engine::ui::RectTransform;

// White marks what is still open and the label of an enabled button, green what is done, grey the
// label of a disabled button. The first two are written out again in the colour tags of the
// progress and step texts, so a change here must be made there too.
constexpr const char* kWhite = "#FFFFFF";
constexpr const char* kGreen = "#C0FF35";
constexpr const char* kGrey = "#989DA3";

engine::Color C(const char* hex) { return Util::GetColorFromString(hex); }

engine::ui::Image* MakeImage(engine::GameObject* parent, const std::string& name, engine::Vector2 pos,
                             engine::Vector2 size) {
  return panels::MakeBox(parent, name, pos, size, engine::Color::White())->GetComponent<engine::ui::Image>();
}

// The fill is only a tenth opaque, but the image must take raycasts or the button gets no taps.
// `label` is written only when the caller passes a pointer for it.
engine::ui::Button* MakeButton(engine::GameObject* parent, const std::string& name, engine::Vector2 pos,
                               engine::Vector2 size, engine::ui::Text** label = nullptr) {
  auto* go = panels::MakeBox(parent, name, pos, size, engine::Color{1, 1, 1, 0.1f});
  go->GetComponent<engine::ui::Image>()->raycastTarget = true;
  auto* b = go->AddComponent<engine::ui::Button>();
  if (label) *label = panels::MakeText(go, "Text", {0, 0}, size, 22);
  return b;
}

// Does nothing without a controller or loading UI. StartChallengeTap shows the overlay before its
// request and hides it in both the success and the failure callback; a new exit path there must
// hide it as well.
void ShowOverlay() {
  if (auto* gc = GameController::manager; gc && gc->loadingUI) gc->loadingUI->ShowWithText("");
}
void HideOverlay() {
  if (auto* gc = GameController::manager; gc && gc->loadingUI) gc->loadingUI->Hide();
}

// The confirm dialog of the start chain (two buttons, not queued, no close button).
void Dialog(const std::string& text, const std::string& confirm, const std::string& cancel,
            Util::NoneParamFunction onConfirm = {}) {
  // Without an alert nothing is shown and `onConfirm` is dropped. Notices that only need to be
  // read leave `onConfirm` empty.
  auto* gc = GameController::manager;
  if (!gc || !gc->infoConfirmAlert) return;
  gc->infoConfirmAlert->ShowWithText("Tips", text, std::move(onConfirm), {}, confirm, cancel);
}

// Both panels of the live page show the server's state again.
void RefreshPanels() {
  // Looked up at call time because the callers are network replies, and the page may have closed
  // since the request was sent.
  ChallengeUI* page = ChallengeUI::instance;
  if (!page) return;
  if (page->challengeListPanel) page->challengeListPanel->OnRefreshList();
  if (page->challengeTaskListPanel) page->challengeTaskListPanel->OnRefreshData();
}

// The device check of a task start: its pass runs `pass`; choosing to connect a device (or
// dismissing the dialog) ends the guide task.
void DeviceCheck(MatchType mode, Util::NoneParamFunction pass) {
  CheckDeviceBeforeEnter* check = CheckDeviceBeforeEnter::Ensure();
  if (!check) {
    engine::Log::Warning("[Challenge] no device check: the task cannot start");
    return;
  }
  check->CheckTipConnectTargetDevice(mode, std::move(pass), [] {
    if (auto* gm = GuideManager::Get()) gm->EndTask();
  });
}

// The demo workouts are passed in without a check by the callers, so a null one ends here with a
// log line.
void EnterNormalWorkout(const NormalWorkoutPtr& w) {
  JoinEventManager* launcher = JoinEventManager::Instance();
  if (!launcher || !w) {
    engine::Log::Warning("[Challenge] the demo workout cannot be entered");
    return;
  }
  launcher->EnterNormalWorkout(w, 0, {});
}

}  // namespace

// --- pager ---------------------------------------------------------------------------------------

float ChallengeTaskListPanelAnim::ContentX() const {
  // 0 on the first page and more negative the further right the shown page lies: with a unit of
  // 900, page 2 stands at -1800.
  return scrollRect && scrollRect->content ? scrollRect->content->anchoredPosition().x : 0;
}

// Measures the distance between pages once the panel has set `itemRect` and the spacing. If a
// member is still missing it returns with `laidOut_` false, so the next jump or snap tries again.
void ChallengeTaskListPanelAnim::Layout() {
  if (!scrollRect || !itemRect) return;
  // The pages stand one unit apart: the spacing plus a page's width (the panel centres the first
  // and the last page with margins of half the viewport's spare width).
  itemSlidingUnit = contentLayoutSpacing + itemRect->rect().width;
  laidOut_ = true;
}

void ChallengeTaskListPanelAnim::Start() { Layout(); }

// A new drag ends a running slide, which would otherwise pull the content against the finger, and
// clears `switchTag` so that Update does not snap while the finger is still down.
void ChallengeTaskListPanelAnim::OnBeginDrag(engine::ui::PointerEventData&) {
  if (slideTween) slideTween->Kill(false);
  slideTween.reset();
  switchTag = false;
}

// Only arms Update; the snap waits until the content has come to rest after the release. The -1
// replaces the position left from the previous drag, so the first frame is not compared with a
// stale value.
void ChallengeTaskListPanelAnim::OnEndDrag(engine::ui::PointerEventData&) {
  switchTag = true;
  contentPositionStart = -1;
}

// Compares the content's position in successive frames after a release. Once it moves by no more
// than `DifferenceValue` it counts as settled and the snap starts, a single time per drag.
void ChallengeTaskListPanelAnim::Update() {
  if (!switchTag) return;
  const float previous = contentPositionStart, current = ContentX();
  // Stored before the snap, because ChangeContentPosition reads this field as the settled
  // position.
  contentPositionStart = current;
  if (std::fabs(previous - current) <= DifferenceValue) {
    switchTag = false;
    ChangeContentPosition();
  }
}

// Turns a settled position into a page so that even a short drag moves on by one. With a unit of
// 900 and the last drag settled at -900 (page 1), -1000 gives 1 plus a step, as 100 is over 900 /
// 60 = 15 and the content moved left: page 2. At -800 the division gives 0 and there is no step:
// page 0. At -910 the remainder of 10 is too small, so page 1 stays.
int ChallengeTaskListPanelAnim::SnapPage(float settledX, float unit, float oldDistance) {
  // Before any layout the unit can be 0, which must not reach the division or the remainder below.
  if (unit <= 0) return 0;
  const float a = std::fabs(settledX);
  const int p = static_cast<int>(a / unit);
  const int step = std::fmod(a, unit) > unit / 60 && settledX < oldDistance ? 1 : 0;
  return p + step;
}

// The scroll's own movement is stopped first, or its inertia would go on writing the content
// position while the slide does the same.
void ChallengeTaskListPanelAnim::ChangeContentPosition() {
  if (!laidOut_) Layout();
  if (scrollRect) scrollRect->StopMovement();
  SlideTo(SnapPage(contentPositionStart, itemSlidingUnit, oldSlidingDistance), 0.3f, true);
}

// Used with 0 seconds to open the list on a page and with half a second for a tapped dot. As with
// a drag, the page change is reported when the slide completes, not when this returns.
void ChallengeTaskListPanelAnim::JumpPage(int pageIndex, float scendTime) {
  if (!laidOut_) Layout();
  SlideTo(pageIndex, scendTime, false);
}

void ChallengeTaskListPanelAnim::SlideTo(int page, float seconds, bool afterDrag) {
  RectTransform* content = scrollRect ? scrollRect->content : nullptr;
  if (!content) return;
  // Page k is in view when the content stands at -unit * k. The link ties the slide to the pager's
  // object, since the completion callback uses `this`.
  slideTween = engine::ui::MoveTo(content, {-itemSlidingUnit * static_cast<float>(page), 0}, seconds)
                   ->SetLink(gameObject())
                   ->OnComplete([this, page, afterDrag] {
                     // Reaches the panel's OnPageChanged, which updates the step text, the marker
                     // and the dots. Sliding to the page already shown reports it again, so the
                     // handler must tolerate repeats.
                     if (OnChangePageAction) OnChangePageAction(page);
                     if (afterDrag) oldSlidingDistance = ContentX();
                   });
}

// --- dot -----------------------------------------------------------------------------------------

BottomNaviItem* BottomNaviItem::Build(engine::GameObject* parent) {
  // The plain dot stays visible and carries the button. The highlight and its pulses lie under one
  // canvas group, so selecting or deselecting a dot is a change of a single alpha and leaves the
  // pulses running.
  auto go = engine::GameObject::Create("BottomNaviItem", parent);
  RectTransform::Of(go.get())->sizeDelta = {40, 40};
  auto* dot = go->AddComponent<BottomNaviItem>();
  dot->defaultImage = MakeImage(go.get(), "DefaultImage", {10, 10}, {20, 20});
  dot->defaultImage->raycastTarget = true;
  dot->button = dot->defaultImage->gameObject()->AddComponent<engine::ui::Button>();
  auto* sel = panels::MakeNode(go.get(), "Select", {0, 0}, {0, 0}, {40, 40});
  dot->selectImageCanvasGroup = sel->AddComponent<engine::ui::CanvasGroup>();
  dot->selectImage = MakeImage(sel, "SelectImage", {8, 8}, {24, 24});
  for (int i = 0; i < 3; ++i) {
    dot->animImages[i] = MakeImage(sel, "Pulse" + std::to_string(i), {0, 0}, {40, 40});
    // The half size and the alpha of 0.8 are the start values of the pulse: SetAnim reads them
    // from the image rather than having its own constants.
    dot->animImages[i]->gameObject()->transform().SetLocalScale({0.5f, 0.5f, 1});
    dot->animImages[i]->color.a = 0.8f;
  }
  return dot;
}

// Starts the three pulses at 0, 1 and 2 seconds. Each one lasts 3 seconds and repeats, so they
// stay evenly spaced, one second apart.
void BottomNaviItem::Start() {
  for (int i = 0; i < 3; ++i) {
    engine::ui::Image* image = animImages[i];
    // The dots are deleted whenever the list is rebuilt or hidden, which can happen before the
    // delayed call comes, so the image is used only while its object lives.
    std::weak_ptr<engine::GameObject> alive = image->gameObject()->Handle();
    engine::ui::Tween::DelayedCall(i, [this, image, alive] {
      if (!alive.expired()) SetAnim(image);
    })->SetLink(gameObject());
  }
}

// Grows the image from its present scale to full size while it fades to 0, repeating without end.
// It must run while the image still has its built scale and alpha, as both are read here as the
// start values.
void BottomNaviItem::SetAnim(engine::ui::Image* image) {
  engine::GameObject* go = image->gameObject();
  const engine::Vector3 scale0 = go->transform().localScale();
  const float alpha0 = image->color.a;
  engine::ui::Tween::To([go] { return go->transform().localScale(); },
                        [go](engine::Vector3 v) { go->transform().SetLocalScale(v); }, engine::Vector3{1, 1, 1}, 3)
      ->SetLoops(-1)
      ->SetLink(go)
      ->OnStart([go, scale0] { go->transform().SetLocalScale(scale0); });
  // Writes only the alpha, so SetContent can recolour the pulse while the animation runs.
  engine::ui::Tween::Float(alpha0, 0, 3, [image](float a) { image->color.a = a; })->SetLoops(-1)->SetLink(go);
}

// Runs at build and again at each refresh. Removing the old listeners keeps a single tap from
// calling the handler once per refresh.
void BottomNaviItem::SetContent(int index, bool finishStatus, int selectIndex, std::function<void(int)> onClickAction) {
  position = index;
  button->onClick.RemoveAllListeners();
  button->onClick.AddListener([this, onClickAction] {
    if (onClickAction) onClickAction(position);
  });
  selectImageCanvasGroup->alpha = index == selectIndex ? 1.0f : 0.0f;
  defaultImage->color = C(finishStatus ? "#698C1D" : "#4C5462");
  const engine::Color c = C(finishStatus ? kGreen : kWhite);
  selectImage->color = c;
  for (auto* img : animImages) {
    // The alpha belongs to the running pulse. Assigning the new colour whole would overwrite it,
    // so it is saved and put back.
    const float a = img->color.a;
    img->color = c;
    img->color.a = a;
  }
}

// The chosen dot lights up after a fixed 0.2 seconds, whatever `time` is; the others fade out over
// `time`, at once when it is 0.
void BottomNaviItem::SteSelectPosition(int selectIndex, float time) {
  engine::ui::CanvasGroup* group = selectImageCanvasGroup;
  // A pending change is dropped first. Otherwise a delayed highlight from an earlier choice could
  // light this dot after another one was chosen.
  if (fade_) fade_->Kill(false);
  if (position == selectIndex) {
    fade_ = engine::ui::Tween::DelayedCall(0.2, [group] { group->alpha = 1; })->SetLink(gameObject());
  } else {
    fade_ = engine::ui::Tween::To([group] { return group->alpha; }, [group](float a) { group->alpha = a; }, 0.0f, time)
                ->SetLink(gameObject());
  }
}

// --- reward icon and pop-up ----------------------------------------------------------------------

ChallengeTaskRewardItem* ChallengeTaskRewardItem::Build(engine::GameObject* parent, const std::string& name) {
  auto* go = panels::MakeNode(parent, name, {0, 0}, {0, 0}, {80, 80});
  auto* item = go->AddComponent<ChallengeTaskRewardItem>();
  item->rewardImage = MakeImage(go, "RewardImage", {0, 0}, {80, 80});
  item->selectObg = MakeImage(go, "SelectObg", {50, 50}, {30, 30})->gameObject();
  item->selectObg->SetActive(false);
  return item;
}

namespace {
// Puts the icon of equipment resource `rid` on `image` once loaded; a failed load changes
// nothing. Only plain resource names are looked up.
void SetEquipIcon(engine::ui::Image* image, const std::string& rid) {
  AddressableManager* am = AddressableManager::Instance();
  if (!am || !ServerImageHelper::IsPlainName(rid)) {
    engine::Log::Warning("[Challenge] no equipment icon for '", rid, "'");
    return;
  }
  // The icon arrives later, and the page or pop-up holding the image may have been deleted by
  // then.
  std::weak_ptr<engine::GameObject> alive = image->gameObject()->Handle();
  am->GetEquipResource(rid, [image, alive](AddressableManager::AssetHandle h) {
    if (alive.expired() || !h.Succeeded() || !h.Result()) return;
    json j = h.Result()->Json();
    // The asset's JSON can name the sprite in a string "icon"; without one the asset's own address
    // serves as the sprite.
    image->sprite = j.is_object() && j.contains("icon") && j["icon"].is_string() ? j["icon"].get<std::string>()
                                                                                 : h.Result()->address();
  });
}
}  // namespace

// `index` is the slot: 0 takes the star sprite and ignores `imageUrl`, 1 reads it as an equipment
// resource name, 2 as an avatar picture. Any other index leaves the picture alone. The received
// mark is set in all cases.
void ChallengeTaskRewardItem::SetContent(int index, const std::string& imageUrl, bool isSelect) {
  switch (index) {
    case 0: rewardImage->sprite = starRewardSprite; break;
    case 1: SetEquipIcon(rewardImage, imageUrl); break;
    case 2:
      try {
        AvatarDownload::SetAvatarImage(ImageTarget::Of(rewardImage), imageUrl);
      } catch (...) {
        // A failing avatar must not stop the rest of the page from being filled. The sprite is
        // cleared so that no earlier picture stays in the slot.
        rewardImage->sprite.clear();
      }
      break;
    default: break;
  }
  selectObg->SetActive(isSelect);
}

ChallengeRewardPanel* ChallengeRewardPanel::Build(engine::GameObject* parent) {
  auto go = engine::GameObject::Create("ChallengeRewardPanel", parent);
  RectTransform::Of(go.get())->SetStretch();
  auto* p = go->AddComponent<ChallengeRewardPanel>();
  p->closeButton = MakeButton(go.get(), "CloseButton", {1100, 200}, {60, 60});
  p->rewardBg = panels::MakeNode(go.get(), "RewardBg", {0, 0}, {420, 350}, {200, 200});
  p->rewardImage = MakeImage(p->rewardBg, "RewardImage", {20, 20}, {160, 160});
  p->headerBg = panels::MakeNode(go.get(), "HeaderBg", {0, 0}, {700, 350}, {200, 200});
  p->headerImage = MakeImage(p->headerBg, "HeaderImage", {20, 20}, {160, 160});
  p->closeButton->onClick.AddListener([p] { p->Hide(); });
  return p;
}

// No value in `imageUrl` hides the equipment box, while an empty string shows the box without
// loading an icon. An empty `avatar` hides the avatar box. The panel has to be active before this
// call because a coroutine is started on it; OnClainReward sees to that.
void ChallengeRewardPanel::SetContent(const std::optional<std::string>& imageUrl, const std::string& avatar) {
  if (imageUrl) {
    rewardBg->SetActive(true);
    if (!imageUrl->empty()) SetEquipIcon(rewardImage, *imageUrl);
  } else {
    rewardBg->SetActive(false);
  }
  if (avatar.empty()) {
    headerBg->SetActive(false);
  } else {
    headerBg->SetActive(true);
    AvatarDownload::SetAvatarImage(ImageTarget::Of(headerImage), avatar);
  }
  // Closes the pop-up after two seconds of real time, independent of the game's time scale. The
  // panel is passed as a parameter and not captured: parameters are copied into the coroutine's
  // frame, while captures stay in the temporary lambda, which is gone by the time the wait ends.
  StartCoroutine([](ChallengeRewardPanel* self) -> engine::Task<void> {
    co_await engine::WaitSecondsRealtime(2);
    self->Hide();
  }(this));
}

// Shared by the close button and the timer. Stopping the coroutines keeps the timer of a pop-up
// closed by hand from hiding the next one early.
void ChallengeRewardPanel::Hide() {
  StopAllCoroutines();
  gameObject()->SetActive(false);
}

// Clears both pictures so that the next reward does not show the last one while its own is
// loading. The null checks cover a call made before Build has filled the members.
void ChallengeRewardPanel::OnDisable() {
  if (rewardImage) rewardImage->sprite.clear();
  if (headerImage) headerImage->sprite.clear();
}

// --- task page -----------------------------------------------------------------------------------

ChallengeTaskListItem* ChallengeTaskListItem::Build(engine::GameObject* parent) {
  using P = ChallengeTaskListPanel;
  auto go = engine::GameObject::Create("ChallengeTaskListItem", parent);
  RectTransform::Of(go.get())->sizeDelta = {P::kPageWidth, 600};
  auto* page = go->AddComponent<ChallengeTaskListItem>();
  auto* g = go.get();
  page->titleImage = MakeImage(g, "TitleImage", {0, 0}, {P::kPageWidth, 200});
  page->titleText = panels::MakeText(g, "TitleText", {30, 210}, {840, 50}, 28, engine::ui::TextAnchor::MiddleLeft);
  page->contentImage = MakeImage(g, "ContentImage", {30, 270}, {8, 80});
  page->contentMsgText = panels::MakeText(g, "ContentMsgText", {50, 270}, {600, 80}, 20, engine::ui::TextAnchor::UpperLeft);
  page->contentTagText = panels::MakeText(g, "ContentTagText", {680, 270}, {180, 40}, 22);
  page->contentTagImage = MakeImage(g, "ContentTagImage", {760, 320}, {40, 40});
  const char* names[] = {"StarReward", "EquipReward", "AvatarReward"};
  // The position in `rewardImages` is also the slot number passed to
  // ChallengeTaskRewardItem::SetContent, so the order star, equipment, avatar must be the same in
  // both places.
  for (int i = 0; i < 3; ++i) {
    page->rewardImages[i] = ChallengeTaskRewardItem::Build(g, names[i]);
    panels::Place(page->rewardImages[i]->gameObject(), {0, 0}, {50.0f + 110 * i, 380}, {80, 80});
  }
  page->rewardButton = MakeButton(g, "RewardButton", {300, 500}, {300, 70}, &page->rewardButtonText);
  return page;
}

// Fills the page from task `i`, both after the build and on a refresh. An index outside the list
// stores the bean but leaves the view and the button as they were.
void ChallengeTaskListItem::SetContent(int i, const ChallengeTaskBean& bean) {
  _challengeTaskBean = bean;
  if (i < 0 || i >= static_cast<int>(bean.tasks.size())) return;
  SetViewStatus(bean.tasks[i]);
  SetButtonStatus(i, bean);
}

// Picks the resource name for the rider's sex: 0 takes the female one, any other value the male
// one, as does a missing controller. No value means the task gives no equipment, which is
// different from an equipment whose name is empty: the first hides the slot, the second keeps it.
std::optional<std::string> ChallengeTaskListItem::RiderEquipRid(const ChallengeTaskBean::TasksItem& task) {
  if (!task.equipment) return std::nullopt;
  auto* gc = GameController::manager;
  const bool female = gc && gc->userInfo.sex == 0;
  return female ? task.equipment->female_rid : task.equipment->male_rid;
}

void ChallengeTaskListItem::SetViewStatus(const ChallengeTaskBean::TasksItem& task) {
  titleText->text = task.title;
  const auto& current = ChallengeManager::Instance().CurrentChallengeBean;
  // The header picture belongs to the open challenge, not to the task, so the pages share it.
  // Without a picture the image is left unchanged.
  if (current && !current->thumb_long.empty())
    ImageCache::SetCacheImage(ImageTarget::Of(titleImage), current->thumb_long);
  contentMsgText->text = task.content;
  // Statuses 0 and 1 are still to be done and appear white; 2 and 3 are done and appear green.
  const engine::Color c = C(task.status == 0 || task.status == 1 ? kWhite : kGreen);
  contentImage->color = c;
  contentMsgText->color = c;
  // A task with a target shows its progress as text. One without a target shows no text and gets
  // the tag image instead, but only once it is done (status 2 or 3).
  contentTagText->text = task.param.empty() ? "" : GetContentTagText(task);
  contentTagImage->gameObject()->SetActive(task.param.empty() && task.status > 1);
  const bool received = task.status == 3;
  rewardImages[0]->SetContent(0, "", received);
  if (auto rid = RiderEquipRid(task)) {
    rewardImages[1]->gameObject()->SetActive(true);
    rewardImages[1]->SetContent(1, *rid, received);
  } else {
    rewardImages[1]->gameObject()->SetActive(false);
  }
  if (task.avatar.empty()) {
    rewardImages[2]->gameObject()->SetActive(false);
  } else {
    rewardImages[2]->gameObject()->SetActive(true);
    rewardImages[2]->SetContent(2, task.avatar, received);
  }
}

// Builds the "progress/target" text with its colour tags. For "normal-distance" with `param`
// "5000", `process` 2500 and status 1, both numbers are divided by 1000 and the result reads 2/5,
// with the 2 in green and the 5 in white.
std::string ChallengeTaskListItem::GetContentTagText(const ChallengeTaskBean::TasksItem& task) {
  // The target is a decimal whole number; anything else counts as 0.
  int64_t target = 0;
  try {
    size_t used = 0;
    target = std::stoll(task.param, &used);
    // stoll stops at the first character that is not a digit, so "12km" would pass as 12.
    // Comparing the used length with the whole length turns such a value into 0.
    if (used != task.param.size()) target = 0;
  } catch (...) {
    target = 0;
  }
  int64_t progress = task.process;
  // Whole-number division drops the rest: a progress of 2999 shows as 2, so the text never claims
  // more than was reached.
  if (task.condition == "normal-distance") {
    target /= 1000;
    progress /= 1000;
  }
  // Status 0 is white throughout and statuses 2 and 3 green throughout. For status 1 the middle
  // part closes the green tag and opens a white one, so the single closing tag at the end matches
  // in each case.
  const std::string open = task.status != 0 ? "<color=#C0FF35>" : "<color=#FFFFFF>";
  const std::string middle = task.status == 1 ? "</color>/<color=#FFFFFF>" : "/";
  return open + std::to_string(progress) + middle + std::to_string(target) + "</color>";
}

std::string ChallengeTaskListItem::getStartText(int, const ChallengeTaskBean&) { return Tr("START"); }

// The order of the branches matters: the two start cases come first and take the button before the
// task's own status is looked at. The old listener goes first, because a refresh calls this again
// on the same button.
void ChallengeTaskListItem::SetButtonStatus(int i, const ChallengeTaskBean& bean) {
  rewardButton->onClick.RemoveAllListeners();
  if (i < 0 || i >= static_cast<int>(bean.tasks.size())) return;
  const auto& tasks = bean.tasks;
  const auto& T = tasks[i];
  // `firstOpen` is the first task not yet done (status 0 or 1), `firstCurrent` the first with
  // status 1. With statuses 3, 0, 1 they are 1 and 2; -1 means there is none and matches no page.
  int firstOpen = -1, firstCurrent = -1;
  for (size_t k = 0; k < tasks.size(); ++k) {
    if (firstOpen < 0 && (tasks[k].status == 0 || tasks[k].status == 1)) firstOpen = static_cast<int>(k);
    if (firstCurrent < 0 && tasks[k].status == 1) firstCurrent = static_cast<int>(k);
  }
  auto set = [this](bool enabled, const std::string& key, const char* colour) {
    rewardButton->SetInteractable(enabled);
    rewardButtonText->text = Tr(key);
    rewardButtonText->color = C(colour);
  };
  // Challenge not started yet: only the page of the first open task offers the start, which starts
  // the challenge as a whole.
  if (bean.status == 1 && i == firstOpen) {
    set(true, "START", kWhite);
    rewardButtonText->text = getStartText(i, bean);
    // The listener outlives this call, so it keeps its own copy of the bean rather than a
    // reference to the parameter.
    rewardButton->onClick.AddListener([bean, i] { StartChallengeTap(bean, i); });
  } else if (bean.status == 2 && ChallengeCondition::IsCourse(T.condition) && i == firstCurrent) {
    set(true, "START", kWhite);
    rewardButtonText->text = getStartText(i, bean);
    rewardButton->onClick.AddListener([bean, i] { OnStartTask(i, bean); });
  } else if (T.status == 0) {
    set(false, T.param.empty() ? "START" : "CLAIM RECEIVED", kGrey);
  } else if (T.status == 1) {
    set(false, "CLAIM RECEIVED", kGrey);
  } else if (T.status == 2) {
    set(true, "CLAIM RECEIVED", kWhite);
    // `T` refers into the caller's bean, so what the claim needs is copied out before the listener
    // is made.
    const int cid = bean.cid;
    const auto rid = RiderEquipRid(T);
    const std::string avatar = T.avatar;
    // The claim request counts tasks from 1, the pages from 0: the first page claims task 1.
    rewardButton->onClick.AddListener([cid, rid, avatar, i] { OnClainReward(cid, rid, avatar, i + 1); });
  } else if (T.status == 3) {
    set(false, "ALREADY RECEIVED", kGrey);
  }
}

// The first step of a challenge start. It fetches the home status, turns the rider away with a
// notice where a start is ruled out, and otherwise asks for confirmation; only a confirmed dialog
// goes on to OnStartChallenge. The callbacks hold copies and no page pointer, because a rebuild
// can delete the page that was tapped.
void ChallengeTaskListItem::StartChallengeTap(const ChallengeTaskBean& bean, int i) {
  auto* gc = GameController::manager;
  if (!gc) return;
  ShowOverlay();
  const bool isCourse = i >= 0 && i < static_cast<int>(bean.tasks.size()) &&
                        ChallengeCondition::IsCourse(bean.tasks[i].condition);
  SmartHTTP::GET(
      NetworkController::HttpReqUrl() + "/api/v2/match/home", gc->serverToken,
      [bean, i, isCourse](const json& data) {
        engine::Log::Info("[Challenge] home status: ", data.dump());
        HideOverlay();
        // The reply is also stored for the home page. If that fails it is only logged, and the
        // check below reads the reply itself.
        if (auto err = HomepageMsgMan::Get().ParseHomepageMsg(data); !err.empty())
          engine::Log::Warning("[Challenge] home status not stored: ", err);
        // Stays false when a key is missing or has another type, so only an explicit true in the
        // reply blocks the start.
        bool waiting = false;
        if (data.is_object() && data.contains("status") && data["status"].is_object()) {
          const json& s = data["status"];
          if (s.contains("challenge") && s["challenge"].is_object()) {
            const json& c = s["challenge"];
            waiting = c.contains("need_receive_reward") && c["need_receive_reward"].is_boolean() &&
                      c["need_receive_reward"].get<bool>();
          }
        }
        // Unclaimed rewards are checked before any end time, so the rider sees this notice first
        // even if the challenge is over too.
        if (waiting) {
          Dialog(Tr("You have rewards that can be claimed, and you cannot switch challenges."),
                 "YES", "NO");
          return;
        }
        // The end times are compared with the server's clock, not the phone's.
        const int64_t now = ChallengeManager::ServerNowMs() / 1000;
        ChallengeManager& store = ChallengeManager::Instance();
        // Both sides are whole seconds and the end second itself still counts as open. A challenge
        // without an `end_at` in its reply has 0 here and is treated as over.
        if (store.CurrentChallengeBean && store.CurrentChallengeBean->end_at < now) {
          Dialog(Tr("The current challenge is over"), "YES", Tr("OK"));
          return;
        }
        auto start = [bean, i, isCourse] { OnStartChallenge(bean, i, isCourse); };
        if (const ChallengeItemBean* last = store.LastOngoing(); last && last->end_at < now) {
          // The title is put in place of the first "{0}" of the translated text; a translation
          // without that mark is shown unchanged.
          std::string text = Tr("challenge switch");
          if (auto at = text.find("{0}"); at != std::string::npos) text.replace(at, 3, last->title);
          Dialog(text, Tr("continue"), Tr("CANCEL"), start);
          return;
        }
        Dialog(Tr("Do you want to start the challenge?"), "YES",
               "CANCEL", start);
      },
      [](int64_t code) {
        engine::Log::Warning("[Challenge] home status failed: ", code);
        HideOverlay();
      });
}

// The second step: the server has to accept the start before anything changes here. The panels
// then reload, and the task itself is launched only if its condition is one the app can start; for
// other tasks the challenge just becomes ongoing.
void ChallengeTaskListItem::OnStartChallenge(const ChallengeTaskBean& bean, int index, bool isCourse) {
  EventApi().OnRequestStartChallengeTask(
      ChallengeManager::CurrentMachineWord(), bean.cid,
      [bean, index, isCourse](const json&) {
        RefreshPanels();
        if (isCourse) OnStartTask(index, bean);
      },
      [](int code) { engine::Log::Warning("[Challenge] start refused: ", code); });
}

// Launches what the task's condition calls for. The machine decides where a condition has a
// bicycle and a spinning variant. A condition without a branch below, such as "newguy-device",
// starts only the guide task.
void ChallengeTaskListItem::OnStartTask(int index, const ChallengeTaskBean& bean) {
  if (index < 0 || index >= static_cast<int>(bean.tasks.size())) return;
  const std::string condition = bean.tasks[index].condition;
  GuideManager* gm = GuideManager::Get();
  // Comes before the device check, since a rider who chooses to connect a device there ends this
  // same guide task.
  if (gm) gm->StartTask(bean.cid, condition);
  engine::Log::Info("[Challenge] task start: ", condition);
  if (condition.empty()) return;
  const bool bicycle = ChallengeManager::CurrentConnectMode() == ConnectMode::Bicycle;
  GuideDemoWorkouts& demo = GuideDemoWorkouts::Get();
  namespace K = ChallengeCondition;
  if (condition == K::newguyFree) {
    DeviceCheck(MatchType::FreeRide, [] {
      // The hook is tested when the check passes and not when the button is tapped, as the dialog
      // may stay open in between.
      if (ChallengeManager::hooks.enterFreeRide) ChallengeManager::hooks.enterFreeRide();
      else engine::Log::Warning("[Challenge] no free-ride launcher");
    });
  } else if (condition == K::newguyWorkout && bicycle) {
    DeviceCheck(MatchType::Workout, [w = demo.normalWorkoutInfo] { EnterNormalWorkout(w); });
  } else if (condition == K::newguyWorkout) {
    // On a spinning bike this check runs first, and the device dialog follows from its callback.
    // The demo workout is fetched only then.
    GameController::CheckSpinningDevice([&demo] {
      DeviceCheck(MatchType::MusicWorkout, [w = demo.GetMusicWorkout()] { ChallengeManager::EnterSpinWorkout(w); });
    });
  } else if (condition == K::newguyMatch && bicycle) {
    if (!gm) return;
    // InitMatch comes before `matchInfo.eid` is read, which is the key used to find the demo race
    // in the event store.
    gm->InitMatch();
    EventManager* em = EventManager::Instance();
    if (!em) return;
    if (auto it = em->globalEventDict.find(static_cast<int>(gm->matchInfo.eid)); it != em->globalEventDict.end())
      em->selectedInfo = it->second;
    if (!em->selectedInfo) {
      engine::Log::Warning("[Challenge] the demo race is not in the event store");
      return;
    }
    // The device check needs the kind of event, so this is worked out only after `selectedInfo`
    // has been chosen. What is neither a match nor a team workout is checked as a music team.
    const MatchType m = em->IsMatch() ? MatchType::Match : em->IsTeamWorkout() ? MatchType::TeamWorkout
                                                                               : MatchType::MusicTeam;
    DeviceCheck(m, [] {
      // Store, launcher and selected event are looked up again, because the rider may answer the
      // device dialog much later.
      EventManager* store = EventManager::Instance();
      JoinEventManager* launcher = JoinEventManager::Instance();
      if (store && store->selectedInfo && launcher) launcher->EnterEvent(*store->selectedInfo, {}, {}, false);
    });
  } else if (condition == K::newguyMatch) {
    GameController::CheckSpinningDevice([&demo] {
      MusicWorkoutPtr c = demo.GetMusicWorkout();
      if (!c) return;
      // Here the workout is also entered in the dictionary under its id before the ride starts,
      // which the "newguy-workout" branch above does not do itself.
      if (TrainingMan* tm = TrainingMan::Instance()) tm->musicWorkoutDict[c->id] = c;
      DeviceCheck(MatchType::MusicWorkout, [c] { ChallengeManager::EnterSpinWorkout(c); });
    });
  } else if (condition == K::spinningPosture || condition == K::spinningScore) {
    MusicWorkoutPtr w = condition == K::spinningPosture ? demo.musicWorkoutPostureInfo : demo.musicWorkoutScoreInfo;
    GameController::CheckSpinningDevice(
        [w] { DeviceCheck(MatchType::MusicWorkout, [w] { ChallengeManager::EnterSpinWorkout(w); }); });
  } else if (condition == K::ridingFtp || condition == K::ridingErg) {
    NormalWorkoutPtr w = condition == K::ridingFtp ? demo.ftpWorkoutInfo : demo.ergWorkoutInfo;
    DeviceCheck(MatchType::Workout, [w] { EnterNormalWorkout(w); });
  } else if (condition == K::newguyAvatar) {
    // The avatar and feedback tasks only open an app page, so they need no device check.
    if (UIManager::instance) UIManager::instance->ShowPage(UIPageType::Avatar);
  } else if (condition == K::newguyFeedback) {
    if (UIManager::instance) UIManager::instance->ShowPage(UIPageType::Help);
  }
}

// `index` counts from 1. The reward's names travel with the request so that the pop-up can show
// them without reading a list that may have been reloaded meanwhile.
void ChallengeTaskListItem::OnClainReward(int cid, const std::optional<std::string>& rid, const std::string& avatar,
                                          int index) {
  EventApi().OnRequestClaimRewardChallenge(
      ChallengeManager::CurrentMachineWord(), cid, index,
      [rid, avatar](const json&) {
        ChallengeUI* page = ChallengeUI::instance;
        if (page && page->challengeRewardPanel) {
          // Activated before it is filled, because SetContent starts the closing timer on the
          // panel.
          page->challengeRewardPanel->gameObject()->SetActive(true);
          page->challengeRewardPanel->SetContent(rid, avatar);
        }
        RefreshPanels();
      },
      [](int code) { engine::Log::Warning("[Challenge] claim refused: ", code); });
}

// --- panel ---------------------------------------------------------------------------------------

ChallengeTaskListPanel* ChallengeTaskListPanel::Build(engine::GameObject* parent) {
  auto go = engine::GameObject::Create("ChallengeTaskListPanel", parent);
  RectTransform::Of(go.get())->SetStretch();
  auto* p = go->AddComponent<ChallengeTaskListPanel>();
  auto* g = go.get();
  // The shade takes the taps meant for the list below.
  panels::MakeBox(g, "Shade", {0, 0}, {1334, 750}, engine::Color{0, 0, 0, 0.9f})
      ->GetComponent<engine::ui::Image>()->raycastTarget = true;
  p->backButton = DialogKit::MakeBackButton(g, "BackButton").first;
  p->titleText = panels::MakeText(g, "TitleText", {120, 20}, {800, 60}, 30, engine::ui::TextAnchor::MiddleLeft);
  p->titleStepText = panels::MakeText(g, "TitleStepText", {1000, 20}, {200, 60}, 26);
  // The pager: a viewport one page plus both margins wide.
  const float margin = 50, viewWidth = kPageWidth + 2 * margin;
  auto* view = panels::MakeNode(g, "ScrollView", {0, 0}, {167, 100}, {viewWidth, 600});
  auto* content = panels::MakeNode(view, "Content", {0, 0}, {0, 0}, {viewWidth, 600});
  p->itemParent = content;
  auto* scroll = view->AddComponent<engine::ui::ScrollRect>();
  scroll->content = RectTransform::Of(content);
  scroll->vertical = false;
  p->challengeTaskListPanelAnim = view->AddComponent<ChallengeTaskListPanelAnim>();
  p->challengeTaskListPanelAnim->scrollRect = scroll;
  // Never shown: it serves only as the measure of a page's width for the pager, so that the unit
  // is known before any page exists.
  auto* pageSize = panels::MakeNode(view, "PageSize", {0, 0}, {margin, 0}, {kPageWidth, 600});
  pageSize->SetActive(false);
  p->challengeTaskListPanelAnim->itemRect = RectTransform::Of(pageSize);
  p->challengeTaskListPanelAnim->contentLayoutSpacing = kPageSpacing;
  // The dots under the pages; the strip moves so that the current dot sits on the marker.
  p->bottomNaviTagImage = MakeImage(g, "BottomNaviTagImage", {647, 710}, {40, 40});
  auto* dots = panels::MakeNode(g, "BottomNavi", {0, 0}, {647, 710}, {40, 40});
  p->bottomNaviParent = panels::MakeNode(dots, "BottomNaviParent", {0, 0}, {0, 0}, {40, 40});
  // Called by hand because the listeners can be attached only now. A call made while the component
  // was being added would have stopped at the null check.
  p->OnEnable();
  return p;
}

// Runs each time the panel is shown. `wired_` lets the listeners be added once only, or each new
// showing would make a tap or a page change act one more time.
void ChallengeTaskListPanel::OnEnable() {
  if (!challengeTaskListPanelAnim) return;
  if (!wired_) {
    wired_ = true;
    challengeTaskListPanelAnim->OnChangePageAction = [this](int index) { OnPageChanged(index); };
    challengeTaskListPanelAnim->scrollRect->onValueChanged.AddListener(
        [this](engine::Vector2 pos) { OnScrollRectValueChange(pos); });
    backButton->onClick.AddListener([this] { gameObject()->SetActive(false); });
  }
  loadFinish = false;
}

void ChallengeTaskListPanel::OnDisable() {
  if (!titleText) return;
  ++serial_;  // a reply still under way builds nothing on a hidden panel
  titleText->text.clear();
  titleStepText->text.clear();
  // Without a bean OnPageChanged and OnScrollRectValueChange return at once, so late pager events
  // find nothing to update.
  CurrentChallengeTaskBean.reset();
  Util::DeleteChildren(itemParent, 0);
  Util::DeleteChildren(bottomNaviParent, 0);
  // The lists hold plain pointers to the children just deleted and must be emptied together with
  // them.
  challengeTaskListItems.clear();
  bottomNaviItems.clear();
  auto* strip = RectTransform::Of(bottomNaviParent);
  // Moves the strip back so that the next challenge starts with its first dot on the marker.
  strip->SetAnchoredPosition({0, strip->anchoredPosition().y});
}

// Adds pages and dots without removing old ones, so the callers empty both parents and both lists
// first. `currentPageIndex` must be set as well, as it decides which dot starts out lit.
void ChallengeTaskListPanel::Build(const ChallengeTaskBean& bean) {
  const float margin = 50;
  const size_t n = bean.tasks.size();
  auto* content = RectTransform::Of(itemParent);
  // `n` is unsigned, so n - 1 would wrap round to a huge number for an empty list; the test avoids
  // that. Three pages need 2 * 50 plus three widths and two gaps.
  content->sizeDelta = {2 * margin + n * kPageWidth + (n > 0 ? (n - 1) * kPageSpacing : 0), 600};
  for (size_t i = 0; i < n; ++i) {
    ChallengeTaskListItem* page = ChallengeTaskListItem::Build(itemParent);
    // The margin has to equal the one used for the viewport in the static Build. Page i starts at
    // 50 plus i units, so sliding the content by -i units leaves it centred with 50 on either
    // side.
    panels::Place(page->gameObject(), {0, 0}, {margin + i * (kPageWidth + kPageSpacing), 0}, {kPageWidth, 600});
    page->SetContent(static_cast<int>(i), bean);
    challengeTaskListItems.push_back(page);
    BottomNaviItem* dot = BottomNaviItem::Build(bottomNaviParent);
    panels::Place(dot->gameObject(), {0, 0}, {kDotPitch * i, 0}, {40, 40});
    dot->SetContent(static_cast<int>(i), bean.tasks[i].status > 1, currentPageIndex, [this](int a) { OnDotTap(a); });
    bottomNaviItems.push_back(dot);
  }
  if (challengeTaskListPanelAnim) challengeTaskListPanelAnim->Layout();
}

// Loads the open challenge's tasks and builds the pages anew, replacing what was there. A failed
// request changes nothing, as no failure callback is given.
void ChallengeTaskListPanel::SetContent() {
  const auto& current = ChallengeManager::Instance().CurrentChallengeBean;
  if (!current) {
    engine::Log::Warning("[Challenge] no challenge is open: no tasks to load");
    return;
  }
  // The counter is shared with OnRefreshData and OnDisable. A reply is used only if its number is
  // still the latest, so a slow earlier reply cannot overwrite a newer one.
  const uint64_t serial = ++serial_;
  std::weak_ptr<engine::GameObject> alive = gameObject()->Handle();
  EventApi().OnRequestChallengeTaskList(
      ChallengeManager::CurrentMachineWord(), current->cid,
      [this, alive, serial](const json& data) {
        // The handle is tested first, because `serial_` is a member and may be read only while the
        // panel exists.
        if (alive.expired() || serial != serial_) return;
        ChallengeTaskBean bean = ChallengeTaskBean::FromJson(data);
        engine::Log::Info("[Challenge] tasks: ", data.dump());
        CurrentChallengeTaskBean = bean;
        const int n = static_cast<int>(bean.tasks.size());
        // A first task outside the list opens the nearest end of it.
        currentPageIndex = n > 0 ? std::clamp(bean.task_idx - 1, 0, n - 1) : 0;
        titleText->text = bean.title;
        Util::DeleteChildren(itemParent, 0);
        Util::DeleteChildren(bottomNaviParent, 0);
        challengeTaskListItems.clear();
        bottomNaviItems.clear();
        Build(bean);
        // The jump also writes the step text and the marker colour through OnPageChanged, which
        // needs the bean stored above. With no tasks there is no page to report, so the text is
        // cleared here.
        if (n > 0) challengeTaskListPanelAnim->JumpPage(currentPageIndex, 0);
        else titleStepText->text.clear();
        loadFinish = true;
      },
      {});
}

// Reloads the same list and refills the existing pages and dots, so the rider stays on the current
// page.
void ChallengeTaskListPanel::OnRefreshData() {
  const auto& current = ChallengeManager::Instance().CurrentChallengeBean;
  if (!current) {
    engine::Log::Warning("[Challenge] no challenge is open: nothing to refresh");
    return;
  }
  const uint64_t serial = ++serial_;
  std::weak_ptr<engine::GameObject> alive = gameObject()->Handle();
  EventApi().OnRequestChallengeTaskList(
      ChallengeManager::CurrentMachineWord(), current->cid,
      [this, alive, serial](const json& data) {
        if (alive.expired() || serial != serial_) return;
        ChallengeTaskBean bean = ChallengeTaskBean::FromJson(data);
        CurrentChallengeTaskBean = bean;
        const size_t n = bean.tasks.size();
        engine::Log::Info("[Challenge] count:", n, " ", challengeTaskListItems.size());
        // Pages are matched to tasks by position. If the count has changed or is 0, the new bean
        // is kept but the pages stay as they are.
        if (n == 0 || n != challengeTaskListItems.size() || n != bottomNaviItems.size()) return;
        for (size_t i = 0; i < n; ++i) {
          challengeTaskListItems[i]->SetContent(static_cast<int>(i), bean);
          bottomNaviItems[i]->SetContent(static_cast<int>(i), bean.tasks[i].status > 1, currentPageIndex,
                                         [this](int a) { OnDotTap(a); });
        }
      },
      {});
}

// Builds the pages from a bean at hand, without a request. `index` counts from 0 here, unlike the
// reply's `task_idx`, and is held within the list.
void ChallengeTaskListPanel::SetUI(const ChallengeTaskBean& bean, int index) {
  Util::DeleteChildren(itemParent, 0);
  Util::DeleteChildren(bottomNaviParent, 0);
  CurrentChallengeTaskBean = bean;
  titleText->text = bean.title;
  const int n = static_cast<int>(bean.tasks.size());
  currentPageIndex = n > 0 ? std::clamp(index, 0, n - 1) : 0;
  challengeTaskListItems.clear();
  bottomNaviItems.clear();
  Build(bean);
}

// The dots change at once, while the slide takes half a second. `currentPageIndex` and the step
// text follow when the slide completes and OnPageChanged runs.
void ChallengeTaskListPanel::OnDotTap(int a) {
  for (auto* dot : bottomNaviItems) dot->SteSelectPosition(a, 0.5f);
  challengeTaskListPanelAnim->JumpPage(a, 0.5f);
}

// Called by the pager, which does not know the number of tasks, so an index outside the list is
// ignored here.
void ChallengeTaskListPanel::OnPageChanged(int index) {
  if (!CurrentChallengeTaskBean) return;
  const auto& tasks = CurrentChallengeTaskBean->tasks;
  if (index < 0 || index >= static_cast<int>(tasks.size())) return;
  const auto& current = ChallengeManager::Instance().CurrentChallengeBean;
  std::string tag = "<color=#FFFFFF>";
  // The page number is green unless the open challenge has not been started or the task has not
  // been reached. The second of five pages reads 2/5, with only the 2 in the tag's colour.
  if (!(current && current->status == 1) && tasks[index].status != 0) tag = "<color=#C0FF35>";
  titleStepText->text = tag + std::to_string(index + 1) + "</color>/" + std::to_string(tasks.size());
  currentPageIndex = index;
  bottomNaviTagImage->color = C(tasks[index].status < 2 ? kWhite : kGreen);
  for (auto* dot : bottomNaviItems) dot->SteSelectPosition(currentPageIndex, 0);
}

// Moves the strip with the pages as they are dragged. `position.x` runs from 0 at the first page
// to 1 at the last: with five tasks, 0.5 moves the strip left by two dot pitches and puts the
// third dot on the marker. With fewer than two tasks there is nothing to move.
void ChallengeTaskListPanel::OnScrollRectValueChange(engine::Vector2 position) {
  if (!CurrentChallengeTaskBean || CurrentChallengeTaskBean->tasks.size() < 2) return;
  const float n = static_cast<float>(CurrentChallengeTaskBean->tasks.size());
  auto* strip = RectTransform::Of(bottomNaviParent);
  strip->SetAnchoredPosition({position.x * (n - 1) * -kDotPitch, strip->anchoredPosition().y});
}

}  // namespace quorin
