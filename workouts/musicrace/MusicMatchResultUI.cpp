/*
 * Builds the result card of a music race in code and fills it for two pages. The finish page
 * starts in Fetch: the reply is parsed into MusicMatchManager, SetContent reads the team lists
 * from there, and a failure or a short result ends on the retry button. The record page takes its
 * riders from a RecordDetailInfo and asks no server. Both pass through Fill, which gives rows 0
 * and 1 to the side named first and rows 2 and 3 to the other, and through ShowVerdict. Panels
 * come from Create or Attach, because these run Build, which makes the widgets the other methods
 * use unchecked.
 */
#include "workouts/musicrace/MusicMatchResultUI.h"
#include "foundation/Shown.h"

#include <cstdio>

#include "engine/Log.h"
#include "engine/text/Texts.h"
#include "engine/ui/RectTransform.h"
#include "net/api/EventApi.h"
#include "net/pictures/AvatarDownload.h"
#include "net/session/NetworkController.h"
#include "ride/hud/panels/PanelKit.h"
#include "results/history/ActivityRecordManager.h"
#include "shell/GameController.h"
#include "shell/I18N.h"
#include "workouts/musicrace/RaceColors.h"

namespace quorin {
namespace {

// The local handle ends with the call; the parent keeps the new object, and with it the returned
// pointer, alive.
template <typename T>
T* Child(engine::GameObject* parent, const char* name) {
  auto go = engine::GameObject::Create(name, parent);
  go->AddComponent<engine::ui::RectTransform>();
  return go->AddComponent<T>();
}

// Adds at most n scores and stops early on a shorter side, so an uneven record totals the riders
// it has.
int Sum(const std::vector<MusicMatchResultInfo>& side, size_t n) {
  int total = 0;
  for (size_t i = 0; i < n && i < side.size(); ++i) total += side[i].score;
  return total;
}

}  // namespace

// --- row -----------------------------------------------------------------------------------

MusicMatchResultItem* MusicMatchResultItem::Create(engine::GameObject* parent, const std::string& name) {
  auto go = engine::GameObject::Create(name, parent);
  go->AddComponent<engine::ui::RectTransform>();
  auto* row = go->AddComponent<MusicMatchResultItem>();
  row->bg = go->AddComponent<engine::ui::Image>();
  row->rankText = Child<engine::ui::Text>(go.get(), "rankText");
  row->avatarBgImage = Child<engine::ui::Image>(go.get(), "avatarBgImage");
  row->avaterImage = Child<engine::ui::Image>(row->avatarBgImage->gameObject(), "avaterImage");
  row->sexImage = Child<engine::ui::Image>(go.get(), "sexImage");
  row->userNameText = Child<engine::ui::Text>(go.get(), "userNameText");
  row->scoreText = Child<engine::ui::Text>(go.get(), "scoreText");
  row->comboText = Child<engine::ui::Text>(go.get(), "comboText");
  row->caloryText = Child<engine::ui::Text>(go.get(), "caloryText");
  // One line across the card: place, picture, sex, name, then the score, combo and calories.
  panels::Place(go.get(), {0.5f, 0}, {0, 0}, {kRowWidth, kRowHeight});
  // Cells take the full row height, so the alignment alone centres the text vertically. The
  // columns run from 12 to 702 without overlapping, and a wider one has to take its room from its
  // neighbour.
  auto cell = [](engine::ui::Text* t, float x, float width, int size, engine::ui::TextAnchor align) {
    panels::Place(t->gameObject(), {0, 0}, {x, 0}, {width, kRowHeight});
    t->fontSize = size;
    t->alignment = align;
  };
  using engine::ui::TextAnchor;
  cell(row->rankText, 12, 40, 24, TextAnchor::MiddleCenter);
  panels::Place(row->avatarBgImage->gameObject(), {0, 0}, {62, 8}, {48, 48});
  // 44 inside 48 leaves a rim of 2 on each side, where the team colour of avatarBgImage shows.
  panels::Place(row->avaterImage->gameObject(), {0.5f, 0.5f}, {0, 0}, {44, 44});
  panels::Place(row->sexImage->gameObject(), {0, 0}, {120, 22}, {20, 20});
  cell(row->userNameText, 150, 230, 22, TextAnchor::MiddleLeft);
  cell(row->scoreText, 390, 120, 26, TextAnchor::MiddleRight);
  cell(row->comboText, 510, 80, 20, TextAnchor::MiddleRight);
  cell(row->caloryText, 596, 106, 20, TextAnchor::MiddleRight);  // clear of the row's round end
  return row;
}

// With sideFromRace the manager's pairing decides the colour and isBlue is ignored; without it
// isBlue holds. The finish page uses the first way, the record page the second.
void MusicMatchResultItem::SetContent(const MusicMatchResultInfo& info, bool isBlue, bool sideFromRace) {
  rankText->SetText(std::to_string(info.rank));
  // The picture is asked for only when the row shows another one.
  if (!avatarShown_ || info.avatar != shownAvatar_) {
    AvatarDownload::SetAvatarImage(ImageTarget::Of(avaterImage), info.avatar);
    shownAvatar_ = info.avatar;
    // The flag tells a row that has not asked for a picture yet from one whose last reference was
    // empty.
    avatarShown_ = true;
  }
  userNameText->SetText(info.userName);
  scoreText->SetText(std::to_string(info.score));
  comboText->SetText("x" + std::to_string(info.combo));
  char cal[32];
  std::snprintf(cal, sizeof cal, "%.1f", static_cast<double>(info.cal));
  caloryText->SetText(Shown::With(cal, Tr("KCAL")));
  sexImage->SetSprite(sexSprites[info.sex != 0 ? 1 : 0]);
  bool blue = isBlue;
  if (sideFromRace) {
    auto* m = MusicMatchManager::Instance();
    // Without a manager the row is red.
    blue = m && m->IsBlueTeam(static_cast<uint32_t>(info.uid));
  }
  shownBlue = blue;
  avatarBgImage->color = RaceColor(teamColors[blue ? 0 : 1]);
  bg->SetSprite(bgSprites[blue ? 0 : 1]);
  auto* gc = GameController::manager;
  // The panel's hook comes first, then the signed-in user. 0 stands for an unknown rider, and then
  // no row is marked as the own one.
  const uint32_t self = ownUid ? ownUid() : gc ? gc->userInfo.id : 0;
  const bool own = self != 0 && static_cast<uint32_t>(info.uid) == self;
  // teamColors holds four entries: blue, red, the own row's text and the other rows' text.
  const engine::Color textColor = RaceColor(teamColors[own ? 2 : 3]);
  for (engine::ui::Text* t : {rankText, userNameText, scoreText, comboText, caloryText}) t->color = textColor;
}

// --- panels --------------------------------------------------------------------------------

void MusicMatchResultPanel::Build() {
  engine::GameObject* go = gameObject();
  resultImage = Child<engine::ui::Image>(go, "resultImage");
  updateScoreBtn = Child<engine::ui::Button>(go, "updateScoreBtn");
  redTeamTotalScore = Child<engine::ui::Text>(go, "redTeamTotalScore");
  blueTeamTotalScore = Child<engine::ui::Text>(go, "blueTeamTotalScore");
  for (size_t i = 0; i < 4; ++i)
  {
    musicMatchResultItem[i] = MusicMatchResultItem::Create(go, "MusicMatchResultItem" + std::to_string(i));
    // Asks the panel at each fill, so a hook set on the panel after Create still reaches the rows.
    musicMatchResultItem[i]->ownUid = [this] { return OwnUid(); };
  }
  // The verdict (or the retry while the result is not in) heads the card, the teams' totals
  // under it side by side, then the riders' rows.
  panels::Place(resultImage->gameObject(), {0.5f, 0}, {0, 24}, {96, 96});
  // Shares the space of the verdict picture; ShowVerdict and FetchFail show one and hide the
  // other.
  panels::Place(updateScoreBtn->gameObject(), {0.5f, 0}, {0, 44}, {240, 56});
  // Each total is half a row wide and centred a quarter off the middle, so the two meet there
  // without overlapping.
  panels::Place(blueTeamTotalScore->gameObject(), {0.5f, 0}, {-kRowWidth / 4, 136}, {kRowWidth / 2, 40});
  panels::Place(redTeamTotalScore->gameObject(), {0.5f, 0}, {kRowWidth / 4, 136}, {kRowWidth / 2, 40});
  blueTeamTotalScore->color = RaceColor("#2BD4FF");
  redTeamTotalScore->color = RaceColor("#F76796");
  for (engine::ui::Text* t : {blueTeamTotalScore, redTeamTotalScore}) {
    t->fontSize = 22;
    t->alignment = engine::ui::TextAnchor::MiddleCenter;
  }
}

// Closes the gaps that hidden rows would leave: in a single race rows 0 and 2 are active, and row
// 2 moves up to kRowsTop + kRowHeight + 8. It reads the active flags, so Fill calls it after
// placing the riders.
void MusicMatchResultPanel::StackRows() {
  float y = kRowsTop;
  for (MusicMatchResultItem* row : musicMatchResultItem) {
    if (!row->gameObject()->activeSelf()) continue;
    engine::ui::RectTransform::Of(row->gameObject())->SetAnchoredPosition({0, -y});
    y += kRowHeight + 8;
  }
}

// Gives 0 when there is neither a hook nor a controller.
uint32_t MusicMatchResultPanel::OwnUid() const {
  if (ownUid) return ownUid();
  return GameController::manager ? GameController::manager->userInfo.id : 0;
}

void MusicMatchResultPanel::ShowVerdict(bool ownBlue, int result) {
  // The verdict picture goes by its language key.
  resultImage->SetSprite(MusicMatchVerdictSprite(MusicMatchVerdictFor(ownBlue, result)));
  resultImage->gameObject()->SetActive(true);
  updateScoreBtn->gameObject()->SetActive(false);
}

// Shows whatever riders there are and reports whether both sides had enough: one each in a single
// race, two each otherwise. What a false means is left to the caller: the finish page offers a
// retry, the record page accepts it.
bool MusicMatchResultPanel::Fill(const std::vector<MusicMatchResultInfo>& first, bool firstBlue,
                                 const std::vector<MusicMatchResultInfo>& second, bool single, bool sideFromRace) {
  const size_t need = single ? 1 : 2;
  const bool whole = first.size() >= need && second.size() >= need;
  auto place = [&](size_t row, const std::vector<MusicMatchResultInfo>& side, size_t at, bool blue) {
    MusicMatchResultItem* item = musicMatchResultItem[row];
    // In a single race rows 1 and 3 stay hidden even if a side lists a second rider.
    const bool has = at < side.size() && (row == 0 || row == 2 || !single);
    item->gameObject()->SetActive(has);
    if (has) item->SetContent(side[at], blue, sideFromRace);
  };
  place(0, first, 0, firstBlue);
  place(1, first, 1, firstBlue);
  place(2, second, 0, !firstBlue);
  place(3, second, 1, !firstBlue);
  // The order of the sides depends on the result, but the totals have fixed labels, so the sides
  // are mapped back to their colours.
  const auto& blue = firstBlue ? first : second;
  const auto& red = firstBlue ? second : first;
  StackRows();
  blueTeamTotalScore->SetText(Tr("Blue Team total score: {0}", Sum(blue, need)));
  redTeamTotalScore->SetText(Tr("Red Team total score: {0}", Sum(red, need)));
  return whole;
}

// --- finish page ---------------------------------------------------------------------------

MusicMatchResultUI* MusicMatchResultUI::Create(engine::GameObject* parent) {
  auto go = engine::GameObject::Create("MusicMatchResultUI", parent);
  go->AddComponent<engine::ui::RectTransform>();
  return Attach(go.get());
}

MusicMatchResultUI* MusicMatchResultUI::Attach(engine::GameObject* go) {
  // An object that already has the panel gets it back as it is; building again would double the
  // widgets and the retry listener.
  if (auto* held = go->GetComponent<MusicMatchResultUI>()) return held;
  // The panel stands on the finish page's card ground.
  if (!go->GetComponent<engine::ui::Image>()) {
    auto* ground = go->AddComponent<engine::ui::Image>();
    ground->color = RaceColor("#1E2126");
    // The ground is only a backdrop and must not catch clicks.
    ground->raycastTarget = false;
  }
  auto* ui = go->AddComponent<MusicMatchResultUI>();
  ui->Build();
  ui->updateScoreBtn->onClick.AddListener([ui] { ui->Fetch(); });
  return ui;
}

void MusicMatchResultUI::Fetch() {
  // Begins with the same look a failure leaves, so the early return without a manager still offers
  // the retry. The rows are hidden so that no earlier result stays on view while waiting.
  resultImage->gameObject()->SetActive(false);
  updateScoreBtn->gameObject()->SetActive(true);
  for (auto* row : musicMatchResultItem) row->gameObject()->SetActive(false);
  auto* m = MusicMatchManager::Instance();
  if (!m) return;
  auto succ = [this] {
    // A reply that parses can still hold too few riders; it then counts as a failure.
    if (!SetContent()) FetchFail();
  };
  auto fail = [this] { FetchFail(); };
  // A set hook takes the place of the network call altogether.
  if (fetch) {
    fetch(m->musicMatchInfo.meid, succ, fail);
    return;
  }
  auto* net = NetworkController::manager;
  // Without a network controller the failure is reported at once, not left waiting.
  if (!net) return fail();
  net->FetchMusicMatchResult(
      m->musicMatchInfo.meid,
      [succ, fail] {
        // The answer comes later, so the manager is looked up again here and not taken from the
        // outer call.
        auto* mm = MusicMatchManager::Instance();
        if (!mm || !mm->ParseMusicMatchResult(EventApi::raceData.musicMatchResult)) return fail();
        succ();
      },
      fail);
}

bool MusicMatchResultUI::SetContent() {
  auto* m = MusicMatchManager::Instance();
  if (!m) return false;
  const bool ownBlue = m->IsBlueTeam(OwnUid());
  // Any type other than 1 is treated as a double race.
  const bool single = m->musicMatchType == 1;
  // Only a red win puts red on top; a blue win and a draw both start with blue.
  const bool redFirst = m->gameResult == 1;
  const bool whole = redFirst ? Fill(m->redTeamResult, false, m->blueTeamResult, single, true)
                              : Fill(m->blueTeamResult, true, m->redTeamResult, single, true);
  // The verdict waits for a full result: returning here leaves it hidden, and the caller turns to
  // the retry button.
  if (!whole) {
    engine::Log::Warning("[MusicMatch] the result holds too few riders for the race type");
    return false;
  }
  ShowVerdict(ownBlue, m->gameResult);
  return true;
}

void MusicMatchResultUI::FetchFail() {
  resultImage->gameObject()->SetActive(false);
  updateScoreBtn->gameObject()->SetActive(true);
}

// --- record page ---------------------------------------------------------------------------

MusicMatchResultForRec* MusicMatchResultForRec::Create(engine::GameObject* parent) {
  auto go = engine::GameObject::Create("MusicMatchResultForRec", parent);
  go->AddComponent<engine::ui::RectTransform>();
  return Attach(go.get());
}

// Adds no ground and no listener for the retry button: this page does not fetch, and ShowVerdict
// hides the button at each fill.
MusicMatchResultForRec* MusicMatchResultForRec::Attach(engine::GameObject* go) {
  if (auto* held = go->GetComponent<MusicMatchResultForRec>()) return held;
  auto* ui = go->AddComponent<MusicMatchResultForRec>();
  ui->Build();
  return ui;
}

bool MusicMatchResultForRec::SetContent(const RecordDetailInfo& info) {
  // A record without race data returns before anything is touched, so the panel keeps its state.
  if (!info.extraPk) return false;
  gameObject()->SetActive(true);
  redTeamResult.clear();
  blueTeamResult.clear();
  const uint32_t own = OwnUid();
  bool ownBlue = false;
  int rank = 0;
  for (const MusicMatchResultRow& r : info.extraPk->info) {
    MusicMatchResultInfo row;
    // The rank is the place in the record, counted through both sides, so the order of the entries
    // matters.
    row.rank = ++rank;
    row.uid = r.uid;
    row.group = r.group;
    row.userName = r.userName;
    row.sex = r.sex;
    row.avatar = r.avatar;
    row.score = r.score;
    row.combo = r.combo;
    // Stored in hundredths: 4567 becomes 45.67 and the row shows "45.7".
    row.cal = static_cast<float>(r.cal) / 100.0f;
    if (r.group != 0) {
      redTeamResult.push_back(row);
    } else {
      // Only a match on the blue side sets this, so a rider the record does not list gets the red
      // side's verdict.
      if (static_cast<uint32_t>(r.uid) == own) ownBlue = true;
      blueTeamResult.push_back(row);
    }
  }
  const int result = info.extraPk->result;
  ShowVerdict(ownBlue, result);
  // The race type is inferred from the number of entries: exactly two make a single race, while
  // three are laid out as a double one.
  const bool single = info.extraPk->info.size() == 2;
  // Uneven sides show the rows they have.
  if (result == 1)
    Fill(redTeamResult, false, blueTeamResult, single, false);
  else
    Fill(blueTeamResult, true, redTeamResult, single, false);
  // The last argument of both Fill calls is false because the manager knows only the sides of its
  // own pairing, not those of an old record. Their return value is dropped, so an uneven record
  // still counts as shown.
  return true;
}

}  // namespace quorin
