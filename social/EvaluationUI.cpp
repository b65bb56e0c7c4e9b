/*
 * Turns taps on question cards into marked answers of the working evaluation and sends them, or
 * shows them read-only. A tapped toggle gives an answer key, which is marked in the manager's
 * dimensions and announced as EvaluationSelectPos; the page then updates the reason dictionary,
 * redraws the chips and tests the submit state. The invitation card and the stored-ride button
 * write to that same manager before they open the page. The page is created inactive and builds
 * its widgets in Awake, so it must be activated before Show. Dismiss publishes
 * SubmitEvaluationResult, which sets the stored-ride button's label and mode.
 */
#include "social/EvaluationUI.h"
#include "foundation/DialogKit.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/Log.h"
#include "engine/text/Texts.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Tween.h"
#include "foundation/UtilText.h"
#include "foundation/WarningAlert.h"
#include "home/HomeKit.h"
#include "results/finish/FinishEvaluation.h"
#include "results/history/HistoryKit.h"
#include "shell/GameController.h"

namespace quorin {

namespace ui = engine::ui;
using HomeKit::HexColor;

EvaluationUI* EvaluationUI::instance = nullptr;

namespace {
// The result texts' keys: "EvaluationSatisfied" and "EvaluationSensor" followed by the answer's digit.
constexpr const char* kSatisfiedKeys[] = {"EvaluationSatisfied0", "EvaluationSatisfied1"};  // not shown: keys, through Tr
constexpr const char* kSensorKeys[] = {"EvaluationSensor0", "EvaluationSensor1", "EvaluationSensor2",  // not shown: keys
                                       "EvaluationSensor3", "EvaluationSensor4"};  // not shown: keys, through Tr

EvaluationManager* EM() { return EvaluationManager::Instance(); }

// Counts the characters of a UTF-8 text by skipping continuation bytes (10xxxxxx), so a two-byte
// "é" counts as one. Chip widths rest on this count, not on the byte length.
size_t CodePoints(const std::string& s) {
  size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

// The grade of a key's last character (1-based) as a position, or `fallback`.
int GradeOf(const std::string& key, int fallback) {
  // "star4" gives 3 and "load1" gives 0. A key ending in '0' would give -1, which
  // EvaluationChosenPos clamps to 0.
  if (!key.empty() && std::isdigit(static_cast<unsigned char>(key.back()))) return key.back() - '0' - 1;
  return fallback;
}

ui::Toggle* MakeToggle(engine::GameObject* parent, int pos, engine::Vector2 at) {
  auto* go = HomeKit::MakeRect(parent, std::to_string(pos), at, {44, 44});
  auto* bg = go->AddComponent<ui::Image>();
  auto* t = go->AddComponent<ui::Toggle>();
  t->graphic = bg;
  return t;
}

// Marks the answer of `key` chosen in `dim`; the list position of the (last) match, 0 when none.
int MarkAnswer(Dimension& dim, const std::string& key) {
  // Each answer's flag is rewritten, so the previous choice is cleared in the same pass. When no
  // key matches, the dimension ends up with no answer, yet the returned 0 looks the same as a
  // match on the first one.
  int pos = 0;
  for (size_t i = 0; i < dim.evaluations.size(); ++i) {
    dim.evaluations[i].selected = dim.evaluations[i].key == key ? 1 : 0;
    if (dim.evaluations[i].selected) pos = static_cast<int>(i);
  }
  return pos;
}

}  // namespace

// Positions count from 0 while the keys' digits count from 1: type 1 with p = 3 gives "star4",
// type 3 with p = 0 gives "load1". For type 2, position 0 is "good" and any other is "bad".
std::string EvaluationKey(int type, int p) {
  if (type == 3) return "load" + std::to_string(p + 1);
  if (type == 2) return p != 0 ? "bad" : "good";
  if (type == 1) return "star" + std::to_string(p + 1);
  return "";
}

// Takes the toggle position from the answer's key, not from its place in the list, so the answers
// may come in any order. If "star4" stands first in the list and is selected, c starts at 0,
// GradeOf makes it 3, and star 3 is lit. The list place is used when the key says nothing.
int EvaluationChosenPos(const Dimension& d, int count) {
  for (size_t i = 0; i < d.evaluations.size(); ++i) {
    const auto& e = d.evaluations[i];
    if (e.selected != 1) continue;
    int c = static_cast<int>(i);
    if (d.type == 2)
      c = e.key == "good" ? 0 : e.key == "bad" ? 1 : c;
    else
      c = GradeOf(e.key, c);
    // The clamp keeps the result a valid index into a row of `count` toggles, as callers index
    // with it directly: "load7" with a count of 5 gives 4 instead of 6.
    return std::clamp(c, 0, std::max(count - 1, 0));
  }
  return -1;
}

// "Great" has 5 characters, so 16 * 5 + 12 = 92 units.
float ChipWidth(const std::string& comment) { return 16.0f * static_cast<float>(CodePoints(comment)) + 12.0f; }

// --- toggles --------------------------------------------------------------------------------

void EvaluationToggles::Build(engine::GameObject* parent, int starCount, int sensorCount) {
  // The three groups lie on the same spot, so the owner must activate the one that fits the
  // question's type and hide the others.
  scoreGroup = HomeKit::MakeRect(parent, "score", {0, -20}, {300, 50});
  satisfiedGroup = HomeKit::MakeRect(parent, "satisfied", {0, -20}, {300, 50});
  sensorGroup = HomeKit::MakeRect(parent, "sensor", {0, -20}, {300, 50});
  satisfiedToggles = satisfiedGroup->AddComponent<ui::ToggleGroup>();
  sensorToggles = sensorGroup->AddComponent<ui::ToggleGroup>();
  // Stars get no ToggleGroup, because several may be on at once; the row's look comes from
  // FillStars. With five stars they sit at x = -100, -50, 0, 50 and 100.
  for (int i = 0; i < starCount; ++i) stars.push_back(MakeToggle(scoreGroup, i, {-100.0f + 50.0f * i, 0}));
  for (int i = 0; i < 2; ++i) {
    satisfied.push_back(MakeToggle(satisfiedGroup, i, {-50.0f + 100.0f * i, 0}));
    satisfied.back()->SetGroup(satisfiedToggles);
  }
  for (int i = 0; i < sensorCount; ++i) {
    sensors.push_back(MakeToggle(sensorGroup, i, {-100.0f + 50.0f * i, 0}));
    sensors.back()->SetGroup(sensorToggles);
  }
}

// Clears one kind of toggle before new content is set. For stars this also drops the listeners, so
// callers can add theirs straight away; for types 2 and 3 the listeners stay, and callers remove
// them before adding their own.
void EvaluationToggles::Reset(int type) {
  if (type == 2 || type == 3) {
    auto* group = type == 2 ? satisfiedToggles : sensorToggles;
    // A group that must keep one toggle on could not show an unanswered question. The page card
    // turns this off again at the first choice.
    group->allowSwitchOff = true;
    for (auto* t : type == 2 ? satisfied : sensors) t->SetIsOnWithoutNotify(false);
    return;
  }
  for (auto* s : stars) {
    s->onValueChanged.RemoveAllListeners();
    s->SetIsOnWithoutNotify(false);
    if (auto* img = s->gameObject()->GetComponent<ui::Image>()) img->SetSprite(starSprites[0]);
  }
}

void EvaluationToggles::FillStars(int p) {
  for (size_t i = 0; i < stars.size(); ++i)
    if (auto* img = stars[i]->gameObject()->GetComponent<ui::Image>())
      img->SetSprite(starSprites[static_cast<int>(i) > p ? 0 : 1]);
}

// --- page card ------------------------------------------------------------------------------

EvaluationDimensionItem* EvaluationDimensionItem::Build(engine::GameObject* parent) {
  auto* go = HomeKit::MakeRect(parent, "EvaluationDimensionItem", {0, 0}, {900, 110});
  auto* card = go->AddComponent<EvaluationDimensionItem>();
  card->questionText = HomeKit::MakeText(go, "questionText", {0, 30}, {800, 40});
  card->toggles.Build(go);
  card->satisfiedResult = HomeKit::MakeRect(go, "satisfiedResult", {0, -20}, {300, 50});
  card->satisfiedResultImg = HomeKit::MakeImage(card->satisfiedResult, "img", {-60, 0}, {40, 40});
  card->satisfiedResultText = HomeKit::MakeText(card->satisfiedResult, "Text", {40, 0}, {200, 40});
  card->sensorResult = HomeKit::MakeRect(go, "sensorResult", {0, -20}, {300, 50});
  card->sensorResultText = HomeKit::MakeText(card->sensorResult, "Text", {0, 0}, {300, 40});
  return card;
}

// Fills a card that may be new or reused from an earlier showing, so whatever an earlier call
// changed is set again. `showResult` has to be set before a toggle is switched on below, because
// the click handler reads it to tell a read-only card from an editable one.
void EvaluationDimensionItem::SetContent(int i, const Dimension& dimension, bool result) {
  index = i;
  item = dimension;
  showResult = result;
  questionText->SetText(item.question);
  auto& t = toggles;
  t.scoreGroup->SetActive(item.type == 1);
  t.satisfiedGroup->SetActive(item.type == 2 && !result);
  t.sensorGroup->SetActive(item.type == 3 && !result);
  satisfiedResult->SetActive(item.type == 2 && result);
  sensorResult->SetActive(item.type == 3 && result);
  t.Reset(item.type);
  auto alive = gameObject()->Handle();
  if (item.type == 1) {
    for (size_t p = 0; p < t.stars.size(); ++p) {
      ui::Toggle* star = t.stars[p];
      // A reused card may come from the result state, which hides the stars past the chosen one
      // and locks the rest.
      star->SetInteractable(true);
      star->gameObject()->SetActive(true);
      star->onValueChanged.AddListener([this, alive, star, p](bool on) {
        if (alive.expired()) return;
        if (!on) {
          // An earlier star stays on when a later one is tapped, so tapping it again reports off.
          // Switching it back on lets the tap count as a choice of that star: after star 4, a tap
          // on star 2 lowers the score.
          star->SetIsOn(true);  // a star is not cleared by a tap
          return;
        }
        toggles.FillStars(static_cast<int>(p));
        ClickPositonInDimension(1, static_cast<int>(p));
      });
    }
    const int c = EvaluationChosenPos(item, static_cast<int>(t.stars.size()));
    if (c < 0) return;
    // The listeners are already attached here, so restoring a stored answer takes the same path as
    // a tap. On a read-only card ClickPositonInDimension returns at once.
    t.stars[static_cast<size_t>(c)]->SetIsOn(true);
    t.FillStars(c);
    if (result)
      for (size_t p = 0; p < t.stars.size(); ++p) {
        // A result shows just the stars that were given: c = 2 leaves stars 0, 1 and 2 visible.
        t.stars[p]->gameObject()->SetActive(static_cast<int>(p) <= c);
        t.stars[p]->SetInteractable(false);
      }
    return;
  }
  if (item.type == 2 || item.type == 3) {
    auto& list = item.type == 2 ? t.satisfied : t.sensors;
    for (size_t p = 0; p < list.size(); ++p) {
      list[p]->SetInteractable(true);
      // Reset leaves these listeners in place, so without this a reused card would handle one tap
      // once for each time it was filled.
      list[p]->onValueChanged.RemoveAllListeners();
      const int type = item.type;
      list[p]->onValueChanged.AddListener([this, alive, type, p](bool on) {
        if (!alive.expired() && on) ClickPositonInDimension(type, static_cast<int>(p));
      });
    }
    const int c = EvaluationChosenPos(item, item.type == 2 ? 2 : static_cast<int>(list.size()));
    if (c < 0) return;
    if (!result) {
      list[static_cast<size_t>(c)]->SetIsOn(true);
    } else if (item.type == 2) {
      // The count of 2 passed to EvaluationChosenPos keeps c at 0 or 1, within the two sprites.
      satisfiedResultImg->SetSprite(satisfiedSprites[c]);
      satisfiedResultText->SetText(Tr(kSatisfiedKeys[std::min(c, 1)]));
    } else {
      // The guard covers a row built with more than five toggles, as there are five texts.
      sensorResultText->SetText(c < 5 ? Tr(kSensorKeys[c]) : std::string());
    }
  }
}

// Marks the answer in the card's own copy and in the working evaluation, which is the one that
// gets submitted. The message carries the place in the answer list, not the toggle's position:
// with answers listed from "star5" down to "star1", tapping position 3 gives "star4" and pos 1.
void EvaluationDimensionItem::ClickPositonInDimension(int type, int p) {
  if (showResult) return;
  const std::string key = EvaluationKey(type, p);
  // From the first choice on, the group keeps one toggle on, so an answer can be changed but not
  // withdrawn.
  if (type == 2) toggles.satisfiedToggles->allowSwitchOff = false;
  if (type == 3) toggles.sensorToggles->allowSwitchOff = false;
  auto* em = EM();
  int pos = MarkAnswer(item, key);
  if (em && index < static_cast<int>(em->dimensions.size())) MarkAnswer(em->dimensions[static_cast<size_t>(index)], key);
  EvaluationSelectPos m;
  m.sender = this;
  m.index = index;
  m.pos = pos;
  HomeKit::Publish(m);
}

// --- chips ----------------------------------------------------------------------------------

EvaluationRemarkItem* EvaluationRemarkItem::Build(engine::GameObject* parent) {
  auto* go = HomeKit::MakeRect(parent, "EvaluationRemarkItem", {0, 0}, {100, 36});
  auto* chip = go->AddComponent<EvaluationRemarkItem>();
  chip->marker = HomeKit::MakeImage(go, "marker", {0, 0}, {100, 36});
  chip->text = HomeKit::MakeText(go, "Text", {0, 0}, {100, 36});
  chip->button = go->AddComponent<ui::Button>();
  chip->textColors[0] = HexColor("#C1C4C9");
  chip->textColors[1] = HexColor("#FFFFFF");
  chip->markerColors[0] = HexColor("#C0FF35");
  chip->markerColors[1] = HexColor("#516089");
  // The tick is stored in the manager before the message goes out, because the page reacts by
  // running the submit test on the manager's data. The chip's own `comment` is a copy used for
  // drawing.
  chip->button->onClick.AddListener([chip] {
    if (chip->showResult) return;
    chip->comment.selected = chip->comment.selected == 1 ? 0 : 1;
    if (auto* em = EM()) em->SetCommentSelected(chip->dimensionIndex, chip->comment.cid, chip->comment.selected);
    SelectComment m;
    m.sender = chip;
    m.commentId = chip->comment.cid;
    HomeKit::Publish(m);
    chip->Refresh();
  });
  return chip;
}

// `preferredWidth` must be set here before RemarkShow places the chip, as both the wrapping and
// the centring use it.
void EvaluationRemarkItem::SetContent(const Comment& c, int dimension, bool result) {
  comment = c;
  dimensionIndex = dimension;
  showResult = result;
  preferredWidth = ChipWidth(c.comment);
  ui::RectTransform::Of(gameObject())->SetWidth(preferredWidth);
  text->SetText(c.comment);
  Refresh();
}

void EvaluationRemarkItem::Refresh() {
  const bool on = comment.selected == 1;
  text->color = textColors[on ? 1 : 0];
  marker->gameObject()->SetActive(on);
  // Ticked chips use one marker colour while editing and another in the read-only result.
  marker->color = markerColors[showResult ? 1 : 0];
}

// --- alert ----------------------------------------------------------------------------------

EvaluationAlert* EvaluationAlert::Build(engine::GameObject* parent) {
  auto* go = HomeKit::MakeRect(parent, "EvaluationAlert", {0, 0}, {360, 120});
  auto* a = go->AddComponent<EvaluationAlert>();
  a->image = HomeKit::MakeImage(go, "image", {0, 20}, {50, 50});
  a->text = HomeKit::MakeText(go, "Text", {0, -30}, {340, 40});
  go->SetActive(false);
  return a;
}

// Shows the outcome for one second of real time and finishes after that wait, so an awaiting
// caller goes on once the message has had its time. The returned true says nothing about the
// submit.
engine::Task<bool> EvaluationAlert::ShowMessage(bool isSuccess) {
  text->SetText((isSuccess ? Tr("EvaluationSubmitSuccess") : Tr("EvaluationSubmitError3")));
  image->SetSprite(sprites[isSuccess ? 1 : 0]);
  gameObject()->SetActive(true);
  // Each call takes a new number. If a second message appears during the wait, the first wait
  // finds a different number and leaves the newer message up.
  const int mine = ++showing_;
  auto alive = gameObject()->Handle();
  co_await engine::WaitSecondsRealtime(1.0);
  // The handle is tested first, since `showing_` belongs to the component and must not be read
  // once the object is gone.
  if (!alive.expired() && showing_ == mine) gameObject()->SetActive(false);
  co_return true;
}

void EvaluationAlert::Hide() {
  ++showing_;  // a pending wait no longer hides
  gameObject()->SetActive(false);
}

// --- page -----------------------------------------------------------------------------------

EvaluationUI* EvaluationUI::Build(engine::GameObject* parent) {
  auto go = engine::GameObject::Create("EvaluationUI", parent);
  // Deactivated before the component is added, so that Awake waits for the first activation. Until
  // then the widget pointers are null and Show must not be called.
  go->SetActive(false);
  auto* page = go->AddComponent<EvaluationUI>();
  if (!instance) instance = page;  // built (Awake) when first shown
  return page;
}

// Keeps a single page: one that finds another already registered destroys itself before building
// anything. Build may have registered this same page earlier, which passes the test.
void EvaluationUI::Awake() {
  if (instance && instance != this) {
    engine::GameObject::Destroy(gameObject());
    return;
  }
  instance = this;
  if (built_) return;
  built_ = true;
  engine::GameObject* go = gameObject();
  HomeKit::MakeImage(go, "bg", {0, 0}, {1624, 750}, HexColor("#10131A"));
  backBtn = DialogKit::MakeBackButton(go, "backBtn").first;
  titleGroup = HomeKit::MakeRect(go, "titleGroup", {0, 330}, {600, 50});
  HomeKit::MakeText(titleGroup, "Text", {0, 0}, {600, 50}, Tr("EvaluationTitle"));
  successGroup = HomeKit::MakeRect(go, "successGroup", {0, 330}, {600, 50});
  HomeKit::MakeText(successGroup, "Text", {0, 0}, {600, 50}, Tr("EvaluationSubmitSuccess"));
  dimensionList = HomeKit::MakeRect(go, "dimensionList", {-300, 60}, {900, 460});
  reasonArea = HomeKit::MakeRect(go, "reasonArea", {-300, -200}, {1000, 0});
  separator = HomeKit::MakeRect(go, "separator", {500, 120}, {2, 300});
  remarkTitle = HomeKit::MakeText(go, "remarkTitle", {560, 240}, {400, 40});
  inputArea = HomeKit::MakeRect(go, "inputArea", {560, 120}, {400, 96});
  auto* input = HomeKit::MakeRect(inputArea, "remarkInput", {0, 0}, {400, 96});
  input->AddComponent<ui::Image>();
  remarkInput = input->AddComponent<ui::InputField>();
  remarkInput->textComponent = HomeKit::MakeText(input, "Text", {0, 0}, {380, 90});
  resultRemark = HomeKit::MakeRect(go, "resultRemark", {560, 120}, {400, 96});
  resultRemarkText = HomeKit::MakeText(resultRemark, "Text", {0, 0}, {400, 96});
  submitBtn = HomeKit::MakeButton(go, "submitBtn", {560, -300}, {260, 64});
  submitImg = submitBtn->gameObject()->GetComponent<ui::Image>();
  submitText = HomeKit::MakeText(submitBtn->gameObject(), "Text", {0, 0}, {260, 64});
  submitBg[0] = HexColor("#3A3F4B");
  submitBg[1] = HexColor("#C0FF35");
  submitFg[0] = HexColor("#C1C4C9");
  submitFg[1] = HexColor("#FFFFFF");
  alert = EvaluationAlert::Build(go);
  backBtn->onClick.AddListener([this] { Dismiss(); });
  submitBtn->onClick.AddListener([this] { OnSubmit(); });
  remarkInput->onValueChanged.AddListener([this](const std::string&) { RefreshSubmitButton(); });
  Subscribe();
}

void EvaluationUI::Start() {}

// On a chosen answer the order matters: the reason dictionary is updated first, the chips are
// drawn from it, and the submit test runs last on the new state. Without a hub the page still
// opens, but choices no longer refresh chips or button.
void EvaluationUI::Subscribe() {
  auto* hub = HomeKit::Hub();
  if (!hub) return;
  selectToken_ = hub->Subscribe<EvaluationSelectPos>([this](const EvaluationSelectPos& m) {
    if (auto* em = EM()) em->UpdateCommentDic(m.index, m.pos);
    RemarkShow(showEvaluationResult);
    RefreshSubmitButton();
  });
  commentToken_ = hub->Subscribe<SelectComment>([this](const SelectComment&) { RefreshSubmitButton(); });
}

// The hub's handlers hold a plain `this`, so they must be removed before the page goes away.
// `instance` is cleared only by its owner, so a duplicate destroyed in Awake does not unregister
// the real page.
void EvaluationUI::OnDestroy() {
  if (auto* hub = HomeKit::Hub()) {
    hub->Unsubscribe(selectToken_);
    hub->Unsubscribe(commentToken_);
  }
  if (instance == this) instance = nullptr;
}

// PageShow has to come first: it sets `showEvaluationResult`, which the message handler reads if
// restoring an answer triggers it, and `contentSpacing`, which places the cards.
void EvaluationUI::Show(int from, bool result) {
  if (auto* em = EM()) em->from = from;
  PageShow(result);
  DimensionShow(result);
  RemarkShow(result);
}

// Same as Show with a result, but leaves the manager's `from` as it was.
void EvaluationUI::EvaluationResultShow() {
  PageShow(true);
  DimensionShow(true);
  RemarkShow(true);
}

// `success` is true after a completed submit and also when a stored result was being viewed;
// leaving an unsent form reports false.
void EvaluationUI::Dismiss() {
  gameObject()->SetActive(false);
  SubmitEvaluationResult m;
  m.sender = this;
  m.success = showEvaluationResult;
  HomeKit::Publish(m);
}

void EvaluationUI::PageShow(bool result) {
  showEvaluationResult = result;
  titleGroup->SetActive(!result);
  successGroup->SetActive(result);
  contentSpacing = result ? 0 : 10;
  separator->SetActive(!result);
  inputArea->SetActive(!result);
  resultRemark->SetActive(result);
  // The button starts in its off look; in the result state it stays so, as RefreshSubmitButton
  // does nothing there.
  submitReady = false;
  submitImg->SetSprite(submitSprites[0]);
  submitImg->color = submitBg[0];
  submitText->color = submitFg[0];
  submitText->SetText((result ? Tr("EvaluationSubmitButton2") : Tr("EvaluationSubmitButton1")));
  remarkTitle->SetText((result ? Tr("EvaluationRemarkTitle2") : Tr("EvaluationRemarkTitle1")));
  remarkInput->SetText("");
  auto* em = EM();
  const std::string stored = em ? em->remark : "";
  resultRemarkText->SetText(result ? stored : "");
  if (!result) {
    inputHeight = 96;
  } else {
    const bool blank = stored.find_first_not_of(" \t\r\n") == std::string::npos;
    // The remark's height plus 25, at most 96: a text 40 high gives 65, one 80 high gives 96
    // instead of 105. A blank remark takes 15.
    inputHeight = std::min(96.0f, blank ? 15.0f : resultRemarkText->PreferredHeight(400) + 25.0f);
  }
}

void EvaluationUI::DimensionShow(bool result) {
  auto* em = EM();
  // Works on a copy, because filling a card can run listeners that change the manager's dimensions
  // during the loop.
  const auto dims = em ? em->dimensions : std::vector<Dimension>{};
  std::vector<EvaluationDimensionItem*> cards = Cards();
  for (size_t i = 0; i < dims.size(); ++i) {
    EvaluationDimensionItem* card = i < cards.size() ? cards[i] : EvaluationDimensionItem::Build(dimensionList);
    // Cards are 110 high, so with a spacing of 10 they stand at y = 180, 60 and -60; in the result
    // state, without spacing, at 180, 70 and -40.
    ui::RectTransform::Of(card->gameObject())->SetAnchoredPosition({0, 180.0f - (110.0f + contentSpacing) * static_cast<float>(i)});
    card->SetContent(static_cast<int>(i), dims[i], result);
  }
  // `cards` was read before the loop above, so this removes old cards beyond the new number of
  // questions and never one just built.
  for (size_t i = dims.size(); i < cards.size(); ++i) engine::GameObject::DestroyImmediate(cards[i]->gameObject());
}

// Rebuilds all chips from the reason dictionary. Walking the dimensions by index keeps the reasons
// in question order, and a dimension with no entry is passed over. In the result state unticked
// reasons are left out.
void EvaluationUI::RemarkShow(bool result) {
  auto* em = EM();
  for (auto* chip : Chips()) engine::GameObject::DestroyImmediate(chip->gameObject());
  if (!em || em->commentDic.empty()) {
    reasonArea->SetActive(false);
    reasonHeight = 0;
    return;
  }
  reasonArea->SetActive(true);
  // Left to right, wrapping at the area's width.
  float x = 0, y = 0, firstY = 0, lastY = 0;
  int made = 0;
  for (int i = 0; i < static_cast<int>(em->dimensions.size()); ++i) {
    auto it = em->commentDic.find(i);
    if (it == em->commentDic.end()) continue;
    for (const auto& c : it->second) {
      if (result && c.selected == 0) continue;
      auto* chip = EvaluationRemarkItem::Build(reasonArea);
      chip->SetContent(c, i, result);
      // With chips 92 wide and a gap of 10, the tenth would start at 918 and end at 1010, so it
      // opens the next row. The test for x > 0 lets a chip wider than the area stay on its row
      // instead of leaving an empty one above.
      if (x > 0 && x + chip->preferredWidth > 1000) {
        x = 0;
        y -= 46;
      }
      // x runs from the area's left edge at -500, while chips are placed by their centre: the
      // first chip of 92 sits at -500 + 0 + 46 = -454.
      ui::RectTransform::Of(chip->gameObject())->SetAnchoredPosition({-500 + x + chip->preferredWidth / 2, y});
      x += chip->preferredWidth + 10;
      if (made++ == 0) firstY = y;
      lastY = y;
    }
  }
  // The distance between first and last row plus 26: three rows at 0, -46 and -92 give 118.
  reasonHeight = made > 0 ? std::fabs(lastY - firstY) + 26 : 0;
}

void EvaluationUI::RefreshSubmitButton() {
  if (showEvaluationResult) return;
  auto* em = EM();
  submitReady = em && em->CheckSubmitState(remarkInput->text()) == 0;
  const int k = submitReady ? 1 : 0;
  submitImg->SetSprite(submitSprites[k]);
  submitImg->color = submitBg[k];
  submitText->color = submitFg[k];
}

// Tests again on each press. The button can be pressed in its off look too, and the toast then
// says whether an answer or a reason is missing.
void EvaluationUI::OnSubmit() {
  if (showEvaluationResult) return;
  auto* em = EM();
  if (!em) return;
  const int state = em->CheckSubmitState(remarkInput->text());
  if (state == 1) return HistoryKit::Toast(Tr("EvaluationSubmitError1"));
  if (state == 2) return HistoryKit::Toast(Tr("EvaluationSubmitError2"));
  engine::StartRoutine(Submit(), gameObject()->Handle());
}

// Without a reachable network the request is skipped and the failure alert is shown; an unset
// `networkReachable` counts as reachable. After a failure the page stays open with its answers, so
// the user can try again.
engine::Task<void> EvaluationUI::Submit() {
  auto* em = EM();
  bool ok = false;
  if (em && (!networkReachable || networkReachable())) {
    HistoryKit::Toast(Tr("EvaluationSubmitButton3"));
    co_await engine::WaitSecondsRealtime(0.5);
    // Also kept in the manager, where PageShow reads it when the result is displayed.
    em->remark = remarkInput->text();
    ok = co_await em->SubmitEvaluationInfo(em->remark);
    if (auto* gc = GameController::manager; gc && gc->fullScreenWarningAlert) gc->fullScreenWarningAlert->Hide();
  }
  if (ok) {
    // Set before the alert's one-second wait: OnSubmit then ignores further presses, and Dismiss
    // reports success.
    showEvaluationResult = true;
    co_await alert->ShowMessage(true);
    ++submits;
    Dismiss();
    co_return;
  }
  co_await alert->ShowMessage(false);
  ++submits;
}

// Returns the cards in child order, which DimensionShow matches to the dimensions by index. Before
// Awake the list object is null and the result is empty.
std::vector<EvaluationDimensionItem*> EvaluationUI::Cards() const {
  std::vector<EvaluationDimensionItem*> out;
  for (int i = 0; dimensionList && i < dimensionList->ChildCount(); ++i)
    if (auto* c = dimensionList->Child(i)->GetComponent<EvaluationDimensionItem>()) out.push_back(c);
  return out;
}

std::vector<EvaluationRemarkItem*> EvaluationUI::Chips() const {
  std::vector<EvaluationRemarkItem*> out;
  for (int i = 0; reasonArea && i < reasonArea->ChildCount(); ++i)
    if (auto* c = reasonArea->Child(i)->GetComponent<EvaluationRemarkItem>()) out.push_back(c);
  return out;
}

// --- invitation card ------------------------------------------------------------------------

EvaluationInvite* EvaluationInvite::Build(engine::GameObject* card) {
  // Calling this again on the same card returns the existing component instead of adding a second
  // set of widgets.
  if (auto* have = card->GetComponent<EvaluationInvite>()) return have;
  auto* inv = card->AddComponent<EvaluationInvite>();
  inv->normalContainer = HomeKit::MakeRect(card, "normal", {0, 0}, {292, 87});
  inv->sensorContainer = HomeKit::MakeRect(card, "sensor", {0, 0}, {292, 107});
  inv->questionText = HomeKit::MakeText(card, "questionText", {0, 30}, {252, 30});
  inv->toggles.Build(inv->normalContainer);
  // The graded scale lives in its own container.
  inv->toggles.sensorGroup->SetParent(inv->sensorContainer);
  inv->closeBtn = HomeKit::MakeButton(card, "closeBtn", {130, 40}, {30, 30}, "x");
  inv->closeBtn->onClick.AddListener([inv] { inv->gameObject()->SetActive(false); });
  return inv;
}

void EvaluationInvite::SetContent(int i, const Dimension& dimension, bool resize) {
  index = i;
  item = dimension;
  width = resize ? 252.0f : 292.0f;
  for (auto [go, h] : {std::pair{gameObject(), 107.0f}, {normalContainer, 87.0f}, {sensorContainer, 107.0f}}) {
    auto* rt = ui::RectTransform::Of(go);
    rt->SetWidth(width);
    rt->SetHeight(h);
  }
  // The question gets 40 units less than the card's width: 252 of 292, or 212 of 252 when resized.
  // `item.question` keeps the full text.
  questionText->SetText(Util::GetLimitNumString(questionText, item.question, resize ? 212 : 252));
  sensorContainer->SetActive(item.type == 3);
  normalContainer->SetActive(item.type != 3);
  toggles.scoreGroup->SetActive(item.type == 1);
  toggles.satisfiedGroup->SetActive(item.type == 2);
  toggles.sensorGroup->SetActive(item.type == 3);
  // Clears the star listeners from an earlier call, so those added below do not pile up.
  toggles.Reset(item.type);
  auto alive = gameObject()->Handle();
  // The delayed call is linked to the card and also checks its handle, so nothing runs on a card
  // destroyed in the meantime.
  auto act = [this, alive](int type, int p) {
    // The choice shows for a moment before the page opens.
    engine::ui::Tween::DelayedCall(0.3, [this, alive, type, p] {
      if (!alive.expired()) ClickPositonInDimension(type, p);
    })->SetLink(gameObject());
  };
  if (item.type == 1) {
    for (size_t p = 0; p < toggles.stars.size(); ++p)
      toggles.stars[p]->onValueChanged.AddListener([this, act, p](bool on) {
        if (!on) return;
        toggles.FillStars(static_cast<int>(p));
        act(1, static_cast<int>(p));
      });
  } else if (item.type == 2 || item.type == 3) {
    auto& list = item.type == 2 ? toggles.satisfied : toggles.sensors;
    const int type = item.type;
    for (size_t p = 0; p < list.size(); ++p) {
      list[p]->onValueChanged.RemoveAllListeners();
      list[p]->onValueChanged.AddListener([act, type, p](bool on) {
        if (on) act(type, static_cast<int>(p));
      });
    }
  }
}

// Calls UpdateCommentDic directly instead of publishing, since a page that was never shown has not
// subscribed yet. This comes before Show, which draws the chips from that dictionary and lights
// the answer marked here on the page's own card.
void EvaluationInvite::ClickPositonInDimension(int type, int p) {
  auto* em = EM();
  if (!em) return;
  const std::string key = EvaluationKey(type, p);
  int pos = MarkAnswer(item, key);
  if (index < static_cast<int>(em->dimensions.size())) pos = MarkAnswer(em->dimensions[static_cast<size_t>(index)], key);
  gameObject()->SetActive(false);
  em->UpdateCommentDic(index, pos);
  if (auto* page = EvaluationUI::instance) {
    // The first activation runs Awake, which creates the widgets that Show uses.
    page->gameObject()->SetActive(true);
    page->Show(2, false);
  }
}

// --- stored-ride button ---------------------------------------------------------------------

EvaluationBtn* EvaluationBtn::Build(engine::GameObject* parent) {
  auto* go = HomeKit::MakeRect(parent, "EvaluationBtn", {0, 0}, {200, 56});
  auto* b = go->AddComponent<EvaluationBtn>();
  go->AddComponent<ui::Image>();
  b->button = go->AddComponent<ui::Button>();
  b->text = HomeKit::MakeText(go, "Text", {0, 0}, {200, 56});
  b->button->onClick.AddListener([b] {
    if (auto* page = EvaluationUI::instance) {
      page->gameObject()->SetActive(true);
      // Opens the read-only result once the record has been evaluated, and the editable form
      // before that.
      page->Show(3, b->evaluationSuccess);
    }
  });
  go->SetActive(false);
  return b;
}

// Follows each closing of the page, so after a successful submit the next press opens the result.
void EvaluationBtn::Start() {
  if (auto* hub = HomeKit::Hub())
    token_ = hub->Subscribe<SubmitEvaluationResult>([this](const SubmitEvaluationResult& m) {
      evaluationSuccess = m.success;
      text->SetText((m.success ? Tr("EvaluationState2") : Tr("EvaluationState1")));
    });
}

void EvaluationBtn::OnDestroy() {
  if (auto* hub = HomeKit::Hub()) hub->Unsubscribe(token_);
}

// The button stays hidden unless the flag is present and equal to 1 and both requests then
// succeed.
void EvaluationBtn::Show(const std::string& key, std::optional<int> isShowFlag) {
  ShowEvaluation = false;
  evaluationSuccess = false;
  gameObject()->SetActive(false);
  text->SetText(Tr("EvaluationState1"));
  // The button is hidden while it asks, so the asking runs beside it (it checks the button
  // is still there after each answer).
  if (isShowFlag && *isShowFlag == 1) engine::StartDetached(EvaluationShow(0, key));
}

// Replaces the shared working evaluation with the one for this record, so unsent answers held
// there are lost. The fields are set after ClearData so that it cannot wipe them. `key` is taken
// by value because the routine outlives the caller's string.
engine::Task<void> EvaluationBtn::EvaluationShow(int sportType, std::string key) {
  auto* em = EM();
  if (!em) co_return;
  em->ClearData();
  em->key = key;
  em->type = sportType;
  em->cid = 0;
  em->pid = 0;
  em->st.clear();
  auto alive = gameObject()->Handle();
  auto pattern = co_await em->RequestEvaluationPattern(sportType, 0, key);
  // After each wait the handle is tested before a member is touched, as the button may have been
  // destroyed. A failed request ends here with the button still hidden.
  if (!pattern || alive.expired()) co_return;
  auto result = co_await em->RequestEvaluationResult(key);
  if (!result || alive.expired()) co_return;
  ShowEvaluation = true;
  evaluationSuccess = result->is_done == 1;
  text->SetText((evaluationSuccess ? Tr("EvaluationState2") : Tr("EvaluationState1")));
  gameObject()->SetActive(true);
}

}  // namespace quorin
