/*
 * Builds and fills the rank view: one record goes to the student card, one to the summary, and the
 * list comes from the shared TrainingCampManager store. SetContent is the entry point and drives
 * the three fill steps, then the scroll reset. The list is not among its arguments, so the store's
 * CampRankList has to hold the right camp before the call. List rows are kept and refilled between
 * calls, which is why filling a row always replaces its listener, texts and colour.
 */
#include "events/camps/TrainingCampRankUI.h"

#include "engine/text/Texts.h"
#include "engine/ui/RectTransform.h"
#include "events/camps/CoachAlert.h"
#include "events/camps/TrainingCampManager.h"
#include "foundation/DialogKit.h"
#include "foundation/UiUtils.h"
#include "foundation/UtilColor.h"
#include "foundation/UtilDelay.h"
#include "foundation/UtilText.h"
#include "foundation/UtilUi.h"
#include "net/pictures/AvatarDownload.h"
#include "ride/hud/panels/PanelKit.h"
#include "shell/GameController.h"
#include "shell/I18N.h"

namespace quorin {

using DialogKit::MakeButton;
using DialogKit::MakeImage;
using DialogKit::MakeRect;
using DialogKit::MakeText;

namespace {

std::string Plain(double v) {
  // The shortest plain decimal ("12.5", "300").
  std::string s = panels::Fixed(v, 2);
  // Zeros are stripped only behind a decimal point: "12.50" becomes "12.5" and "300.00" becomes
  // "300", while a text without a point, such as "300", keeps its zeros.
  if (s.find('.') != std::string::npos) {
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
  }
  return s;
}

}  // namespace

std::string TrainingCampRankUI::Score(int32_t v) { return v != 0 ? std::to_string(v) : "--"; }
// The test is on the raw value, not on the formatted text, so only an exact zero gives "--".
std::string TrainingCampRankUI::Calories(float v) { return v != 0 ? Plain(v) : "--"; }
std::string TrainingCampRankUI::Time(double seconds) { return Util::SecondToStringWithFormat(seconds, "h:m:s.c"); }

CampRankItem* CampRankItem::Build(engine::GameObject* parent) {
  auto* go = MakeRect(parent, "CampRankItem", {0, 0}, {900, 70});
  auto* row = go->AddComponent<CampRankItem>();
  row->clickButton = go->AddComponent<engine::ui::Button>();
  row->rankText = MakeText(go, "rankText", {-390, 0}, {80, 60}, "", 20);
  row->nameText = MakeText(go, "nameText", {-250, 0}, {100, 60}, "", 20);
  row->scoreText = MakeText(go, "scoreText", {-80, 0}, {120, 60}, "", 20);
  row->calText = MakeText(go, "calText", {70, 0}, {120, 60}, "", 20);
  row->timeText = MakeText(go, "timeText", {230, 0}, {160, 60}, "", 20);
  row->attendanceText = MakeText(go, "attendanceText", {390, 0}, {100, 60}, "", 20);
  return row;
}

// Rows are reused for other riders, so the old listener has to go first; otherwise one click would
// also open the page of the rider shown before.
void CampRankItem::SetContent(const CampRankInfo& info, Util::NoneParamFunction callback) {
  clickButton->onClick.RemoveAllListeners();
  clickButton->onClick.AddListener([callback] {
    if (callback) callback();
  });
  rankText->SetText(info.rank != 0 ? std::to_string(info.rank) : "--");
  scoreText->SetText(TrainingCampRankUI::Score(info.score));
  calText->SetText(TrainingCampRankUI::Calories(info.cal));
  timeText->SetText(TrainingCampRankUI::Time(info.duration));
  attendanceText->SetText(std::to_string(info.finish) + "/" + std::to_string(info.total));
  // The limit equals the width of nameText in Build (100), so change both together.
  nameText->SetText(Util::GetLimitNumString(nameText, info.name, 100));
  // Without a manager the own id is 0, and the check below then highlights no row, not even one
  // whose uid is 0.
  const uint32_t self = GameController::manager ? GameController::manager->userInfo.id : 0;
  // White is set explicitly because a reused row may still carry the highlight of the own rank.
  SetColor(static_cast<uint32_t>(info.uid) == self && self != 0 ? Util::GetColorFromString(colorStr)
                                                                 : engine::Color::White());
}

void CampRankItem::SetColor(engine::Color c) {
  for (auto* t : {rankText, scoreText, calText, timeText, attendanceText, nameText}) t->color = c;
}

TrainingCampRankUI* TrainingCampRankUI::Build(engine::GameObject* parent) {
  auto* go = MakeRect(parent, "TrainingCampRankUI", {0, -90}, {1600, 900});
  auto* ui = go->AddComponent<TrainingCampRankUI>();
  // Student card.
  auto* card = MakeImage(go, "card", {-560, 0}, {420, 820}, {0.13f, 0.14f, 0.17f, 1})->gameObject();
  ui->headImage = MakeImage(card, "headImage", {0, -300}, {140, 140});
  ui->nameText = MakeText(card, "nameText", {0, -190}, {380, 40}, "", 26);
  ui->stuNoText = MakeText(card, "stuNoText", {0, -130}, {380, 36}, "", 18);
  ui->startText = MakeText(card, "startText", {0, -80}, {380, 36}, "", 18);
  ui->endText = MakeText(card, "endText", {0, -30}, {380, 36}, "", 18);
  ui->coachNameText = MakeText(card, "coachNameText", {-30, 40}, {148, 36}, "", 18);
  ui->coachButton = MakeButton(card, "coachButton", {130, 40}, {100, 44}, ">").first;
  ui->finishImage = MakeImage(card, "finishImage", {100, 250}, {160, 160});
  // Own summary.
  auto* mid = MakeRect(go, "summary", {240, -380}, {1100, 80});
  ui->rankText = MakeText(mid, "rankText", {-440, 0}, {160, 60}, "", 24);
  ui->scoreText = MakeText(mid, "scoreText", {-220, 0}, {160, 60}, "", 24);
  ui->calText = MakeText(mid, "calText", {0, 0}, {160, 60}, "", 24);
  ui->timeText = MakeText(mid, "timeText", {220, 0}, {200, 60}, "", 24);
  ui->attendanceText = MakeText(mid, "attendanceText", {440, 0}, {160, 60}, "", 24);
  // Rank list.
  auto* view = MakeRect(go, "rankScroll", {240, 60}, {1100, 720});
  ui->content = engine::GameObject::Create("Content", view).get();
  auto* crt = engine::ui::RectTransform::Of(ui->content);
  // Anchored and pivoted at its top edge, the content keeps its first row at the top and grows
  // downwards.
  crt->anchorMin = {0, 1};
  crt->anchorMax = {1, 1};
  crt->pivot = {0.5f, 1};
  ui->rankScroll = view->AddComponent<engine::ui::ScrollRect>();
  ui->rankScroll->content = crt;
  ui->rankScroll->horizontal = false;
  ui->coachAlert = CoachAlert::Build(go);
  return ui;
}

// If one of the three records is missing, nothing is touched and the view keeps what it showed
// before.
void TrainingCampRankUI::SetContent(const CampUserPtr& user, const CampRankPtr& rank, const CampEntrancePtr& camp) {
  if (!user || !rank || !camp) return;
  SetContentLeft(*user, *camp);
  SetContentMiddle(*rank);
  SetContentRank();
  ScrollZero();
  coachButton->onClick.RemoveAllListeners();
  // The closure holds the user record itself, so the coach card shows the coach of the camp that
  // was set last. The card is filled on the click, not here.
  coachButton->onClick.AddListener([this, user] {
    coachAlert->gameObject()->SetActive(true);
    coachAlert->SetContent(Tr("My Coach"), user->coachDescription, nullptr, Tr("I GOT IT! "),
                           user->coachIntro, user->coachName, "/ " + Tr("Quorin Coach"), user->coachAvatar);
  });
}

void TrainingCampRankUI::SetContentLeft(const CampUserInfo& info, const CampEntranceInfo& camp) {
  // The placeholder goes in before the avatar is requested, so the card does not keep the previous
  // rider's picture.
  headImage->sprite = defaultHeadSp;
  AvatarDownload::SetAvatarImage(ImageTarget::Of(headImage), info.avatar, {}, true);
  nameText->SetText(info.nikname);
  stuNoText->SetText(Tr("Student number") + info.stu_sn);
  startText->SetText(Tr("Date of admission") + CampDate(info.joined_at, Tr("yyyy年MM月dd日")));
  endText->SetText(Tr("Graduation date") + CampDate(info.graduated_at, Tr("yyyy年MM月dd日")));
  coachNameText->SetText(
      Util::GetLimitNumString(coachNameText, Tr("Quorin Coach") + "- " + info.coachName, 148));
  // The stamp shows only for a camp whose status is eventEnd. Its picture follows is_finished:
  // true takes sps[1], false takes sps[0].
  finishImage->gameObject()->SetActive(camp.status == static_cast<int32_t>(CampEntranceInfoStatus::eventEnd));
  finishImage->sprite = sps[info.animState.is_finished ? 1 : 0];
}

void TrainingCampRankUI::SetContentMiddle(const CampRankInfo& info) {
  rankText->SetText(info.rank != 0 ? "NO." + std::to_string(info.rank) : "--");
  scoreText->SetText(Score(info.score));
  calText->SetText(Calories(info.cal));
  timeText->SetText(Time(info.duration));
  attendanceText->SetText(std::to_string(info.finish) + "/" + std::to_string(info.total));
}

// Refills the existing rows by index and builds only the lacking ones. With 3 rows and 5 records,
// rows 0 to 2 are reused and 3 and 4 are built. The `rows` snapshot is taken before the loop, so
// new rows do not shift the indexes.
void TrainingCampRankUI::SetContentRank() {
  TrainingCampManager* store = TrainingCampManager::Instance();
  if (!store) return;
  auto rows = Rows();
  for (size_t i = 0; i < store->CampRankList.size(); ++i) {
    CampRankItem* row = i < rows.size() ? rows[i] : nullptr;
    if (!row) {
      row = CampRankItem::Build(content);
      // Placed once, when built, because a row keeps its index. The step of 80 leaves a gap of 10
      // between rows 70 high: row 2 sits at 160. The -450 is half the row width.
      panels::Place(row->gameObject(), {0.5f, 0}, {-450, 80.0f * static_cast<float>(i)}, {900, 70});
    }
    // The uid is copied, as the store's list may have been replaced by the time of the click.
    const int32_t uid = store->CampRankList[i].uid;
    row->SetContent(store->CampRankList[i], [uid] { UiUtils::jumpToUserMainPage(uid); });
  }
  // Comes after the loop, when the first rows already hold the new records and only those beyond
  // the record count are surplus.
  Util::DeleteChildren(content, static_cast<int>(store->CampRankList.size()));
}

// Scrolls to the top, which is position 1 and not 0. This happens one frame after the rows have
// changed, and the view may be destroyed in between, hence the weak handle.
void TrainingCampRankUI::ScrollZero() {
  std::weak_ptr<engine::GameObject> alive = gameObject()->Handle();
  Util::DelayExecuteWithFrame(1, [this, alive] {
    if (!alive.expired()) rankScroll->SetVerticalNormalizedPosition(1);
  });
}

// Child order is list order, which SetContentRank relies on. Children already destroyed but still
// listed are skipped, so a dying row is never refilled.
std::vector<CampRankItem*> TrainingCampRankUI::Rows() const {
  std::vector<CampRankItem*> rows;
  for (auto& c : content->children())
    if (!c->destroyed())
      if (auto* r = c->GetComponent<CampRankItem>()) rows.push_back(r);
  return rows;
}

}  // namespace quorin
