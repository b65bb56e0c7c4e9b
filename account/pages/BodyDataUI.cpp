/*
 * Builds the body data page, fills its inputs from the shared user info, and sends the edited
 * values back as one JSON body. The inputs themselves hold the unsaved state: change detection,
 * validation and the save body all read their texts, so the formats written by InitUI, the
 * end-of-edit handlers and IsAnythingChanged must agree. Update polls those checks to enable the
 * apply button, while the back button goes through CheckDataChanged before leaving. Server answers
 * and dialog answers can arrive after the page is gone, so most of those callbacks test a weak
 * handle before touching it.
 */
#include "account/pages/BodyDataUI.h"
#include "foundation/Shown.h"
#include "account/pages/InputBrithDialogUI.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "engine/text/Texts.h"
#include "account/api/AccountApi.h"
#include "account/login/AccountUtil.h"
#include "account/pages/InputBrithDialogUI.h"
#include "account/pages/LoginWidgets.h"
#include "devices/bridge/BLEBridge.h"
#include "engine/ui/RectTransform.h"
#include "foundation/DialogKit.h"
#include "foundation/InfoConfirmAlert.h"
#include "foundation/PageGround.h"
#include "foundation/UtilTables.h"
#include "shell/GameController.h"
#include "shell/I18N.h"
#include "shell/UIManager.h"
#include "settings/SettingsMessages.h"

namespace quorin {
namespace {

using LoginWidgets::Trim;

std::string Text(const std::string& key) {
  return Tr(key);
}

// Reads the whole trimmed text as an int, or gives nullopt. std::from_chars takes no leading plus,
// so one is removed first; "+72" gives 72, while "72cm", an empty text and a number too large for
// int give nullopt.
std::optional<int> ReadInt(const std::string& raw) {
  std::string s = Trim(raw);
  if (!s.empty() && s[0] == '+') s.erase(0, 1);
  int v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

std::optional<float> ReadFloat(const std::string& raw) {
  std::string s = Trim(raw);
  if (!s.empty() && s[0] == '+') s.erase(0, 1);
  float v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // std::from_chars also accepts "inf" and "nan" for floats; the isfinite test refuses them, so
  // clamping and the JSON body get a real number.
  if (s.empty() || ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v))
    return std::nullopt;
  return v;
}

// InitUI, OnWeightEnd and IsAnythingChanged share this format for the weight: 70 becomes "70.0" in
// each, so an untouched value compares equal as text.
std::string OneDecimal(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", static_cast<double>(v));
  return buf;
}

// A float in its shortest form ("200", "212.5").
std::string Shortest(float v) {
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return ec == std::errc() ? std::string(buf, end) : std::to_string(v);
}

// Makes a captioned row with an input and returns the input. `label`, when given, receives the
// caption text, which lets OnEnable retitle the FTP row when the machine changes.
engine::ui::InputField* Field(engine::GameObject* parent, const std::string& name,
                              const std::string& title, engine::Vector2 pos,
                              engine::ui::Text** label = nullptr) {
  auto* row = DialogKit::MakeRect(parent, name + "Row", pos, {700, 60});
  auto* t = DialogKit::MakeText(row, "Title", {-220, 0}, {240, 40}, Tr(title));
  if (label) *label = t;
  auto* input = LoginWidgets::MakeInput(row, name);
  engine::ui::RectTransform::Of(input->gameObject())->SetAnchoredPosition({120, 0});
  input->placeholder = DialogKit::MakeText(input->gameObject(), "Placeholder", {0, 0}, {300, 40});
  return input;
}

// Points into the live manager, or is null without one. Callers fetch it again each time instead
// of keeping the pointer, and test it before use.
const sync_messages::UserInfo* User() {
  return GameController::manager ? &GameController::manager->userInfo : nullptr;
}

}  // namespace

bool BodyDataUI::Bicycle() {
  return !BLEBridge::manager || BLEBridge::manager->connectMode() == ConnectMode::Bicycle;
}

// Awake and OnEnable dereference the widgets, so the page stays inactive until every pointer is
// set and is activated as the last step. A widget used by either must be created before that.
BodyDataUI* BodyDataUI::Build(engine::GameObject* parent) {
  auto page = engine::GameObject::Create("BodyDataUI", parent);
  engine::ui::RectTransform::Of(page.get())->SetStretch();
  page->SetActive(false);
  auto* ui = page->AddComponent<BodyDataUI>();
  auto* go = page.get();
  PageGround::MakeGround(go);
  ui->backBtn = DialogKit::MakeBackButton(go, "backBtn").first;
  DialogKit::MakePageTitle(go, "titleText", Tr("Body data"));
  ui->applayBtn = DialogKit::MakeButton(go, "applayBtn", {760, -480}, {220, 60}, Tr("APPLY")).first;
  ui->firstNameInput = Field(go, "firstNameInput", "First name", {-400, 300});
  ui->lastNameInput = Field(go, "lastNameInput", "Last name", {400, 300});
  DialogKit::MakeText(go, "birthTitle", {-620, 200}, {240, 40}, Tr("Birthday"));
  // The birthday stands like the fields round it (their size, its figures from the left edge),
  // shaded as one that is not typed in.
  auto [birth, birthText] = DialogKit::MakeButton(go, "inputBrithBtn", {-280, 200}, {300, 40}, "");
  birthText->alignment = engine::ui::TextAnchor::MiddleLeft;
  engine::ui::RectTransform::Of(birthText->gameObject())->sizeDelta = {276, 40};
  ui->inputBrithBtn = birth;
  ui->inputBrithBtnText = birthText;
  // The dialog is handed the button's own label, the same text that validation, change detection
  // and SaveBody read the birthday from.
  ui->inputBrithDialog = InputBrithDialogUI::Build(go, birthText);
  ui->heightInput = Field(go, "heightInput", "Height (cm)", {400, 200});
  ui->heightInput->contentType = engine::ui::ContentType::IntegerNumber;
  ui->weightInput = Field(go, "weightInput", "Weight (kg)", {-400, 100});
  ui->weightInput->contentType = engine::ui::ContentType::DecimalNumber;
  ui->ftpInput = Field(go, "ftpInput", "FTP", {400, 100}, &ui->ftpText);
  ui->ftpInput->contentType = engine::ui::ContentType::IntegerNumber;
  // The heart rate's row: the choice of which heart rate stands as the field's caption.
  auto* sel = DialogKit::MakeRect(go, "heartRateTypeSelect", {-640, 0}, {340, 56});
  auto* select = sel->AddComponent<HorizontalSelect>();
  select->leftBtn = DialogKit::MakeButton(sel, "leftBtn", {-145, 0}, {50, 50}, "<").first;
  select->rightBtn = DialogKit::MakeButton(sel, "rightBtn", {145, 0}, {50, 50}, ">").first;
  select->showText = DialogKit::MakeText(sel, "showText", {0, 6}, {220, 40});
  // Two marker blocks, one per option of FillSelector, centred at x = -30 and x = 30.
  for (int i = 0; i < 2; ++i)
    select->bottomBlocks.push_back(DialogKit::MakeImage(
        sel, "block" + std::to_string(i), {-30.0f + 60.0f * static_cast<float>(i), -22}, {50, 6}));
  ui->heartRateTypeSelect = select;
  ui->heartRateInput = LoginWidgets::MakeInput(go, "heartRateInput");
  engine::ui::RectTransform::Of(ui->heartRateInput->gameObject())->SetAnchoredPosition({-280, 0});
  ui->heartRateInput->placeholder = DialogKit::MakeText(ui->heartRateInput->gameObject(), "Placeholder", {0, 0}, {300, 40});
  ui->heartRateInput->contentType = engine::ui::ContentType::IntegerNumber;
  page->SetActive(true);
  return ui;
}

void BodyDataUI::Awake() {
  applayBtn->SetInteractable(false);
  applayBtn->onClick.AddListener([this] { SaveSettings(nullptr); });
  // Leaving is passed on as a continuation, so it runs once unsaved input has been settled and not
  // when the input is incomplete.
  backBtn->onClick.AddListener([this] { CheckDataChanged([this] { Leave(); }); });
  // The options go in before InitUI below selects one of them by index.
  FillSelector();
  heightInput->onEndEdit.AddListener([this](const std::string& t) { OnHeightEnd(t); });
  weightInput->onEndEdit.AddListener([this](const std::string& t) { OnWeightEnd(t); });
  ftpInput->onEndEdit.AddListener([this](const std::string& t) { OnFtpEnd(t); });
  heartRateInput->onEndEdit.AddListener([this](const std::string& t) { OnHeartRateEnd(t); });
  inputBrithBtn->SetInteractable(false);
  inputBrithBtn->onClick.AddListener([this] { inputBrithDialog->Show(); });
  InitUI();
}

// Runs at each showing. The flag keeps a second showing from subscribing again, since the
// subscription lasts until OnDestroy and not until the page is hidden. InitUI at the end drops
// whatever was typed but not saved in an earlier showing.
void BodyDataUI::OnEnable() {
  if (!subscribed_) {
    subscribed_ = true;
    if (auto* gc = GameController::manager)
      settingsToken = gc->tinyMsgHub.Subscribe<SettingsUIMessage>(
          [this](const SettingsUIMessage&) { UpdateUI(); });
  }
  FillSelector();
  // The power threshold in watts, with its unit as the other figures of the page have theirs.
  std::string label = Bicycle() ? Text("FTP") + " (W)" : Text("SPIN ABILITY");
  // The machine may have changed since the last showing, so both the caption and the placeholder
  // are set again here.
  ftpText->SetText(label);
  if (auto* hint = dynamic_cast<engine::ui::Text*>(ftpInput->placeholder)) hint->SetText(label);
  UpdateUI();
  InitUI();
}

void BodyDataUI::OnDestroy() {
  // The subscribed callback holds a bare `this`, so it has to be removed before the component
  // goes.
  if (auto* gc = GameController::manager) gc->tinyMsgHub.Unsubscribe(settingsToken);
}

// Polled, because the inputs are filled with SetTextWithoutNotify and no change event could be
// relied on. The button is touched only when its state differs.
void BodyDataUI::Update() {
  bool want = IsAnythingChanged() && IsCorrectInput();
  if (applayBtn->interactable() != want) applayBtn->SetInteractable(want);
}

void BodyDataUI::FillSelector() {
  heartRateType = {Text("MHR"), Text("LTHR")};
  // Switching between MHR and LTHR replaces the shown number with the stored one of the new type.
  // A typed value that was not saved is dropped, so it cannot be sent under the other type's key.
  heartRateTypeSelect->AddOptions(heartRateType, [this] {
    auto* u = User();
    if (!u) return;
    heartRateInput->SetTextWithoutNotify(
        std::to_string(heartRateTypeSelect->Index() == 1 ? u->LTHR : u->MHR));
  });
}

std::string BodyDataUI::FtpShown() const {
  auto* u = User();
  if (!u) return "";
  return Bicycle() ? Shortest(u->FTP) : std::to_string(u->spinAbility);
}

// Writes the stored values in exactly the forms IsAnythingChanged compares with. It also serves as
// RecoveryData, which undoes edits after a refusal or a cancelled save. Without a user the inputs
// stay as they are.
void BodyDataUI::InitUI() {
  auto* u = User();
  if (!u) return;
  firstNameInput->SetTextWithoutNotify(u->firstName);
  lastNameInput->SetTextWithoutNotify(u->lastName);
  inputBrithBtnText->SetText(Shown::Day(u->birthday.year, u->birthday.month, u->birthday.day));
  heightInput->SetTextWithoutNotify(std::to_string(u->height));
  weightInput->SetTextWithoutNotify(OneDecimal(u->weight));
  ftpInput->SetTextWithoutNotify(FtpShown());
  heartRateTypeSelect->SetIndex(static_cast<int>(u->mhrMode));
  // Written after the index, so the stored heart rate is what remains even if selecting an option
  // runs the selector's callback.
  heartRateInput->SetTextWithoutNotify(std::to_string(u->GetHeartRate()));
}

// Runs on a settings message while the page may be in use, so the other inputs keep what the rider
// has typed.
void BodyDataUI::UpdateUI() { ftpInput->SetTextWithoutNotify(FtpShown()); }

// Decides whether the inputs can be sent. Bounds are not tested here, since the end-of-edit
// handlers clamp; they write an empty text for something unreadable, which fails the first test.
// Names are required on the global server only.
bool BodyDataUI::IsCorrectInput() {
  for (auto* in : {heightInput, weightInput, ftpInput, heartRateInput})
    if (Trim(in->text()).empty()) return false;
  // A text that is no number cannot be sent as one.
  if (!ReadInt(heightInput->text()) || !ReadFloat(weightInput->text()) ||
      !ReadInt(ftpInput->text()) || !ReadInt(heartRateInput->text()))
    return false;
  if (!BirthdayRead(inputBrithBtnText->text).ok) return false;
  auto* gc = GameController::manager;
  if (gc && gc->gameServerType == GameServerType::Global &&
      (Trim(firstNameInput->text()).empty() || Trim(lastNameInput->text()).empty()))
    return false;
  return true;
}

// Compares texts with the stored values in their display form. A weight of "70" differs from a
// stored "70.0" until OnWeightEnd rewrites it.
bool BodyDataUI::IsAnythingChanged() {
  auto* u = User();
  if (!u) return false;
  if (Trim(firstNameInput->text()) != u->firstName || Trim(lastNameInput->text()) != u->lastName)
    return true;
  const BirthdayFields birth = BirthdayRead(inputBrithBtnText->text);
  // The date parts are compared as numbers, so "05" equals a stored 5. An unreadable birthday
  // counts as a change, yet IsCorrectInput refuses it, so the apply button stays off.
  if (!birth.ok || ReadInt(birth.day) != u->birthday.day || ReadInt(birth.month) != u->birthday.month ||
      ReadInt(birth.year) != u->birthday.year)
    return true;
  if (Trim(heightInput->text()) != std::to_string(u->height)) return true;
  if (Trim(weightInput->text()) != OneDecimal(u->weight)) return true;
  if (Trim(ftpInput->text()) != FtpShown()) return true;
  if (heartRateTypeSelect->Index() != static_cast<int>(u->mhrMode)) return true;
  return Trim(heartRateInput->text()) != std::to_string(u->GetHeartRate());
}

// The keys keep the order of these assignments because the object is an ordered_json. The
// value_or(0) fallbacks matter only for unreadable text, which IsCorrectInput rules out on the
// page's own ways to save.
std::string BodyDataUI::SaveBody() const {
  nlohmann::ordered_json body;
  body["first_name"] = Trim(firstNameInput->text());
  body["last_name"] = Trim(lastNameInput->text());
  body["height"] = ReadInt(heightInput->text()).value_or(0);
  // One decimal as typed, not the float's nearest binary value.
  body["weight"] =
      std::round(static_cast<double>(ReadFloat(weightInput->text()).value_or(0)) * 10) / 10;
  // The rounding above works in double: 71.3 read as a float is about 71.300003, times ten rounds
  // to 713, and dividing gives 71.3.
  const BirthdayFields birth = BirthdayRead(inputBrithBtnText->text);
  body["birth"] = birth.ok ? birth.year + "-" + birth.month + "-" + birth.day : "";
  int mode = heartRateTypeSelect->Index() == 1 ? 1 : 0;
  // Only the chosen reference is sent: index 1 with 165 gives "LTHR":165 and "mhr_mode":1, with no
  // "MHR" key.
  body[mode == 1 ? "LTHR" : "MHR"] = ReadInt(heartRateInput->text()).value_or(0);
  body["mhr_mode"] = mode;
  body[Bicycle() ? "FTP" : "spin_ability"] =
      static_cast<float>(ReadInt(ftpInput->text()).value_or(0));
  return body.dump();
}

// Sends the body and runs the continuation at once, without waiting for the answer. The page may
// therefore already be hidden or destroyed when a refusal arrives.
void BodyDataUI::SaveSettings(std::function<void()> continuation) {
  auto* u = User();
  // Taken before sending, so the comparison is with the height stored before this save. The
  // callback then lowers the local count of height changes that OnHeightEnd checks.
  bool heightChanged = u && ReadInt(heightInput->text()) != u->height;
  std::weak_ptr<engine::GameObject> self = gameObject()->Handle();
  AccountApi::SendAttrInfo(
      SaveBody(),
      [heightChanged] {
        if (heightChanged && GameController::manager) --GameController::manager->heightCount;
      },
      [this, self](int) {
        // `this` may be used only while the handle still locks and the object is not marked
        // destroyed; the test has to come first.
        if (auto s = self.lock(); s && !s->destroyed()) RecoveryData();
      });
  if (continuation) continuation();
}

// Three outcomes: incomplete input shows a notice and drops the continuation, unchanged input runs
// it directly, and changed input asks. OK saves and continues; Cancel puts the stored values back
// first and then continues.
void BodyDataUI::CheckDataChanged(std::function<void()> continuation) {
  auto* gc = GameController::manager;
  if (!IsCorrectInput()) {
    if (gc && gc->infoConfirmAlert)
      gc->infoConfirmAlert->ShowWithText(Text("Tips"), Text("Please complete the information"), {},
                                         {}, Text("OK"), "", ConfirmAlertType::Single);
    return;
  }
  if (!IsAnythingChanged()) {
    if (continuation) continuation();
    return;
  }
  if (!gc || !gc->infoConfirmAlert) return;
  gc->infoConfirmAlert->ShowWithText(
      Text("Tips"), Text("Save Settings?"), [this, continuation] { SaveSettings(continuation); },
      [this, continuation] {
        RecoveryData();
        if (continuation) continuation();
      },
      Text("OK"), Text("Cancel"));
}

void BodyDataUI::Leave() {
  if (!UIManager::instance) return;
  // The options message is published from the hide callback, which captures nothing of this page.
  UIManager::instance->HidePage(UIPageType::BodyData, [] {
    if (auto* gc = GameController::manager) gc->tinyMsgHub.Publish(OptionsUIMessage{});
  });
}

// With no changes left the stored height returns at once. Otherwise the rider must confirm, and
// the typed text is clamped only then. Confirming uses up nothing: the count falls in
// SaveSettings.
void BodyDataUI::OnHeightEnd(const std::string& text) {
  auto* gc = GameController::manager;
  auto* u = User();
  if (!gc || !u) return;
  std::string stored = std::to_string(u->height);
  if (gc->heightCount < 1) {
    heightInput->SetTextWithoutNotify(stored);
    LoginWidgets::ToastText(Tr("您今年已经修改过身高,无法再次修改"));
    return;
  }
  if (!gc->infoConfirmAlert) return;
  std::weak_ptr<engine::GameObject> self = gameObject()->Handle();
  gc->infoConfirmAlert->ShowWithText(
      Text("Tips"),
      Tr("每年(1月1日至12月31日)仅有{0}次修改身高的机会,请诚实谨慎对待。是否继续修改?", gc->heightCount),
      [this, self, text] {
        // The alert may outlive the page, so both answers check the handle. `text` is captured by
        // value because the listener's reference does not last until the answer.
        if (auto s = self.lock(); !s || s->destroyed()) return;
        auto v = ReadInt(text);
        heightInput->SetTextWithoutNotify(
            v ? std::to_string(std::clamp(*v, BasicData::minHeight, BasicData::maxHeight)) : "");
      },
      [this, self] {
        if (auto s = self.lock(); !s || s->destroyed()) return;
        if (auto* user = User()) heightInput->SetTextWithoutNotify(std::to_string(user->height));
      },
      Tr("是"), Tr("取消"));
}

// Clamps before formatting, so the input ends up in the stored value's form. Unreadable text
// becomes empty, which keeps the page from being saved.
void BodyDataUI::OnWeightEnd(const std::string& text) {
  auto v = ReadFloat(text);
  weightInput->SetTextWithoutNotify(
      v ? OneDecimal(std::clamp(*v, BasicData::minWeight, BasicData::maxWeight)) : "");
}

// On a bicycle the clamped number is final. Otherwise the spinning-ability panel follows, if its
// hook is set, and may replace the number.
void BodyDataUI::OnFtpEnd(const std::string& text) {
  auto v = ReadInt(text);
  if (!v) return ftpInput->SetTextWithoutNotify("");
  if (Bicycle())
    return ftpInput->SetTextWithoutNotify(
        std::to_string(std::clamp(*v, BasicData::minFTP, BasicData::maxFTP)));
  ftpInput->SetTextWithoutNotify(
      std::to_string(std::clamp(*v, BasicData::minSpinAbility, BasicData::maxSpinAbility)));
  auto* u = User();
  if (!u || !hooks.showSportsAbility) return;
  // A rider with a stored ability gets panel 0, whose confirm callback writes the chosen value
  // into the input. With a stored 0 the typed value is discarded, "0" is shown, and panel 1 opens
  // without a callback.
  if (u->spinAbility != 0) {
    std::weak_ptr<engine::GameObject> self = gameObject()->Handle();
    hooks.showSportsAbility(
        0,
        [this, self](const std::string& ability) {
          if (auto s = self.lock(); s && !s->destroyed()) ftpInput->SetTextWithoutNotify(ability);
        },
        ftpInput->text());
  } else {
    ftpInput->SetTextWithoutNotify("0");
    hooks.showSportsAbility(1, nullptr, "0");
  }
}

void BodyDataUI::OnHeartRateEnd(const std::string& text) {
  auto v = ReadInt(text);
  // The upper bound follows the selected type, using the same index test as SaveBody, so the
  // number is clamped for the key it will be sent under.
  int max = heartRateTypeSelect->Index() == 1 ? Util::maxLTHR : Util::maxMHR;
  heartRateInput->SetTextWithoutNotify(v ? std::to_string(std::clamp(*v, Util::minHeartRate, max))
                                         : "");
}

}  // namespace quorin
