/*
 * Maps the rider's ability text to a level and shows it on the rider-level page, and runs the
 * career page with its tiles. Both the page and the Util helpers look levels up in one table,
 * kLevels, so names, order and card numbers have a single source. The Build functions return their
 * pages inactive, and the pages read the rider's or the home page's data again each time they are
 * enabled. RiderLevelAnim slides two objects in whenever it is enabled, and the career page also
 * refreshes on a hub message.
 */
#include "rewards/levels/RiderLevels.h"

#include "engine/Log.h"
#include "engine/Task.h"
#include "engine/text/Texts.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Tweens.h"
#include "foundation/DialogKit.h"
#include "foundation/MaxConfirmAlert.h"
#include "foundation/PageGround.h"
#include "foundation/UtilColor.h"
#include "net/session/NetworkController.h"
#include "results/history/ActivityRecordManager.h"
#include "shell/GameController.h"
#include "shell/HubMessages.h"
#include "shell/I18N.h"
#include "shell/UIManager.h"

namespace quorin {

namespace ui = engine::ui;

namespace {

// One ability text with its zero-based card index, the key of its language text and a short fixed
// label. Two texts may share an index: "junior" and "normal" are both 0, so five rows fill four
// cards.
struct LevelRow {
  const char* text;
  int index;
  const char* key;
  const char* label;
};

// Exact, case-sensitive; the first row stands for every text not listed.
constexpr LevelRow kLevels[] = {
    {"junior", 0, "QRN_19", "Junior"}, {"normal", 0, "QRN_373", "Intermediate"}, {"pro2", 1, "QRN_16", "Level 2"},
    {"pro1", 2, "QRN_23", "Level 1"},  {"pro", 3, "QRN_20", "Pro"},
};

// Never fails: an empty or unknown text, or one in other case such as "PRO", gives the "junior"
// row with index 0. The reference points into a constant table and stays valid.
const LevelRow& Row(const std::string& level) {
  for (const auto& r : kLevels)
    if (level == r.text) return r;
  return kLevels[0];
}

std::string Text(const std::string& key) {
  return Tr(key);
}

std::string RiderAbility() {
  // Without a game controller the ability is empty, which Row turns into the lowest level.
  return GameController::manager ? GameController::manager->userInfo.ability : std::string();
}

float X(engine::GameObject* go) { return ui::RectTransform::Of(go)->anchoredPosition().x; }
void SetX(engine::GameObject* go, float x) {
  auto* rt = ui::RectTransform::Of(go);
  // The current y is passed back in, since the position can only be set as a pair here.
  rt->SetAnchoredPosition({x, rt->anchoredPosition().y});
}

ui::TweenPtr MoveX(engine::GameObject* go, float to, double t) {
  return ui::MoveXTo(ui::RectTransform::Of(go), to, t)->SetEase(ui::Ease::InOutCubic);
}

}  // namespace

namespace Util {
// The three helpers differ in what they return: the raw language key, the text for that key, and
// the fixed label, which does not go through the language texts.
std::string RiderLevelKey(const std::string& level) { return Row(level).key; }
std::string GetRiderLevel(const std::string& level) { return I18N::GetText(Row(level).key); }
std::string GetPartRiderLevel(const std::string& level) { return Row(level).label; }
}  // namespace Util

// --- rider-level page ------------------------------------------------------------------------------

int RiderLevelsUI::GetRiderLevel(const std::string& level) { return Row(level).index; }

void RiderLevelsItem::SetCurrentLevel(bool isLevel) {
  // Sprite 0 is the look of the rider's own level and sprite 1 that of the others, so sprites
  // needs both entries before this is called with an icon.
  if (iconImage) iconImage->sprite = sprites[isLevel ? 0 : 1];
  auto c = ::quorin::Util::GetColorFromString(isLevel ? "#EBDAAA" : "#989DA3");
  if (titleText) titleText->color = c;
  if (contentText) contentText->color = c;
}

RiderLevelsUI* RiderLevelsUI::Build(engine::GameObject* parent, bool withClose) {
  auto* go = DialogKit::MakePanel(parent, "RiderLevelsUI");
  // The panel stays inactive on return; whoever shows the page has to activate it.
  go->SetActive(false);
  auto* page = go->AddComponent<RiderLevelsUI>();
  PageGround::MakeGround(go);
  DialogKit::MakePageTitle(go, "titleText", Text("Rider levels"));
  // "My level 1 of 4": the number between what it is and how many levels there are.
  auto* caption = DialogKit::MakeText(go, "myLevelTitle", {-200, 360}, {300, 80}, Text("My level"), 28);
  caption->alignment = engine::ui::TextAnchor::MiddleRight;
  page->myLevel = DialogKit::MakeText(go, "myLevel", {0, 360}, {80, 80}, "", 48);
  // The first table row shares its card with the second, so the count shown is five rows less one,
  // which is 4.
  auto* of = DialogKit::MakeText(go, "myLevelOf", {200, 360}, {300, 80}, Tr("of {0}", static_cast<int>(std::size(kLevels)) - 1), 28);
  of->alignment = engine::ui::TextAnchor::MiddleLeft;
  // Card i takes table row i + 1, which skips "junior". The x positions come out as -600, -200,
  // 200 and 600. The cards have to be added in this order, because MarkRider compares their
  // position with the level index.
  for (int i = 0; i < 4; ++i) {
    auto* row = DialogKit::MakeRect(go, "Level" + std::to_string(i + 1), {-600.0f + 400 * i, 60}, {360, 400});
    auto* item = row->AddComponent<RiderLevelsItem>();
    item->iconImage = DialogKit::MakeImage(row, "iconImage", {0, 100}, {160, 160});
    // A level the language texts do not name yet is shown by its short label, never by its key.
    const std::string title = I18N::GetText(kLevels[i + 1].key);
    item->titleText = DialogKit::MakeText(row, "titleText", {0, -20}, {340, 50}, title.empty() ? kLevels[i + 1].label : title, 26);
    item->contentText = DialogKit::MakeText(row, "contentText", {0, -120}, {340, 120}, "", 18);
    page->riderLevelsItems.push_back(item);
  }
  page->dialogTextParent = DialogKit::MakeRect(go, "dialogTextParent", {0, -200}, {1400, 100});
  // The explanation is the language text itself: without one, the page shows none.
  page->dialogText = DialogKit::MakeText(page->dialogTextParent, "dialogText", {0, 0}, {1400, 100}, Tr("RiderLevelMsg"), 20);
  page->submitButton = DialogKit::MakeButton(go, "submitButton", {0, -340}, {260, 70}, Text("SUBMIT")).first;
  // The close button gets its action in Start, while the back button below gets its own right
  // here. A page has one or the other, depending on withClose.
  if (withClose) page->closeButton = DialogKit::MakeButton(go, "closeButton", {860, 480}, {100, 60}, "X").first;
  // Shown by the page manager, the page leads back to the page it was opened over.
  if (!withClose)
    DialogKit::MakeBackButton(go, "backBtn").first->onClick.AddListener([] {
      if (UIManager::instance) UIManager::instance->HidePage(UIPageType::RiderLevels);
    });
  return page;
}

void RiderLevelsUI::MarkRider() {
  // The index counts from 0 and the shown number from 1: "pro1" gives index 2, marks the third
  // card and shows "3".
  int index = GetRiderLevel(RiderAbility());
  for (size_t i = 0; i < riderLevelsItems.size(); ++i) riderLevelsItems[i]->SetCurrentLevel(static_cast<int>(i) == index);
  if (myLevel) myLevel->SetText(std::to_string(index + 1));
}

void RiderLevelsUI::Start() {
  // From here on OnEnable may mark the rider itself; the first marking is done below.
  started_ = true;
  if (submitButton) submitButton->onClick.AddListener([this] { OnSubmit(); });
  if (closeButton)
    closeButton->onClick.AddListener([this] {
      // Switches off the parent, so the container that holds the page disappears along with it.
      if (gameObject()->parent()) gameObject()->parent()->SetActive(false);
    });
  MarkRider();
  if (dialogText) {
    std::string t = dialogText->text;
    // The language text may hold a backslash followed by the letter n, which is turned into a real
    // line break. The two characters shrink to one, so the search goes on right behind it at at +
    // 1.
    for (size_t at = t.find("\\n"); at != std::string::npos; at = t.find("\\n", at + 1)) t.replace(at, 2, "\n");
    dialogText->SetText(t);
  }
  if (dialogTextParent) {
    dialogTextParent->SetActive(false);
    // The page may be destroyed during the two frames of waiting, so the coroutine holds the
    // object weakly and does nothing if it is gone.
    std::weak_ptr<engine::GameObject> parent = dialogTextParent->shared_from_this();
    // Two frames later the text's layout height is known.
    StartCoroutine([](std::weak_ptr<engine::GameObject> p) -> engine::Task<void> {
      co_await engine::WaitEndOfFrame{};
      co_await engine::WaitEndOfFrame{};
      if (auto go = p.lock()) go->SetActive(true);
    }(parent));
  }
}

void RiderLevelsUI::OnEnable() {
  // The ability may have changed while the page was hidden, so the mark is set again on each later
  // opening.
  if (started_) MarkRider();
}

void RiderLevelsUI::OnDisable() {
  // Clears every card, so no old mark is left when the page opens again.
  for (auto* item : riderLevelsItems) item->SetCurrentLevel(false);
}

// Opens an alert with the same explanation text as the page and sends nothing itself. Without a
// controller or its alert the button does nothing.
void RiderLevelsUI::OnSubmit() {
  auto* gc = GameController::manager;
  if (!gc || !gc->maxConfirmAlert) return;
  gc->maxConfirmAlert->ShowAlert(Text("SUBMIT"), Text("RiderLevelMsg"), {}, {}, "YES", Text("OK"),
                                 ConfirmAlertType::Single, 20, 210, false);
}

// --- entrance animation ----------------------------------------------------------------------------

void RiderLevelAnim::Start() {
  // The resting positions are read once, before the first move. Reading them again during a slide
  // would take a halfway point as the end.
  if (ready_) return;
  ready_ = true;
  // The layout position is the end of the slide, and the start lies offset away from it: an end of
  // 100 with an offset of 50 starts at 150.
  if (leftTransform) leftEndPosX = X(leftTransform), leftStartPosX = leftEndPosX + offset;
  if (rightTransform) rightEndPosX = X(rightTransform), rightStartPosX = rightEndPosX + offset;
  Play();
}

void RiderLevelAnim::OnEnable() {
  // An enabling that comes before Start has no positions to play from yet, so Start plays the
  // first run itself.
  if (ready_) Play();
}

void RiderLevelAnim::Play() {
  // Both objects are required, while the two images are optional and just go without a fade.
  if (!leftTransform || !rightTransform) return;
  SetX(leftTransform, leftStartPosX);
  SetX(rightTransform, rightStartPosX);
  for (auto* img : {leftImg, rightImg})
    if (img) img->color.a = 0;
  // A run that is still going has to stop first, or two sequences would move the same objects.
  if (seq_) seq_->Kill();
  seq_ = ui::Sequence::Create();
  seq_->AppendInterval(0.1);
  seq_->Append(MoveX(leftTransform, leftEndPosX, leftMoveTime));
  // Insert takes a time from the start of the sequence, so the 0.1 s pause is added by hand. The
  // right object starts offTime after the left one, even if that one is still moving.
  seq_->Insert(0.1 + offTime, MoveX(rightTransform, rightEndPosX, rightMoveTime));
  // The fade starts 0.1 s after the left slide and lasts as long, so it also ends 0.1 s after it.
  if (leftImg) seq_->Insert(0.2, ui::FadeTo(leftImg, 1, leftMoveTime));
  if (rightImg) seq_->Insert(0.2, ui::FadeTo(rightImg, 1, rightMoveTime));
}

// --- career page -----------------------------------------------------------------------------------

CareerUI* CareerUI::Build(engine::GameObject* parent) {
  auto* go = DialogKit::MakePanel(parent, "CareerUI");
  go->SetActive(false);
  auto* page = go->AddComponent<CareerUI>();
  PageGround::MakeGround(go);
  // The page's title, and its way back to the page it was opened over.
  DialogKit::MakeText(go, "title", {0, 470}, {600, 60}, Text("Career"), 32);
  auto* back = DialogKit::MakeBackButton(go, "backBtn").first;
  back->onClick.AddListener([] {
    if (UIManager::instance) UIManager::instance->HidePage(UIPageType::Career);
  });
  page->activitiesBtn = DialogKit::MakeButton(go, "activitiesBtn", {-600, 200}, {300, 200}, Tr("Activities")).first;
  page->activitiesRemindImage = DialogKit::MakeImage(page->activitiesBtn->gameObject(), "activitiesRemindImage", {130, 80}, {20, 20}, {0.9f, 0.2f, 0.2f, 1});
  page->cyclingChallengeBtn = DialogKit::MakeButton(go, "cyclingChallengeBtn", {-200, 200}, {300, 200}, "").first;
  // Empty until Fill writes the current challenge's title, as is the percentage text below the
  // bar.
  page->cyclingChallengeName = DialogKit::MakeText(page->cyclingChallengeBtn->gameObject(), "cyclingChallengeName", {0, 40}, {280, 40}, "", 20);
  page->challengeRemindImage = DialogKit::MakeImage(page->cyclingChallengeBtn->gameObject(), "challengeRemindImage", {130, 80}, {20, 20}, {0.9f, 0.2f, 0.2f, 1});
  // The bar's track under its fill, darker than the tile: the whole length reads at any share.
  DialogKit::MakeImage(page->cyclingChallengeBtn->gameObject(), "challengeProgressTrack", {0, -40}, {260, 16}, {0.12f, 0.13f, 0.17f, 1});
  page->challengeProgressbar = DialogKit::MakeImage(page->cyclingChallengeBtn->gameObject(), "challengeProgressbar", {0, -40}, {260, 16}, {1, 0.6f, 0.1f, 1});
  // The fill amount set in Fill cuts the bar only in this image type.
  page->challengeProgressbar->type = ui::ImageType::Filled;
  page->challengeProgressbar->fillMethod = ui::FillMethod::Horizontal;
  page->challengeProgressbarText = DialogKit::MakeText(page->cyclingChallengeBtn->gameObject(), "challengeProgressbarText", {0, -70}, {200, 30}, "", 18);
  page->gearsBtn = DialogKit::MakeButton(go, "gearsBtn", {200, 200}, {300, 200}, Tr("Gears")).first;
  page->riderLevelsBtn = DialogKit::MakeButton(go, "riderLevelsBtn", {600, 200}, {300, 200}, Tr("Rider levels")).first;
  page->myEventOrderBtn = DialogKit::MakeButton(go, "myEventOrderBtn", {0, -150}, {300, 120}, Tr("My event orders")).first;
  // Makes a click handler for one page. The inner lambda copies t, because it is called long after
  // open has returned.
  auto open = [](UIPageType t) {
    return [t] {
      if (UIManager::instance) UIManager::instance->ShowPage(t);
    };
  };
  page->activitiesBtn->onClick.AddListener(open(UIPageType::Activities));
  page->cyclingChallengeBtn->onClick.AddListener(open(UIPageType::Challenge));
  page->gearsBtn->onClick.AddListener(open(UIPageType::Equip));
  page->riderLevelsBtn->onClick.AddListener(open(UIPageType::RiderLevels));
  page->myEventOrderBtn->onClick.AddListener(open(UIPageType::MyEventOrderUI));
  return page;
}

void CareerUI::OnEnable() {
  // Subscribes once, however often the page is opened. If there is no game controller yet, the
  // flag stays false and the next enabling tries again.
  if (!subscribed_) {
    if (auto* gc = GameController::manager) {
      subscribed_ = true;
      careerToken = gc->tinyMsgHub.Subscribe<HomepageUIMessage>([this](const HomepageUIMessage&) { Refresh(); });
    }
  }
  Refresh();
}

void CareerUI::OnDestroy() {
  // The hub's handler captures this, so it has to be removed before the page is gone.
  if (subscribed_)
    if (auto* gc = GameController::manager) gc->tinyMsgHub.Unsubscribe(careerToken);
}

void CareerUI::Refresh() {
  // The answer can arrive after the page was destroyed. The callback checks this weak pointer
  // before it touches any member through this.
  std::weak_ptr<engine::GameObject> alive = gameObject()->shared_from_this();
  auto arrived = [this, alive] {
    if (!alive.expired()) Fill();
  };
  // A set hook replaces the network request entirely and receives the same callback.
  if (hooks.requestHome) return hooks.requestHome(arrived);
  // The same callback goes in twice, so whichever of the two is called, the page is filled from
  // the data held at that time.
  if (auto* net = NetworkController::manager) net->RequestHomepageMsg(arrived, arrived, {});
}

void CareerUI::Fill() {
  // Reads the shared home page data and not an argument of the callback, so it can run at any time
  // and shows what is stored then.
  const auto& info = ContentApi::contentData.homepageMsgInfo;
  bool unUploaded = false;
  // The hook wins over the record manager; with neither of them the reminder stays hidden.
  if (hooks.haveNewUnUploadFile) unUploaded = hooks.haveNewUnUploadFile();
  else if (auto* arm = ActivityRecordManager::Instance()) unUploaded = arm->HaveNewUnUploadFile();
  activitiesRemindImage->gameObject()->SetActive(unUploaded);
  challengeRemindImage->gameObject()->SetActive(info.needReceiveReward);
  cyclingChallengeName->SetText(info.curChallengeTitle);
  // The progress is in percent and the bar takes a share from 0 to 1, so 45 fills 0.45 of it.
  challengeProgressbar->SetFillAmount(static_cast<float>(info.curChallengeProcess) / 100.0f);
  challengeProgressbarText->SetText(std::to_string(info.curChallengeProcess) + "%");
}

// --- card cell -------------------------------------------------------------------------------------

void InfoCardItem::SetInfo(const std::string&, const std::string&, const std::string& icon) {
  // The cell uses only the icon name; the other two texts are accepted and ignored.
  if (iconImage) iconImage->sprite = icon;
}

}  // namespace quorin
