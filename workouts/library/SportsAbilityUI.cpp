/*
 * Builds and drives two overlays: the dialog that asks for the spinning ability and the panel that
 * explains TSS. Both are created hidden on first need under the game controller, and later Ensure
 * calls return the same one. The ability dialog shows either a warning or an input box; confirming
 * runs the caller's callback, while the other buttons lead to the questionnaire through an
 * installable hook. Whatever is typed or set passes through one clamp before it is kept.
 */
#include "workouts/library/SportsAbilityUI.h"

#include "engine/Log.h"
#include "engine/text/Texts.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "shell/GameController.h"
#include "workouts/library/LibraryKit.h"
#include "workouts/library/LibraryRules.h"
#include "foundation/UtilColor.h"

namespace quorin {

SportsAbilityUI* SportsAbilityUI::instance = nullptr;

// Returns null while there is no game controller, so callers must check the result.
SportsAbilityUI* SportsAbilityUI::Ensure() {
  if (instance) return instance;
  auto* gc = GameController::manager;
  if (!gc) return nullptr;
  return Build(gc->gameObject());
}

SportsAbilityUI* SportsAbilityUI::Build(engine::GameObject* parent) {
  auto* go = library::Rect(parent, "SportsAbilityUI", 0, 0, 1920, 1080);
  engine::ui::RectTransform::Of(go)->SetStretch();
  go->AddComponent<engine::ui::Canvas>()->sortingOrder = 40;
  library::Box(go, "Mask", 0, 0, 1920, 1080, "#000000")->color = library::Colour("#000000", 0.6f);
  auto* d = go->AddComponent<SportsAbilityUI>();
  d->sportsTestWarn = library::Box(go, "sportsTestWarn", 560, 340, 800, 400, "#1D202B")->gameObject();
  library::Label(d->sportsTestWarn, "text", 40, 40, 720, 200, 24)->text =
      Tr("You have no spinning ability score yet. Take the test first.");
  d->testWarnButton = library::Press(d->sportsTestWarn, "testWarnButton", 200, 290, 400, 72, Util::AccentHex());
  library::Label(d->testWarnButton->gameObject(), "text", 0, 0, 400, 72, 26)->text = Tr("TAKE THE TEST");
  d->sportsInputTip = library::Box(go, "sportsInputTip", 560, 340, 800, 400, "#1D202B")->gameObject();
  auto* field = library::Box(d->sportsInputTip, "sportsAbilityInput", 200, 100, 400, 72, "#2A2F3A");
  d->sportsAbilityInput = field->gameObject()->AddComponent<engine::ui::InputField>();
  d->sportsAbilityInput->textComponent = library::Label(field->gameObject(), "Text", 10, 0, 380, 72, 28);
  d->inputCancelBtn = library::Press(d->sportsInputTip, "inputCancelBtn", 60, 290, 320, 72, "#4C5462");
  library::Label(d->inputCancelBtn->gameObject(), "text", 0, 0, 320, 72, 24)->text = Tr("TAKE THE TEST");
  d->inputConfirmBtn = library::Press(d->sportsInputTip, "inputConfirmBtn", 420, 290, 320, 72, Util::AccentHex());
  library::Label(d->inputConfirmBtn->gameObject(), "text", 0, 0, 320, 72, 24)->text = Tr("CONFIRM");
  d->testWarnButton->onClick.AddListener([d] { d->ToQuestionnaire(); });
  d->inputCancelBtn->onClick.AddListener([d] { d->ToQuestionnaire(); });
  // Replaces the typed text with its clamped form, 200 with 180 for example. Writing without
  // notification keeps the change from raising further field events.
  d->sportsAbilityInput->onEndEdit.AddListener(
      [d](const std::string& text) { d->sportsAbilityInput->SetTextWithoutNotify(GetClampAbilityString(text)); });
  // The callback runs before Hide because Hide empties the field; in the other order the callback
  // would read an empty ability.
  d->inputConfirmBtn->onClick.AddListener([d] {
    if (d->confirmCallback) d->confirmCallback();
    d->Hide();
  });
  instance = d;
  go->SetActive(false);
  return d;
}

void SportsAbilityUI::OnDestroy() {
  // A later Build may already have registered another dialog, so the pointer is cleared only if it
  // still refers to this one.
  if (instance == this) instance = nullptr;
}

void SportsAbilityUI::Show(int type, Util::NoneParamFunction confirm) {
  gameObject()->SetActive(true);
  sportsTestWarn->SetActive(type == SportsTestWarn);
  sportsInputTip->SetActive(type == SportsInputTip);
  confirmCallback = std::move(confirm);
  // Sets the confirm button at once, so it does not keep the state of the last showing until the
  // next frame.
  Update();
}

// Only the text is cleared; the confirm callback stays until the next Show replaces it.
void SportsAbilityUI::Hide() {
  sportsAbilityInput->SetTextWithoutNotify("");
  gameObject()->SetActive(false);
}

bool SportsAbilityUI::IsShown() const { return gameObject()->activeSelf(); }

void SportsAbilityUI::SetAbility(const std::string& text) {
  sportsAbilityInput->SetTextWithoutNotify(GetClampAbilityString(text));
}

std::string SportsAbilityUI::GetAbility() const { return sportsAbilityInput->text(); }

std::string SportsAbilityUI::GetClampAbilityString(const std::string& text) {
  // Text that is not a whole number is refused (the field is cleared), never read as 0.
  return library::ClampAbility(text).value_or("");
}

// Any text enables the button, even before the edit has ended and been clamped.
void SportsAbilityUI::Update() { inputConfirmBtn->SetInteractable(!sportsAbilityInput->text().empty()); }

void SportsAbilityUI::ToQuestionnaire() {
  // Hidden first, so the dialog is out of the way and its text is cleared whether or not a
  // questionnaire is installed.
  Hide();
  if (showQuestionUI)
    showQuestionUI();
  else
    engine::Log::Warning("[Library] the ability questionnaire is not installed");
}

TSSDataAlert* TSSDataAlert::Ensure() {
  auto* gc = GameController::manager;
  if (!gc) return nullptr;
  // The controller's pointer serves as the registry: the panel is reused only if that object
  // really carries the component, otherwise a new one is built and stored there.
  if (gc->tssDescriptionGo)
    if (auto* a = gc->tssDescriptionGo->GetComponent<TSSDataAlert>()) return a;
  auto* go = library::Box(gc->gameObject(), "TssDescription", 460, 240, 1000, 600, "#1D202B")->gameObject();
  go->AddComponent<engine::ui::Canvas>()->sortingOrder = 40;
  library::Label(go, "text", 40, 40, 920, 400, 22)->text = Tr("TSS (training stress score) measures the load of a ride from its intensity and length.");
  auto* a = go->AddComponent<TSSDataAlert>();
  a->confirmBtn = library::Press(go, "confirmBtn", 300, 480, 400, 72, Util::AccentHex());
  library::Label(a->confirmBtn->gameObject(), "text", 0, 0, 400, 72, 24)->text = Tr("CONFIRM");
  // Closing goes through the controller, looked up at the moment of the press, so the listener
  // holds no pointer of its own.
  a->confirmBtn->onClick.AddListener([] {
    if (auto* root = GameController::manager) root->ChangeTssDescriptionStatus(false);
  });
  gc->tssDescriptionGo = go;
  go->SetActive(false);
  return a;
}

}  // namespace quorin
