/*
 * Runs three small paged guides. The home guide is made from a template by Open, or by ShowOnce,
 * which stores a mark per key and user, and it closes at a touch. The new rider walkthrough is
 * built inactive, starts when first enabled and moves on by its buttons until EndGuide destroys
 * it. The result view starts at page 0 and switches pages on request.
 */
#include "home/guide/HomeGuideUI.h"

#include "engine/text/Texts.h"
#include "engine/Log.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Input.h"
#include "engine/ui/RectTransform.h"
#include "foundation/DialogKit.h"
#include "shell/I18N.h"
#include "shell/Resources.h"
#include "foundation/UtilColor.h"

namespace quorin {

void HomeGuideUI::Awake() {
  for (auto* s : steps) s->SetActive(false);
}

void HomeGuideUI::ShowStep(int index) {
  // An index outside the list, such as -1, leaves every page off.
  for (size_t i = 0; i < steps.size(); ++i) steps[i]->SetActive(static_cast<int>(i) == index);
}

void HomeGuideUI::End() {
  engine::Log::Info("End...");
  // Turned off first, so it is out of sight whenever the destruction takes effect.
  gameObject()->SetActive(false);
  engine::GameObject::Destroy(gameObject());
}

void HomeGuideUI::Update() {
  // Only the touch count is tested, so a finger already down when the guide opens closes it too.
  if (engine::ui::Input::touchCount() > 0) End();
}

bool HomeGuideUI::NotShown(const std::string& key, uint32_t uid) {
  // The default doubles as the mark for "not shown", so a stored value must differ from "--". Key
  // "home" with uid 42 is looked up as "home42".
  return engine::KeyValueStore::Get().GetString(key + std::to_string(uid), "--") == "--";
}

HomeGuideUI* HomeGuideUI::Open(int index) {
  auto go = Resources::Instantiate("Guide/HomeGuide", nullptr);
  auto* ui = go ? go->GetComponent<HomeGuideUI>() : nullptr;
  if (!ui) {
    engine::Log::Warning("[Guide] no home guide template");
    return nullptr;
  }
  ui->ShowStep(index);
  return ui;
}

// Null means either already shown or failed to open. The mark is stored only after Open succeeds,
// so a missing template leaves the guide to be tried again next time.
HomeGuideUI* HomeGuideUI::ShowOnce(const std::string& key, const std::string& value, uint32_t uid,
                                   int index) {
  if (!NotShown(key, uid)) return nullptr;
  HomeGuideUI* ui = Open(index);
  if (ui) engine::KeyValueStore::Get().SetString(key + std::to_string(uid), value);
  return ui;
}

// Makes pages Step0 to Step(count - 1), all off, so nothing shows until ShowStep picks one.
std::shared_ptr<engine::GameObject> HomeGuideUI::Build(engine::GameObject* parent, int count) {
  auto go = engine::GameObject::Create("HomeGuide", parent);
  go->SetActive(false);
  auto* ui = go->AddComponent<HomeGuideUI>();
  for (int i = 0; i < count; ++i)
    ui->steps.push_back(engine::GameObject::Create("Step" + std::to_string(i), go.get()).get());
  for (auto* st : ui->steps) st->SetActive(false);
  go->SetActive(true);
  return go;
}

namespace {

// The walkthrough's pages: a picture, a title, a line of explanation and the button that goes on.
struct WalkthroughPage {
  const char *picture, *title, *text, *button;
};
// The size must stay in step with the loop in Build, its "/3" page text and the three button
// fields.
constexpr WalkthroughPage kWalkthrough[3] = {
    {"img_spinbike", "Welcome to your first class",
     "Ride along with the coach: the card at the top shows the cadence to hold in each step.", "NEXT"},
    {"Image/HandPosition2", "Cadence and hand position",
     "Each step asks for a cadence and a hand position. Holding them scores points and builds combos.", "NEXT"},
    {"icon_music", "Ready to ride",
     "The class counts you in once this guide is closed, and its music starts at GO.", "START"},
};

}  // namespace

// The result is inactive, and turning it on runs OnEnable and so StartGuide. The pages and buttons
// must therefore be filled in before that.
NewRiderGuideUI* NewRiderGuideUI::Build(engine::GameObject* parent) {
  auto go = engine::GameObject::Create("NewRiderGuideUI", parent);
  go->SetActive(false);
  engine::ui::RectTransform::Of(go.get())->SetStretch();
  // Over the whole ride display: the rider reads it before anything else of the class.
  auto* canvas = go->AddComponent<engine::ui::Canvas>();
  canvas->overrideSorting = true;
  canvas->sortingOrder = 200;
  auto* ui = go->AddComponent<NewRiderGuideUI>();
  for (int i = 0; i < 3; ++i) {
    const WalkthroughPage& w = kWalkthrough[i];
    auto* page = DialogKit::MakePanel(go.get(), "Tip" + std::to_string(i));
    // The dimmed ride behind takes no taps while the page is up.
    auto* dim = page->AddComponent<engine::ui::Image>();
    dim->color = {0, 0, 0, 0.6f};
    auto* card = DialogKit::MakeImage(page, "Card", {0, 0}, {900, 560}, {0.1f, 0.11f, 0.13f, 1});
    auto* box = card->gameObject();
    DialogKit::MakeImage(box, "Picture", {0, 130}, {220, 220})->sprite = w.picture;
    DialogKit::MakeText(box, "TitleText", {0, -20}, {820, 50}, Tr(w.title), 34);
    auto* text = DialogKit::MakeText(box, "ContentText", {0, -100}, {820, 90}, Tr(w.text), 24);
    text->wrap = true;
    DialogKit::MakeText(box, "PageText", {-360, -230}, {120, 40}, std::to_string(i + 1) + "/3", 22);
    auto [b, label] = DialogKit::MakeButton(box, "Btn", {0, -220}, {260, 70}, Tr(w.button));
    b->gameObject()->GetComponent<engine::ui::Image>()->color = Util::AccentColor();
    label->fontSize = 28;
    // Page i lands at tips[i] and its button in the field numbered i + 1, the pairing StartGuide's
    // listeners rely on.
    ui->tips.push_back(page);
    (i == 0 ? ui->btn1 : i == 1 ? ui->btn2 : ui->btn3) = b;
  }
  return ui;
}

void NewRiderGuideUI::OnEnable() {
  // Hiding and showing the ride display again must not throw the rider back to the first page.
  if (!started_) StartGuide();
}

void NewRiderGuideUI::StartGuide() {
  engine::Log::Info("Start Guide");
  started_ = true;
  for (auto* t : tips) t->SetActive(false);
  if (!tips.empty()) tips[0]->SetActive(true);
  isInGuide = true;
  // Old listeners go first, so a second call to StartGuide restarts at page one without a press
  // running twice.
  btn1->onClick.RemoveAllListeners();
  btn2->onClick.RemoveAllListeners();
  btn3->onClick.RemoveAllListeners();
  // Each button hides its own page and shows the next, so one page is up at a time; the third ends
  // the guide instead.
  btn1->onClick.AddListener([this] {
    tips[0]->SetActive(false);
    tips[1]->SetActive(true);
  });
  btn2->onClick.AddListener([this] {
    tips[1]->SetActive(false);
    tips[2]->SetActive(true);
  });
  btn3->onClick.AddListener([this] {
    tips[2]->SetActive(false);
    EndGuide();
  });
}

void NewRiderGuideUI::EndGuide() {
  engine::Log::Info("End Guide");
  isInGuide = false;
  gameObject()->SetActive(false);
  engine::GameObject::Destroy(gameObject());
}

// Covers an object destroyed without EndGuide, which would otherwise leave the flag set.
void NewRiderGuideUI::OnDestroy() { isInGuide = false; }

void GameGuideResultUI::Start() { Show(0); }

void GameGuideResultUI::Show(int index) {
  // A bad index keeps the current page up, unlike HomeGuideUI::ShowStep, which would blank them
  // all. With no pages, Start's call for page 0 also ends here.
  if (index < 0 || index >= static_cast<int>(pages.size())) return;
  for (size_t i = 0; i < pages.size(); ++i) pages[i]->SetActive(static_cast<int>(i) == index);
}

}  // namespace quorin
