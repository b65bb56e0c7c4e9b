/*
 * Runs the exercise ability test: a health question, then one question at a time from the server,
 * then a score that the rider can accept. The question list lives in QuestionMan, while the page
 * keeps the answers and its place in the list. Tapping an option only sets the shared
 * selectedItem; the rows and the next button read it in their Update. After the last question the
 * answers are posted, and the returned score reaches the user's data only on confirm. Create must
 * build the widgets before the page is first enabled, since OnEnable uses them.
 */
#include "social/QuestionUI.h"

#include "engine/Log.h"
#include "engine/text/Texts.h"
#include "engine/ui/RectTransform.h"
#include "home/HomeKit.h"
#include "net/api/ApiCall.h"
#include "net/http/RequestUrl.h"
#include "results/history/HistoryKit.h"
#include "shell/GameController.h"
#include "settings/SettingsMessages.h"

namespace quorin {

namespace ui = engine::ui;
using json = nlohmann::json;

QuestionUI* QuestionUI::instance = nullptr;

// --- store ----------------------------------------------------------------------------------

QuestionMan* QuestionMan::Instance() {
  // Null without a game controller, so callers test the result.
  auto* gc = GameController::manager;
  return gc ? gc->Get<QuestionMan>() : nullptr;
}

void QuestionMan::Install() {
  ManagerSlots::Install(kSlot, "questionMan", [] { return std::make_unique<QuestionMan>(); });
}

// Replaces the stored list. It is cleared first, so a reply that is not an array leaves no
// questions instead of old ones. Entries that are not objects are skipped, but a question lacking
// a title or options is kept with those parts empty.
void QuestionMan::ParseQuestion(const json& data) {
  questionList.clear();
  if (!data.is_array()) return;
  for (const auto& q : data) {
    if (!q.is_object()) continue;
    Question item;
    if (q.contains("title") && q["title"].is_string()) item.title = q["title"].get<std::string>();
    if (q.contains("options") && q["options"].is_array())
      for (const auto& o : q["options"])
        if (o.is_string()) item.optionList.push_back(o.get<std::string>());
    questionList.push_back(std::move(item));
  }
}

// --- option rows ----------------------------------------------------------------------------

AnswerItem* AnswerItem::Build(engine::GameObject* parent, int k, const std::string& option) {
  // Rows go down in steps of 60: k = 0 sits at 120, k = 1 at 60, k = 4 at -120.
  auto* go = HomeKit::MakeRect(parent, "AnswerItem", {0, 120.0f - 60.0f * static_cast<float>(k)}, {700, 50});
  auto* row = go->AddComponent<AnswerItem>();
  go->AddComponent<ui::Image>();
  row->button = go->AddComponent<ui::Button>();
  row->outline = HomeKit::MakeRect(go, "outline", {0, 0}, {700, 50});
  row->check = HomeKit::MakeRect(go, "check", {320, 0}, {30, 30});
  // Eight letters are defined; a ninth option and later ones show without a letter.
  const std::string prefix = k >= 0 && k < 8 ? kPrefixes[k] : "";
  row->text = HomeKit::MakeText(go, "Text", {0, 0}, {600, 50}, prefix + option);
  // Only records the choice; the outline and check mark follow in Update.
  row->button->onClick.AddListener([row] { QuestionUI::selectedItem = row; });
  return row;
}

// Each row compares itself with the one shared choice, so choosing a row also clears the mark on
// the one chosen before.
void AnswerItem::Update() {
  isSelected = QuestionUI::selectedItem == this;
  outline->SetActive(isSelected);
  check->SetActive(isSelected);
}

// --- page -----------------------------------------------------------------------------------

QuestionUI* QuestionUI::Create(engine::GameObject* parent) {
  auto go = engine::GameObject::Create("QuestionUI", parent);
  // Inactive before the component is added, so OnEnable cannot run before Build has made the
  // widgets it uses. The page stays hidden until Open.
  go->SetActive(false);
  auto* page = go->AddComponent<QuestionUI>();
  page->Build();
  instance = page;
  return page;
}

void QuestionUI::Build() {
  engine::GameObject* go = gameObject();
  HomeKit::MakeImage(go, "bg", {0, 0}, {1624, 750}, HomeKit::HexColor("#10131A"));
  headingText = HomeKit::MakeText(go, "heading", {0, 320}, {800, 50});
  closeBtn = HomeKit::MakeButton(go, "closeBtn", {760, 340}, {60, 50}, "x");
  healthView = HomeKit::MakeRect(go, "healthView", {0, 0}, {900, 500});
  HomeKit::MakeText(healthView, "conditions", {0, 120}, {800, 200}, Tr("AbilityHealthConditions"));
  conditionAppliesBtn = HomeKit::MakeButton(healthView, "conditionApplies", {-200, -180}, {300, 64}, Tr("AbilityConditionApplies"));
  noneAppliesBtn = HomeKit::MakeButton(healthView, "noneApplies", {200, -180}, {300, 64}, Tr("AbilityNoneApplies"));
  questionView = HomeKit::MakeRect(go, "questionView", {0, 0}, {900, 500});
  questionText = HomeKit::MakeText(questionView, "questionText", {0, 200}, {800, 60});
  optionList = HomeKit::MakeRect(questionView, "optionList", {0, -20}, {800, 400});
  nextBtn = HomeKit::MakeButton(go, "nextBtn", {0, -320}, {260, 60}, Tr("Next"));
  scoreView = HomeKit::MakeRect(go, "scoreView", {0, 0}, {900, 500});
  valueText = HomeKit::MakeText(scoreView, "valueText", {0, 80}, {400, 80}, "", 48);
  confirmBtn = HomeKit::MakeButton(scoreView, "confirmBtn", {-180, -150}, {260, 60}, Tr("Confirm"));
  restartBtn = HomeKit::MakeButton(scoreView, "restartBtn", {180, -150}, {260, 60}, Tr("Restart"));

  closeBtn->onClick.AddListener([this] { gameObject()->SetActive(false); });
  conditionAppliesBtn->onClick.AddListener([this] {
    // The page may be gone by the time the dialog is answered.
    auto alive = gameObject()->Handle();
    HistoryKit::Confirm(Tr("Tips"),
                        Tr("Based on your physical condition, we don't recommend you start the training.Please consult your physician for advice."),
                        Tr("I got it"), Tr("Restart"), [this, alive] {
                          if (!alive.expired()) gameObject()->SetActive(false);
                        });
  });
  noneAppliesBtn->onClick.AddListener([this] { StartTest(); });
  nextBtn->onClick.AddListener([this] {
    // The answer number is the chosen row's position plus one, so the third row gives 3. The
    // return also matters because EnterNextQuestion may destroy the rows that this vector points
    // to.
    auto rows = Options();
    for (size_t i = 0; i < rows.size(); ++i)
      if (rows[i] == selectedItem) return EnterNextQuestion(static_cast<int>(i) + 1);
  });
  confirmBtn->onClick.AddListener([this] {
    scoreView->SetActive(false);
    nextBtn->gameObject()->SetActive(true);
    gameObject()->SetActive(false);
    // The score is stored before the settings message goes out, so a listener can already read the
    // new value.
    if (auto* gc = GameController::manager) gc->userInfo.spinAbility = scoreValue;
    HomeKit::Publish(SettingsUIMessage{});
  });
  // Starts over at the health question; the earlier answers are dropped in Init once the questions
  // have arrived again.
  restartBtn->onClick.AddListener([this] { OnEnable(); });
}

void QuestionUI::OnDestroy() {
  if (instance == this) instance = nullptr;
  // The choice is shared by the whole class and would otherwise outlast the row it points to.
  selectedItem = nullptr;
}

// Switching off first makes OnEnable run even if the page is already open, so the test starts from
// the health question.
void QuestionUI::Open() {
  gameObject()->SetActive(false);
  gameObject()->SetActive(true);
}

// Resets what is visible but not the answers; Init does that.
void QuestionUI::OnEnable() {
  headingText->SetText(Tr("EXERCISE ABILITY TEST"));
  healthView->SetActive(true);
  questionView->SetActive(false);
  nextBtn->gameObject()->SetActive(false);
  scoreView->SetActive(false);
}

void QuestionUI::Update() {
  // The next button is usable only while a row of this question is chosen.
  bool chosen = false;
  // The choice has to be one of the current rows. SetContent clears it, so the button is off at
  // the start of each question.
  for (auto* row : Options()) chosen = chosen || row == selectedItem;
  nextBtn->SetInteractable(chosen);
}

// Shows the question view first; its text and options are filled when the reply arrives.
void QuestionUI::StartTest() {
  healthView->SetActive(false);
  questionView->SetActive(true);
  nextBtn->gameObject()->SetActive(true);
  GetQuestionList();
}

void QuestionUI::GetQuestionList() {
  api::ApiCall::ShowOverlay();
  auto alive = gameObject()->Handle();
  api::ApiCall::Get(
      std::string(RequestUrl::getQuestionUrl),
      [this, alive](const json& data) -> std::string {
        // Hidden before the handle test, or the overlay would stay up when the page was destroyed
        // during the request. The failure callback hides it too.
        api::ApiCall::HideOverlay();
        if (alive.expired()) return "";
        if (auto* qm = QuestionMan::Instance()) qm->ParseQuestion(data);
        Init();
        return "";
      },
      [](int64_t code) {
        api::ApiCall::HideOverlay();
        engine::Log::Warning("code : ", code);
      });
}

// Starts a run from zero. Without a store questionNum is 0, and SetContent then returns without
// changing the page.
void QuestionUI::Init() {
  answerList.clear();
  selectQuestionNum = 0;
  auto* qm = QuestionMan::Instance();
  questionNum = qm ? static_cast<int>(qm->questionList.size()) : 0;
  SetContent(0);
}

void QuestionUI::SetContent(int i) {
  auto* qm = QuestionMan::Instance();
  // Leaves the page as it is when there is no question i, as with an empty list. i must not be
  // negative.
  if (!qm || i >= static_cast<int>(qm->questionList.size())) return;
  const Question& q = qm->questionList[static_cast<size_t>(i)];
  // The first of five questions shows "(1 /5)" after the heading.
  headingText->SetText(Tr("EXERCISE ABILITY TEST") + "(" + std::to_string(i + 1) + " /" + std::to_string(questionNum) + ")");
  questionText->SetText(q.title);
  // The old rows must be gone at once: Options() numbers the answers by child position, so
  // leftovers would shift them.
  for (auto* row : Options()) engine::GameObject::DestroyImmediate(row->gameObject());
  // The chosen row has just been destroyed, so the pointer must not be kept.
  selectedItem = nullptr;
  for (size_t k = 0; k < q.optionList.size(); ++k) AnswerItem::Build(optionList, static_cast<int>(k), q.optionList[k]);
}

// Takes the one-based answer to the current question. With 3 questions, the first two answers lead
// to questions 1 and 2 (counted from 0), and the third raises the count to 3 and asks for the
// score.
void QuestionUI::EnterNextQuestion(int answer) {
  answerList.push_back(answer);
  ++selectQuestionNum;
  if (selectQuestionNum >= questionNum)
    GetQuestionScore();
  else
    SetContent(selectQuestionNum);
}

// Posts the answers in question order, for example [2, 1, 4] for three questions.
void QuestionUI::GetQuestionScore() {
  api::ApiCall::ShowOverlay();
  api::ApiCall::Body body = {{"content", answerList}};
  auto alive = gameObject()->Handle();
  api::ApiCall::Post(
      std::string(RequestUrl::getQuestionScoreUrl), body,
      [this, alive](const json& data) -> std::string {
        api::ApiCall::HideOverlay();
        if (alive.expired()) return "";
        // The server spells the member "socre".
        if (!data.is_object() || !data.contains("socre") || !data["socre"].is_number_integer()) return "no socre in the score reply";
        // Kept on the page for the confirm button, which copies it to the user's data; a score of
        // 180 is shown as "180W".
        scoreValue = data["socre"].get<int>();
        scoreView->SetActive(true);
        headingText->SetText(Tr("EXERCISE ABILITY TEST"));
        nextBtn->gameObject()->SetActive(false);
        valueText->SetText(std::to_string(scoreValue) + "W");
        return "";
      },
      [](int64_t code) {
        api::ApiCall::HideOverlay();
        engine::Log::Warning("code : ", code);
      });
}

// Gives the option rows in the order they were built, which is the order of the question's
// options; next and Update rely on it. Empty before optionList exists.
std::vector<AnswerItem*> QuestionUI::Options() const {
  std::vector<AnswerItem*> out;
  for (int i = 0; optionList && i < optionList->ChildCount(); ++i)
    if (auto* r = optionList->Child(i)->GetComponent<AnswerItem>()) out.push_back(r);
  return out;
}

}  // namespace quorin
