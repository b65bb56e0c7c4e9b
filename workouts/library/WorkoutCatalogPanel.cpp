/*
 * Builds the catalogue's tabs and class rows as engine objects and refills them from TrainingMan,
 * which holds the parsed categories. Enabling the panel picks the machine's catalogue type and
 * sends the request; the reply rebuilds the tabs, then the rows, then the state of the all/bought
 * pair. The remembered tab number is shared by these steps, and the tab step has to come first
 * because it brings that number back into range. Pressing a row requests its class, stores the
 * reply through TrainingMan and then passes the class up to the panel's callback. Dragging the tab
 * bar runs separately: it locks the tabs, waits until the content has come to rest and slides it
 * to a tab position.
 */
#include "workouts/library/WorkoutCatalogPanel.h"

#include <cmath>

#include "engine/Log.h"
#include "engine/text/Texts.h"
#include "foundation/UtilDelay.h"
#include "engine/ui/RectTransform.h"
#include "workouts/library/LibraryKit.h"
#include "workouts/library/LibraryRules.h"
#include "workouts/model/TrainingMan.h"
#include "foundation/UtilColor.h"

namespace quorin {

using engine::ui::RectTransform;

// --- tab ---------------------------------------------------------------------------------------

WorkoutCatalogItem* WorkoutCatalogItem::Create(engine::GameObject* parent) {
  auto* go = library::Rect(parent, "WorkoutCatalogItem", 0, 0, 200, 64);
  auto* item = go->AddComponent<WorkoutCatalogItem>();
  item->bgImage = go->AddComponent<engine::ui::Image>();
  item->bgImage->color = library::Colour("#2A2F3A");
  item->toggle = go->AddComponent<engine::ui::Toggle>();
  item->toggle->targetGraphic = item->bgImage;
  // The tab that is on lies in the accent, under its name.
  auto* check = library::Box(go, "Checkmark", 0, 0, 200, 64, Util::AccentHex());
  item->toggle->graphic = check;
  item->checkmark = check;
  item->nameText = library::Label(go, "nameText", 0, 0, 200, 64, 22);
  item->nameText->alignment = engine::ui::TextAnchor::MiddleCenter;
  // The listener reads the number and the callback from the item at the moment of the press, so it
  // can be attached here before SetContent has filled them in. Switching off is ignored, because
  // the tab that takes over raises its own event.
  item->toggle->onValueChanged.AddListener([item](bool on) {
    if (on && item->_selectCallback) item->_selectCallback(item->_index);
  });
  return item;
}

void WorkoutCatalogItem::SetContent(int index, bool isLargeSize, const std::string& name, bool /*isSelect*/,
                                    std::function<void(int)> selectCallback) {
  _index = index;
  _selectCallback = std::move(selectCallback);
  // SetWorkoutCatalogView passes true when there are exactly two categories. The background image
  // sits on the tab's own object and so follows its width, while the name and the checkmark are
  // children and have to be resized with it.
  float w = isLargeSize ? 366.f : 200.f;
  auto* rt = RectTransform::Of(gameObject());
  rt->sizeDelta = {w, rt->sizeDelta.y};
  RectTransform::Of(nameText->gameObject())->sizeDelta = {w, rt->sizeDelta.y};
  RectTransform::Of(checkmark->gameObject())->sizeDelta = {w, rt->sizeDelta.y};
  nameText->text = name;
}

// --- class row ---------------------------------------------------------------------------------

WorkoutClassItem* WorkoutClassItem::Create(engine::GameObject* parent) {
  auto* go = library::Rect(parent, "WorkoutClassItem", 0, 0, 1200, kHeight);
  auto* row = go->AddComponent<WorkoutClassItem>();
  auto* bg = go->AddComponent<engine::ui::Image>();
  bg->color = library::Colour("#1D202B");
  row->button = go->AddComponent<engine::ui::Button>();
  row->button->targetGraphic = bg;
  row->coachGo = library::Rect(go, "coachGo", 20, 10, 100, 100);
  row->coachHeader = row->coachGo->AddComponent<engine::ui::Image>();
  row->nameText = library::Label(go, "nameText", 140, 14, 700, 40, 26);
  row->typeText = library::Label(go, "typeText", 140, 62, 400, 30, 18);
  // The marks stand 28 units apart, 20 wide with a gap of 8, so their left edges are at 560, 588,
  // 616, 644 and 672.
  for (int i = 0; i < 5; ++i)
    row->diffImages.push_back(
        library::Box(go, "diff" + std::to_string(i), 560 + 28.f * i, 70, 20, 20, library::kRowBaseColour));
  // Tags that say what they mark: the class ridden last, a class with a video.
  row->lastTrainGo = library::Box(go, "lastTrainGo", 1000, 14, 160, 32, Util::AccentHex())->gameObject();
  auto* lastText = library::Label(row->lastTrainGo, "Text", 0, 0, 160, 32, 16);
  lastText->text = Tr("Ridden last");
  lastText->alignment = engine::ui::TextAnchor::MiddleCenter;
  row->videoTag = library::Box(go, "videoTag", 1000, 70, 160, 32, "#00A8D3")->gameObject();
  auto* videoText = library::Label(row->videoTag, "Text", 0, 0, 160, 32, 16);
  videoText->text = Tr("Video");
  videoText->alignment = engine::ui::TextAnchor::MiddleCenter;
  row->lastTrainGo->SetActive(false);
  row->videoTag->SetActive(false);
  return row;
}

void WorkoutClassItem::SetDiffImage(const std::vector<engine::ui::Image*>& diffImages, int diffculty) {
  for (size_t i = 0; i < diffImages.size(); ++i)
    diffImages[i]->color = library::Colour(
        library::DifficultyColour(static_cast<int>(i), diffculty, library::kRowBaseColour));
}

// The machine is tested before the kind of class: on a rower a music class also uses the
// boatmclass address. For classid 42 on another machine a music class gives
// /api/v2/match/workout/mclass/42.
std::string WorkoutClassItem::ClassPath(const PreWorkout& pw) {
  std::string path = library::Machine() == ConnectMode::Rower ? "/api/v2/match/workout/boatmclass/"
                     : pw.isMusic                              ? "/api/v2/match/workout/mclass/"
                                                               : "/api/v2/match/workout/class/";
  return path + std::to_string(pw.classid);
}

void WorkoutClassItem::SetContent(const PreWorkoutPtr& pw, int lastClassid, ClassCallback action) {
  _pw = pw;
  // Filling a row again replaces its listener; without this, one press would load the class once
  // for each earlier fill. With a null class the row keeps its old texts, and Load returns before
  // it sends anything.
  button->onClick.RemoveAllListeners();
  button->onClick.AddListener([this, action] { Load(action); });
  if (!pw) return;
  nameText->text = pw->classname;
  typeText->text = pw->type;
  SetDiffImage(diffImages, pw->difficulty);
  // A lastClassid of 0 stands for no class ridden yet. Without the first test, a class whose own
  // id is 0 would carry the tag.
  lastTrainGo->SetActive(lastClassid != 0 && lastClassid == pw->classid);
  videoTag->SetActive(pw->is_video);
  // The picture block: the coach's photo, or for a class without a coach its own cover.
  coachHeader->sprite = defaultAvatar;
  // A header made of blanks and tabs counts as no photo. A class with a blank header and a thumb
  // shows the thumb; with neither, the whole picture block is hidden.
  bool coach = pw->coachData.header.find_first_not_of(" \t") != std::string::npos;
  bool cover = !coach && pw->thumb.find_first_not_of(" \t") != std::string::npos;
  coachGo->SetActive(coach || cover);
  if (coach) library::ShowPicture(pw->coachData.header, coachHeader);
  else if (cover) library::ShowPicture(pw->thumb, coachHeader);
}

void WorkoutClassItem::Load(ClassCallback action) {
  // The pointer is copied, so the reply hands on the class that was pressed even if the row has
  // been filled with another one by then.
  PreWorkoutPtr pw = _pw;
  if (!pw) return;
  library::Busy(true);
  bool music = pw->isMusic;
  // Busy goes on before the request and is taken off on three paths: in the reply, in the failure
  // handler, and below when nothing was sent.
  bool sent = library::Get(
      ClassPath(*pw), gameObject()->weak_from_this(),
      [pw, music, action](const nlohmann::json& data) {
        library::Busy(false);
        TrainingMan* tm = TrainingMan::Instance();
        if (!tm) return;
        // Parsing comes before the callback, because whoever opens the class expects its data in
        // TrainingMan. A result other than 0 ends here, so the class is not opened.
        int rc = music ? tm->ParseMusicWorkoutList(data) : tm->ParseNormalWorkoutList(data);
        if (rc != 0) return;  // logged by the parser
        if (action) action(pw);
      },
      [](int64_t) { library::Busy(false); });
  if (!sent) library::Busy(false);
}

// --- tab bar -----------------------------------------------------------------------------------

void WorkoutCatalogBarAnim::Start() {
  // With the default parts this is 200 + 10 = 210 units, the same step of tab width plus 10 at
  // which SetWorkoutCatalogView places the tabs.
  itemSlidingUnit = childWidth + spacing;
  // ChangeContentPosition sets the rate to 0 for the length of its slide and puts this saved value
  // back at the end.
  if (ScrollRect) scrollRectDecelerationRate = ScrollRect->decelerationRate;
}

float WorkoutCatalogBarAnim::ContentX() const {
  return ScrollRect && ScrollRect->content ? ScrollRect->content->anchoredPosition().x : 0.f;
}

void WorkoutCatalogBarAnim::SetContentX(float x) {
  if (ScrollRect && ScrollRect->content) ScrollRect->content->SetAnchoredPosition({x, 0});
}

void WorkoutCatalogBarAnim::OnBeginDrag() {
  // A slide still running from the last drag would go on moving the content against the rider's
  // finger.
  if (_slideTween) _slideTween->Kill(false);
  switchTag = false;
  // The tabs are collected anew at the start of a drag, since a catalogue reply replaces the tab
  // objects.
  _buttons.clear();
  if (HorizontalLayoutGroup)
    for (auto& child : HorizontalLayoutGroup->children())
      if (auto* t = child->GetComponent<engine::ui::Toggle>()) {
        _buttons.push_back(t);
        // A tab must not be selected by the release that ends a drag. The tabks stay locked
        // through the slide and are unlocked when it completes.
        t->SetInteractable(false);
      }
  if (toggleSwitchAnim) toggleSwitchAnim->isDraging = true;
}

void WorkoutCatalogBarAnim::OnEndDrag() {
  switchTag = true;
  // This is a starting value for the comparison in Update, which replaces it with the real
  // position on its first pass.
  contentPositionStart = -1;
}

void WorkoutCatalogBarAnim::Update() {
  if (!switchTag) return;
  float x = ContentX();
  // The content counts as resting once it moves no more than DifferenceValue between two frames.
  // From -118.0 to -118.15 is 0.15, within 0.2, so the snap starts; from -118 to -121 it waits
  // another frame.
  if (std::fabs(contentPositionStart - x) <= DifferenceValue) {
    // Cleared before the slide begins, so one drag leads to one snap and the slide's own movement
    // is not measured here.
    switchTag = false;
    contentPositionStart = x;
    ChangeContentPosition(0.2f);
    return;
  }
  contentPositionStart = x;
}

void WorkoutCatalogBarAnim::ChangeContentPosition(float time) {
  // Covers a call that comes before Start has worked out the unit.
  if (itemSlidingUnit <= 0) itemSlidingUnit = childWidth + spacing;
  float layout = HorizontalLayoutGroup ? RectTransform::Of(HorizontalLayoutGroup)->sizeDelta.x : 0.f;
  float view = ScrollRect ? RectTransform::Of(ScrollRect->gameObject())->sizeDelta.x : 0.f;
  // SnapDistance gets the resting position, the tab step, and the widths of the whole layout and
  // of the visible part. The slide then ends at the negated result, because the content moves to
  // negative x as the bar scrolls on.
  float distance = library::SnapDistance(contentPositionStart, itemSlidingUnit, layout, view);
  if (ScrollRect) {
    // The scroll view's own glide has to end first, or it and the slide would both set the
    // content's position.
    ScrollRect->StopMovement();
    ScrollRect->decelerationRate = 0;
  }
  _slideTween = engine::ui::Tween::To([this] { return ContentX(); }, [this](float v) { SetContentX(v); },
                                      -distance, time)
                    ->SetEase(engine::ui::Ease::OutSine)
                    ->SetLink(gameObject())
                    ->OnComplete([this] {
                      // The order at the end matters: the glide rate returns, the tabs accept
                      // presses again, and the drag flag of the highlight animation falls a
                      // further `count` frames later, 2 by default.
                      if (ScrollRect) ScrollRect->decelerationRate = scrollRectDecelerationRate;
                      for (auto* t : _buttons) t->SetInteractable(true);
                      Util::DelayExecuteWithFrameByHost(this, count, [this] {
                        if (toggleSwitchAnim) toggleSwitchAnim->isDraging = false;
                      });
                    });
}

// --- panel -------------------------------------------------------------------------------------

WorkoutCatalogPanel* WorkoutCatalogPanel::Build(engine::GameObject* parent) {
  auto* go = library::Rect(parent, "WorkoutCatalogPanel", 0, 100, 1920, 980);
  // Switched off before the component is added, so that OnEnable, which sends the catalogue
  // request, does not run while the fields below are still null.
  go->SetActive(false);
  auto* p = go->AddComponent<WorkoutCatalogPanel>();
  // The tab bar: a scroll view over the tab layout, with the highlight behind the tab that is on.
  auto* bar = library::Rect(go, "TabBar", 60, 0, 1400, 64);
  auto* scroll = bar->AddComponent<engine::ui::ScrollRect>();
  scroll->vertical = false;
  auto* highlight = library::Box(bar, "toggleBg", 0, 0, 200, 64, Util::AccentHex());
  p->workoutCatalogItemParent = library::Rect(bar, "Content", 0, 0, 0, 64);
  scroll->content = RectTransform::Of(p->workoutCatalogItemParent);
  scroll->viewport = RectTransform::Of(bar);
  p->tabGroup = p->workoutCatalogItemParent->AddComponent<engine::ui::ToggleGroup>();
  p->toggleSwitchAnim = bar->AddComponent<ToggleSwitchAnim>();
  p->toggleSwitchAnim->toggleBg = highlight;
  p->toggleSwitchAnim->toggleGroup = p->tabGroup;
  p->toggleBgGifAnim = highlight->gameObject()->AddComponent<ToggleBgGifAnim>();
  p->toggleBgGifAnim->image = highlight;
  p->barAnim = bar->AddComponent<WorkoutCatalogBarAnim>();
  p->barAnim->ScrollRect = scroll;
  // Despite the field's name this is the plain content object. The bar animation reads its width
  // and finds the tabs among its children.
  p->barAnim->HorizontalLayoutGroup = p->workoutCatalogItemParent;
  p->barAnim->toggleSwitchAnim = p->toggleSwitchAnim;
  // The all/bought pair.
  p->toggleGroup = library::Rect(go, "toggleGroup", 1500, 0, 360, 64);
  p->ToggleBg = library::Box(p->toggleGroup, "ToggleBg", 0, 0, 360, 64, "#2A2F3A");
  auto pair = p->toggleGroup->AddComponent<engine::ui::ToggleGroup>();
  // Both halves are 180 wide, at x 0 and 180, and so fill the 360 of the pair. The shared group
  // lets one of them be on at a time.
  auto makeToggle = [&](const char* name, float x, const char* label) {
    auto* img = library::Box(p->toggleGroup, name, x, 0, 180, 64, "#4C5462");
    auto* t = img->gameObject()->AddComponent<engine::ui::Toggle>();
    t->targetGraphic = img;
    t->graphic = library::Box(img->gameObject(), "Checkmark", 0, 0, 180, 64, Util::AccentHex());  // the side that is on
    t->SetGroup(pair);
    auto* caption = library::Label(img->gameObject(), "Label", 0, 0, 180, 64, 20);
    caption->text = Tr(label);
    caption->alignment = engine::ui::TextAnchor::MiddleCenter;
    return t;
  };
  p->totalToggle = makeToggle("totalToggle", 0, "ALL");
  p->purchasedToggle = makeToggle("purchasedToggle", 180, "PURCHASED");
  // The class rows.
  auto* list = library::Rect(go, "ClassList", 60, 90, 1800, 880);
  auto* listScroll = list->AddComponent<engine::ui::ScrollRect>();
  listScroll->horizontal = false;
  p->workoutClassItemParent = library::Rect(list, "Content", 0, 0, 1800, 0);
  listScroll->content = RectTransform::Of(p->workoutClassItemParent);
  listScroll->viewport = RectTransform::Of(list);
  // Each switch of the pair asks for the catalogue again; switching off does nothing.
  p->totalToggle->onValueChanged.AddListener([p](bool on) {
    // One switch of the pair raises two events, off on one side and on for the other. Without this
    // test a single press would send two requests.
    if (!on) return;
    // Tabs come first because SetWorkoutCatalogView corrects the index that FreshCatItems uses.
    // SetToggleStatus is left out of both listeners: it turns the all side on, which would undo a
    // switch to the bought classes.
    p->GetCat([p] { p->SetWorkoutCatalogView(), p->FreshCatItems(true); }, {}, -1);
  });
  p->purchasedToggle->onValueChanged.AddListener([p](bool on) {
    if (!on) return;
    p->GetCat([p] { p->SetWorkoutCatalogView(), p->FreshCatItems(false); }, {}, -1);
  });
  return p;
}

void WorkoutCatalogPanel::Start() {}

void WorkoutCatalogPanel::OnEnable() {
  // The machine can change while the panel is hidden, so the type is worked out at each enabling,
  // before SetData puts it into the request.
  type = library::CatalogueType(library::Machine(), library::Flywheel(), type);
  SetData();
}

void WorkoutCatalogPanel::GetCat(Util::NoneParamFunction success, Util::NoneParamFunction fail, int deviceType) {
  // A deviceType of -1 means the panel's own type; any other value replaces it for this request
  // without being stored.
  std::string path = "/api/v2/match/workout/catalog?type=" + std::to_string(deviceType != -1 ? deviceType : type);
  lastCatalogPath = path;
  // Sent for the root: the reply is applied even when the panel was hidden meanwhile.
  bool sent = library::Get(
      path, {},
      [success, fail](const nlohmann::json& data) {
        library::Busy(false);
        TrainingMan* tm = TrainingMan::Instance();
        // A reply that cannot be parsed counts as a failure, so the caller gets one outcome:
        // success after the categories are stored, or fail. Either callback may be empty.
        if (!tm || tm->ParseAllWorkoutCat(data) != 0) {
          if (fail) fail();
          return;
        }
        if (success) success();
      },
      [fail](int64_t) {
        library::Busy(false);
        if (fail) fail();
      });
  if (!sent && fail) fail();
}

void WorkoutCatalogPanel::SetData() {
  auto weak = gameObject()->weak_from_this();
  GetCat(
      [this, weak] {
        // The request does not end with the panel, so the reply can arrive after the panel object
        // is gone. This test has to come before any member is touched.
        if (weak.expired()) return;
        SetWorkoutCatalogView();
        FreshCatItems(true);
        SetToggleStatus();
      },
      {}, -1);
}

void WorkoutCatalogPanel::SetWorkoutCatalogView() {
  ++rebuilds;
  // The old tabs are destroyed at once, so they are no longer children of the content or members
  // of the group when the new ones are added.
  for (auto* item : _workoutCatalogItems) engine::GameObject::DestroyImmediate(item->gameObject());
  _workoutCatalogItems.clear();
  TrainingMan* tm = TrainingMan::Instance();
  if (!tm) return;
  const auto& cats = tm->cats;
  // A remembered tab past the categories falls back to the first one.
  if (index < 0 || static_cast<size_t>(index) >= cats.size()) index = 0;
  std::vector<engine::ui::Toggle*> toggles;
  std::vector<engine::ui::Text*> texts;
  const float width = library::TabWidth(cats.size());
  for (size_t i = 0; i < cats.size(); ++i) {
    auto* item = WorkoutCatalogItem::Create(workoutCatalogItemParent);
    // With a width of 200 the tabs start at 0, 210, 420 and so on.
    RectTransform::Of(item->gameObject())->SetAnchoredPosition({static_cast<float>(i) * (width + 10), 0});
    item->SetContent(static_cast<int>(i), cats.size() == 2, cats[i]->name, false,
                     [this](int k) { OnWorkoutCatalogItemClick(k); });
    item->toggle->SetGroup(tabGroup);
    toggles.push_back(item->toggle);
    texts.push_back(item->nameText);
    _workoutCatalogItems.push_back(item);
  }
  auto* layout = RectTransform::Of(workoutCatalogItemParent);
  // The gap after the last tab is not counted: three tabs of 200 give 3 * 210 - 10 = 620. No
  // categories give 0 instead of -10.
  layout->sizeDelta = {cats.empty() ? 0.f : static_cast<float>(cats.size()) * (width + 10) - 10, layout->sizeDelta.y};
  if (barAnim) barAnim->childWidth = width;
  if (cats.empty()) return;
  auto* selected = _workoutCatalogItems[static_cast<size_t>(index)];
  // The event is raised by hand and the state is then set silently, so the listeners run once
  // whatever the toggle's earlier state. OnWorkoutCatalogItemClick receives the current index and
  // leaves the rows alone; filling them stays with the caller.
  selected->toggle->onValueChanged.Invoke(true);
  selected->toggle->SetIsOnWithoutNotify(true);
  if (toggleSwitchAnim && toggleSwitchAnim->toggleBg) {
    auto* bg = RectTransform::Of(toggleSwitchAnim->toggleBg->gameObject());
    bg->sizeDelta = {width, bg->sizeDelta.y};
    toggleSwitchAnim->targetToggles = toggles;
    toggleSwitchAnim->targetTexts = texts;
  }
  // At the end of the frame: the highlight on the tab that is on, the music background.
  Util::DelayExecuteWithFrameByHost(this, 1, [this] {
    TrainingMan* t = TrainingMan::Instance();
    if (toggleSwitchAnim) toggleSwitchAnim->InitUI();
    // Checked again because the categories may have been replaced in the frame between.
    if (t && toggleBgGifAnim && static_cast<size_t>(index) < t->cats.size())
      toggleBgGifAnim->isPlayAnim = t->cats[static_cast<size_t>(index)]->isMusic;
  });
}

void WorkoutCatalogPanel::OnWorkoutCatalogItemClick(int i) {
  TrainingMan* tm = TrainingMan::Instance();
  if (!tm || i < 0 || static_cast<size_t>(i) >= tm->cats.size()) return;
  // Pressing the current tab again does not rebuild the rows. A different tab starts with all its
  // classes, and SetToggleStatus then fits the pair to what was bought there.
  if (i != index) {
    index = i;
    FreshCatItems(true);
    SetToggleStatus();
  }
  if (toggleBgGifAnim) toggleBgGifAnim->isPlayAnim = tm->cats[static_cast<size_t>(index)]->isMusic;
}

void WorkoutCatalogPanel::FreshCatItems(bool isShowTotal) {
  // The rows live under one holder, dropped as a whole.
  _workoutClassItems.clear();
  // This destroys the rows too, which is why the list of row pointers is emptied before it.
  if (rowHolder) engine::GameObject::DestroyImmediate(rowHolder);
  rowHolder = library::Rect(workoutClassItemParent, "Rows", 0, 0, 1800, 0);
  TrainingMan* tm = TrainingMan::Instance();
  if (!tm) return;
  // The same index is used for both lists, so a category has to hold the same place among the
  // bought ones. An index past the end leaves an empty holder.
  const auto& list = isShowTotal ? tm->cats : tm->purchasedCats;
  if (index < 0 || static_cast<size_t>(index) >= list.size()) return;
  const WorkoutCat& cat = *list[static_cast<size_t>(index)];
  float y = 0;
  for (const auto& pw : cat.workouts) {
    auto* row = WorkoutClassItem::Create(rowHolder);
    RectTransform::Of(row->gameObject())->SetAnchoredPosition({0, -y});
    // Rows are 120 high with a gap of 10, so they lie at 0, -130 and -260; three rows make the
    // content 390 high.
    y += WorkoutClassItem::kHeight + 10;
    row->SetContent(pw, cat.lastClassid, [this](const PreWorkoutPtr& p) { OnWorkoutClassItemClick(p); });
    _workoutClassItems.push_back(row);
  }
  auto* content = RectTransform::Of(workoutClassItemParent);
  content->sizeDelta = {content->sizeDelta.x, y};
}

void WorkoutCatalogPanel::SetToggleStatus() {
  TrainingMan* tm = TrainingMan::Instance();
  bool empty = true;
  if (tm && index >= 0 && static_cast<size_t>(index) < tm->purchasedCats.size())
    empty = tm->purchasedCats[static_cast<size_t>(index)]->workouts.empty();
  // With nothing bought in this category there is no choice to make: the all side is locked, the
  // bought side is hidden, and the all side takes the full 360 instead of 180.
  totalToggle->SetInteractable(!empty);
  purchasedToggle->gameObject()->SetActive(!empty);
  ToggleBg->gameObject()->SetActive(!empty);
  if (empty) purchasedToggle->SetIsOnWithoutNotify(false);
  auto* group = RectTransform::Of(toggleGroup);
  auto* all = RectTransform::Of(totalToggle->gameObject());
  float w = empty ? group->sizeDelta.x : group->sizeDelta.x / 2;
  all->sizeDelta = {w, group->sizeDelta.y};
  all->SetAnchoredPosition({0, all->anchoredPosition().y});  // from the pair's left edge
  // Unlike the silent call above, this one notifies. If the all side was off, its listener asks
  // for the catalogue again and shows all classes.
  totalToggle->SetIsOn(true);
  // Three frames later the pair's highlight spans the whole pair again.
  Util::DelayExecuteWithFrameByHost(this, 3, [this] {
    auto* bg = RectTransform::Of(ToggleBg->gameObject());
    bg->sizeDelta = {RectTransform::Of(toggleGroup)->sizeDelta.x, bg->sizeDelta.y};
    bg->SetAnchoredPosition({0, bg->anchoredPosition().y});
  });
}

void WorkoutCatalogPanel::OnWorkoutClassItemClick(const PreWorkoutPtr& pw) {
  if (_classItemClickCallback) _classItemClickCallback(pw);
}

}  // namespace quorin
