/*
 * Takes one survey answer from the first prompt to its sending, working on the shared record
 * CSRCode::curResearchInfo, which the button handlers mark and SaveAndSendUserSubmitInfo completes
 * and sends. SwitchUI swaps the views, and Show must come first because it clears the earlier
 * answer and starts the countdown. countdownRun_ ties the timed routines together: leaving the
 * prompt or hiding the dialog raises it, and a routine holding an older number ends without
 * acting. Option rows report their ticks through a callback into chosen, which together with the
 * typed text decides whether submit works.
 */
#include "social/CSRUI.h"

#include <cmath>

#include "devices/bridge/BLEBridge.h"
#include "engine/Log.h"
#include "engine/text/Texts.h"
#include "engine/ui/RectTransform.h"
#include "home/HomeKit.h"
#include "net/session/NetworkController.h"
#include "results/history/HistoryKit.h"
#include "social/CSRCode.h"

namespace quorin {

namespace ui = engine::ui;
using HomeKit::HexColor;

CSRUI* CSRUI::instance = nullptr;

namespace {
// Text of whitespace alone gives "", so callers can test for real content with empty(). Both ends
// found are inclusive: " ab " gives a = 1 and b = 2, so 2 characters are taken.
std::string Trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r\n\v\f");
  if (a == std::string::npos) return "";
  size_t b = s.find_last_not_of(" \t\r\n\v\f");
  return s.substr(a, b - a + 1);
}
}  // namespace

// --- option rows ----------------------------------------------------------------------------

CSRSurveyItem* CSRSurveyItem::Build(engine::GameObject* parent) {
  auto* go = HomeKit::MakeRect(parent, "CSRSurveyItem", {0, 0}, {600, 50});
  auto* row = go->AddComponent<CSRSurveyItem>();
  row->leftBtn = HomeKit::MakeButton(go, "left", {-150, 0}, {280, 44});
  row->leftText = HomeKit::MakeText(row->leftBtn->gameObject(), "Text", {0, 0}, {280, 44});
  row->rightBtn = HomeKit::MakeButton(go, "right", {150, 0}, {280, 44});
  row->rightText = HomeKit::MakeText(row->rightBtn->gameObject(), "Text", {0, 0}, {280, 44});
  // The flag and the look change before changed runs, so the listener reads the new state from the
  // row.
  row->leftBtn->onClick.AddListener([row] {
    row->leftOn = !row->leftOn;
    row->ApplyLook();
    if (row->changed) row->changed(row);
  });
  row->rightBtn->onClick.AddListener([row] {
    row->rightOn = !row->rightOn;
    row->ApplyLook();
    if (row->changed) row->changed(row);
  });
  row->ApplyLook();
  return row;
}

// A null right hides the second button, as in the last row of an odd list. Ticks are not touched
// here; OnDisable resets them.
void CSRSurveyItem::SetContent(const std::string& left, const std::string* right) {
  leftText->SetText(left);
  rightBtn->gameObject()->SetActive(right != nullptr);
  rightText->SetText(right ? *right : "");
}

void CSRSurveyItem::ApplyLook() {
  auto look = [](ui::Button* b, ui::Text* t, bool on) {
    t->color = HexColor(on ? "#FFFFFF" : "#C1C4C9");
    b->gameObject()->GetComponent<ui::Image>()->color = engine::Color{1, 1, 1, on ? 0.3f : 0.06f};
  };
  look(leftBtn, leftText, leftOn);
  look(rightBtn, rightText, rightOn);
}

// Lets a reused row start unticked. changed is not called, so CSRUI::chosen keeps its texts until
// the next Show clears them.
void CSRSurveyItem::OnDisable() {
  leftOn = rightOn = false;
  ApplyLook();
}

// --- dialog ---------------------------------------------------------------------------------

CSRUI* CSRUI::Create(engine::GameObject* parent) {
  auto go = engine::GameObject::Create("CSRUI", parent);
  auto* ui = go->AddComponent<CSRUI>();
  ui->Build();
  go->SetActive(false);
  instance = ui;
  return ui;
}

void CSRUI::Build() {
  engine::GameObject* go = gameObject();
  HomeKit::MakeImage(go, "mask", {0, 0}, {1624, 750}, engine::Color{0, 0, 0, 0.6f});
  promptView = HomeKit::MakeRect(go, "promptView", {0, 0}, {700, 400});
  topTitle = HomeKit::MakeText(promptView, "topTitle", {0, 150}, {600, 40});
  buttonPanel = HomeKit::MakeRect(promptView, "buttonPanel", {0, 0}, {600, 200});
  satisfiedBtns[0] = HomeKit::MakeButton(buttonPanel, "satisfied", {-150, 20}, {160, 120});
  satisfiedBtns[1] = HomeKit::MakeButton(buttonPanel, "satisfiedText", {-150, -70}, {160, 40}, Tr("CSRSatisfied"));
  unsatisfiedBtns[0] = HomeKit::MakeButton(buttonPanel, "unsatisfied", {150, 20}, {160, 120});
  unsatisfiedBtns[1] = HomeKit::MakeButton(buttonPanel, "unsatisfiedText", {150, -70}, {160, 40}, Tr("CSRUnsatisfied"));
  topRight = HomeKit::MakeRect(promptView, "topRight", {300, 170}, {100, 50});
  countdownText = HomeKit::MakeText(topRight, "countdown", {-30, 0}, {60, 40});
  closeBtn = HomeKit::MakeButton(topRight, "closeBtn", {30, 0}, {40, 40}, "x");
  successImg = HomeKit::MakeImage(promptView, "success", {0, 0}, {200, 200});
  unsatisfiedView = HomeKit::MakeRect(go, "unsatisfiedView", {0, 0}, {800, 600});
  bottomTitle = HomeKit::MakeText(unsatisfiedView, "bottomTitle", {0, 260}, {600, 40});
  closeBtn2 = HomeKit::MakeButton(unsatisfiedView, "closeBtn", {370, 260}, {40, 40}, "x");
  optionList = HomeKit::MakeRect(unsatisfiedView, "optionList", {0, 80}, {700, 300});
  auto* field = HomeKit::MakeRect(unsatisfiedView, "input", {0, -130}, {600, 80});
  field->AddComponent<ui::Image>();
  input = field->AddComponent<ui::InputField>();
  input->textComponent = HomeKit::MakeText(field, "Text", {0, 0}, {580, 70});
  submitBtn = HomeKit::MakeButton(unsatisfiedView, "submitBtn", {0, -250}, {240, 60});
  submitText = HomeKit::MakeText(submitBtn->gameObject(), "Text", {0, 0}, {240, 60}, Tr("CSRSubmit"));

  // Picture and caption are two buttons for the same answer. The mark is set before sending
  // because the send copies the record.
  for (auto* b : satisfiedBtns)
    b->onClick.AddListener([this] {
      CSRCode::Get().curResearchInfo.pleaseType = 1;
      SaveAndSendUserSubmitInfo();
      SwitchUI(1);
    });
  // Nothing is sent yet: the mark 2 goes out with submit, unless a close button changes it to 3
  // first.
  for (auto* b : unsatisfiedBtns)
    b->onClick.AddListener([this] {
      CSRCode::Get().curResearchInfo.pleaseType = 2;
      SwitchUI(2);
    });
  submitBtn->onClick.AddListener([this] {
    // RefreshSubmit changes only the button's look, so a click on an empty answer has to be
    // dropped here.
    if (!submitUsable) return;
    SaveAndSendUserSubmitInfo();
    SwitchUI(1);
  });
  // Closing is sent as an answer too, marked 3, with the options ticked and the text typed so far.
  for (auto* b : {closeBtn, closeBtn2})
    b->onClick.AddListener([this] {
      CSRCode::Get().curResearchInfo.pleaseType = 3;
      SaveAndSendUserSubmitInfo();
      Hide();
    });
  input->onValueChanged.AddListener([this](const std::string& t) {
    textTyped = !Trim(t).empty();
    RefreshSubmit();
  });
}

void CSRUI::OnDestroy() {
  // A newer dialog may already have taken over instance, and then it must stay.
  if (instance == this) instance = nullptr;
}

void CSRUI::Show() {
  CSRCode& c = CSRCode::Get();
  // An injected isRowing wins; without one, a missing bridge counts as not rowing.
  const bool rowing = isRowing ? isRowing() : (BLEBridge::manager && BLEBridge::manager->connectMode() == ConnectMode::Rower);
  if (!c.showCSR() || rowing) return;
  topTitle->SetText(Tr("satisified?"));
  bottomTitle->SetText(Tr("satisified?"));
  chosen.clear();
  optionChosen = textTyped = false;
  input->SetText("");
  gameObject()->SetActive(true);
  // Runs before the mark becomes 4: SwitchUI picks sprites only for marks 0, 1 and 2, so
  // afterwards a fresh record's 0 could no longer reset the lit ones.
  SwitchUI(0);
  engine::StartRoutine(Countdown(++countdownRun_), gameObject()->Handle());
  // The record is saved as soon as the dialog is up; an answer, a close or the timeout later
  // replaces the 4.
  c.curResearchInfo.pleaseType = 4;
  c.curResearchInfo.finish = true;
  c.SaveCSRFile();
}

void CSRUI::Hide() {
  // Ends a running countdown or delayed close, so neither can act on a later showing.
  ++countdownRun_;
  gameObject()->SetActive(false);
}

engine::Task<void> CSRUI::Countdown(int run) {
  // Ten waits of one second, shown as 10s down to 1s. The run number is checked again after each
  // wait because a click can come while the routine is suspended.
  for (int s = 10; s >= 1; --s) {
    if (run != countdownRun_) co_return;
    countdownText->SetText(std::to_string(s) + "s");
    co_await engine::WaitSecondsRealtime(1);
  }
  if (run != countdownRun_) co_return;
  // Running out of time is recorded like a press of a close button.
  CSRCode::Get().curResearchInfo.pleaseType = 3;
  SaveAndSendUserSubmitInfo();
  Hide();
}

engine::Task<void> CSRUI::CloseAfterSuccess(int run) {
  // Two seconds in all. If the dialog was hidden and shown again meanwhile, the number differs and
  // the new showing stays open.
  co_await engine::WaitSecondsRealtime(1);
  co_await engine::WaitSecondsRealtime(1);
  if (run == countdownRun_) Hide();
}

// View 0 is the prompt, 1 the success picture and 2 the option list. The sprites at the end follow
// the record's mark, not the view.
void CSRUI::SwitchUI(int view) {
  CSRCode& c = CSRCode::Get();
  if (view == 0) {
    promptView->SetActive(true);
    buttonPanel->SetActive(true);
    topRight->SetActive(true);
    unsatisfiedView->SetActive(false);
    successImg->gameObject()->SetActive(false);
  } else if (view == 1) {
    // The new number stops the countdown and also identifies the delayed close started below.
    const int run = ++countdownRun_;
    topRight->SetActive(false);
    buttonPanel->SetActive(false);
    unsatisfiedView->SetActive(false);
    promptView->SetActive(true);
    successImg->gameObject()->SetActive(true);
    engine::StartRoutine(CloseAfterSuccess(run), gameObject()->Handle());
  } else if (view == 2) {
    ++countdownRun_;
    promptView->SetActive(false);
    unsatisfiedView->SetActive(true);
    const auto& options = c.ServerSurvervContent();
    // Rounds up: 5 options need 3 rows, and the third gets options[4] on the left and null on the
    // right.
    const size_t rows = (options.size() + 1) / 2;
    std::vector<CSRSurveyItem*> have = Rows();
    for (size_t r = 0; r < rows; ++r) {
      CSRSurveyItem* row = r < have.size() ? have[r] : CSRSurveyItem::Build(optionList);
      row->gameObject()->SetActive(true);
      // Rows go down in steps of 56: y is 120, 64 and 8 for the first three.
      ui::RectTransform::Of(row->gameObject())->SetAnchoredPosition({0, 120.0f - 56.0f * static_cast<float>(r)});
      row->SetContent(options[2 * r], 2 * r + 1 < options.size() ? &options[2 * r + 1] : nullptr);
      // Row r stands for options 2r and 2r + 1, so row 1 covers 2 and 3. Both sides are read again
      // at each change, and chosen keeps the texts in the order they were ticked, without
      // duplicates.
      row->changed = [this, r](CSRSurveyItem* item) {
        const auto& opts = CSRCode::Get().ServerSurvervContent();
        auto apply = [this](const std::string& text, bool on) {
          auto it = std::find(chosen.begin(), chosen.end(), text);
          if (on && it == chosen.end()) chosen.push_back(text);
          if (!on && it != chosen.end()) chosen.erase(it);
        };
        if (2 * r < opts.size()) apply(opts[2 * r], item->leftOn);
        if (2 * r + 1 < opts.size()) apply(opts[2 * r + 1], item->rightOn);
        std::string joined;
        for (const auto& s : chosen) joined += s;
        optionChosen = !joined.empty();
        RefreshSubmit();
      };
    }
    // Rows left from a longer list are hidden and kept for reuse.
    for (size_t r = rows; r < have.size(); ++r) have[r]->gameObject()->SetActive(false);
    RefreshSubmit();
  }
  // With mark 1 the satisfied pair is lit and the success picture matches it; with 2 it is the
  // unsatisfied pair. Marks 3, 4 and 5 leave the sprites as they were.
  const int p = c.curResearchInfo.pleaseType;
  auto set = [](ui::Button* const (&bs)[2], const std::string& sprite) {
    for (auto* b : bs) b->gameObject()->GetComponent<ui::Image>()->SetSprite(sprite);
  };
  if (p == 0 || p == 1 || p == 2) {
    set(satisfiedBtns, satisfiedSprites[p == 1 ? 1 : 0]);
    set(unsatisfiedBtns, unsatisfiedSprites[p == 2 ? 1 : 0]);
    successImg->SetSprite(p == 1 ? satisfiedSprites[1] : unsatisfiedSprites[p == 2 ? 1 : 0]);
  }
}

void CSRUI::RefreshSubmit() {
  submitUsable = optionChosen || textTyped;
  submitText->color = HexColor(submitUsable ? "#FFFFFF" : "#C1C4C9");
  submitBtn->gameObject()->GetComponent<ui::Image>()->SetSprite(submitUsable ? "img_csr_submit_on" : "img_csr_submit");
}

void CSRUI::SaveAndSendUserSubmitInfo() {
  CSRCode& c = CSRCode::Get();
  std::string content;
  // Each text gets a comma after it, the last one included: A and B give "A,B,".
  for (const auto& s : chosen) content += s + ",";
  c.curResearchInfo.surveyContent = content;
  c.curResearchInfo.userContent = Trim(input->text());
  // A copy, because the reply can come after curResearchInfo has moved on to another record.
  const api::ResearchDetail record = c.curResearchInfo;
  auto ok = [record] {
    CSRCode::Get().ClearCSRFile(record.filePath);
  };
  auto fail = [record] {
    CSRCode& store = CSRCode::Get();
    // Kept for the home page; only the record it was made for.
    if (store.curResearchInfo.filePath != record.filePath) return;
    store.curResearchInfo.pleaseType = 5;
    store.filePath = record.filePath;
    store.SaveCSRFile();
  };
  ++sends;
  if (send) {
    send(ok, fail);
    return;
  }
  auto* net = NetworkController::manager;
  // Without a session the failure is handled at once, before this method returns.
  if (!net) return fail();
  net->SendCSRInfoToServer(record, ok, [fail](int64_t code) {
    engine::Log::Warning("[Survey] answer not sent, code ", code);
    fail();
  });
}

std::vector<CSRSurveyItem*> CSRUI::Rows() const {
  std::vector<CSRSurveyItem*> out;
  // Hidden rows are returned too, in child order, which lets SwitchUI reuse them by index.
  for (int i = 0; optionList && i < optionList->ChildCount(); ++i)
    if (auto* r = optionList->Child(i)->GetComponent<CSRSurveyItem>()) out.push_back(r);
  return out;
}

}  // namespace quorin
