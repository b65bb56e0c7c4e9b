#include "account/pages/PersonalInfoUI.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <regex>

#include "engine/text/Texts.h"
#include "account/api/AccountApi.h"
#include "account/login/AccountUtil.h"
#include "account/pages/BirthDates.h"
#include "account/pages/CountryMan.h"
#include "account/pages/LoginWidgets.h"
#include "engine/ui/RectTransform.h"
#include "foundation/DialogKit.h"
#include "net/realtime/NetManager.h"
#include "shell/GameController.h"

namespace quorin {
namespace {

using LoginWidgets::Trim;

std::optional<int> ReadInt(const std::string& raw) {
  std::string s = Trim(raw);
  int v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

std::optional<float> ReadFloat(const std::string& raw) {
  std::string s = Trim(raw);
  float v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (s.empty() || ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v))
    return std::nullopt;
  return v;
}

std::optional<double> ReadNumber(const std::string& raw) {
  std::string s = Trim(raw);
  double v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (s.empty() || ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v))
    return std::nullopt;
  return v;
}

int DaysIn(int month, int year) { return DaysInMonth(month, year); }

sync_messages::Birthday Today() {
  if (PersonalInfoUI::today) return PersonalInfoUI::today();
  std::time_t t = static_cast<std::time_t>(NetManager::GetTime() / 1000);
  std::tm local{};
  localtime_r(&t, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

engine::ui::InputField* Field(engine::GameObject* parent, const std::string& name,
                              engine::Vector2 pos, engine::ui::ContentType type, const std::string& hint,
                              float width = 0) {
  auto* input = LoginWidgets::MakeInput(parent, name, pos, hint);
  if (width > 0) LoginWidgets::At(input, pos, width);  // side by side with a gap between
  input->contentType = type;
  return input;
}

sync_messages::UserEquipmentInfo Equip(const char* eid, const char* rid) {
  sync_messages::UserEquipmentInfo e;
  e.eid = eid;
  e.rid = rid;
  return e;
}

}  // namespace

bool PersonalInfoUI::IsNumeric(const std::string& text) {
  static const std::regex kEleven("^[0-9]{11}$");
  return !text.empty() && std::regex_match(text, kEleven);
}

PersonalInfoUI* PersonalInfoUI::Build(engine::GameObject* parent) {
  auto* go = DialogKit::MakeRect(parent, "PersonalInfoUI", {0, 0}, {1200, 800});
  auto* ui = go->AddComponent<PersonalInfoUI>();
  using CT = engine::ui::ContentType;
  // The fields fill one column 840 wide: the nickname across it, the day, month and year in
  // three, the height and the weight in two, 24 apart.
  ui->nickNameInput = Field(go, "nickNameInput", {0, 300}, CT::Standard, "Nickname", 840);
  ui->dayInput = Field(go, "dayInput", {-288, 200}, CT::IntegerNumber, "Day", 264);
  ui->monthInput = Field(go, "monthInput", {0, 200}, CT::IntegerNumber, "Month", 264);
  ui->yearInput = Field(go, "yearInput", {288, 200}, CT::IntegerNumber, "Year", 264);
  ui->heightInput = Field(go, "heightInput", {-216, 100}, CT::IntegerNumber, "Height (cm)", 408);
  ui->weightInput = Field(go, "weightInput", {216, 100}, CT::DecimalNumber, "Weight (kg)", 408);
  auto* sexRow = DialogKit::MakeRect(go, "sex", {0, 0}, {600, 60});
  ui->toggleGroup = sexRow->AddComponent<engine::ui::ToggleGroup>();
  ui->toggleGroup->allowSwitchOff = true;
  float x = -400;  // from the column's left edge
  for (const char* name : {"female", "male"}) {
    auto* t = LoginWidgets::MakeToggle(sexRow, name);
    engine::ui::RectTransform::Of(t->gameObject())->SetAnchoredPosition({x, 0});  // side by side
    // Each box with its word beside it.
    DialogKit::MakeText(sexRow, std::string(name) + "Label", {x + 96, 0}, {140, 40},
                        LoginWidgets::Label(std::string(name) == "female" ? "Female" : "Male"))
        ->alignment = engine::ui::TextAnchor::MiddleLeft;
    x += 240;
    t->SetGroup(ui->toggleGroup);
    ui->targetToggles.push_back(t);
  }
  auto* country = DialogKit::MakeRect(go, "countryDropDown", {0, -100}, {400, 56});
  ui->countryDropDown = country->AddComponent<engine::ui::Dropdown>();
  ui->countryArrow = DialogKit::MakeRect(country, "countryArrow", {180, 0}, {30, 30});
  return ui;
}

void PersonalInfoUI::Start() {
  if (started_) return;
  started_ = true;
  auto* gc = GameController::manager;
  bool china = !gc || gc->gameServerType == GameServerType::China;
  if (china) {
    countryArrow->SetActive(false);
    countryDropDown->SetInteractable(false);
  }
  manEquip = {{"jerseys", Equip("E10005", "RM_C_BASIC01")},
              {"glasses", Equip("E10006", "RM_G_BASIC01")},
              {"helmet", Equip("E10007", "RM_H_BASIC01")},
              {"bicycle", Equip("E10002", "RM_B_BASIC02")}};
  womanEquip = {{"jerseys", Equip("E10015", "RF_C_BASIC01")},
                {"glasses", Equip("E10016", "RF_G_BASIC01")},
                {"helmet", Equip("E10017", "RF_H_BASIC01")},
                {"bicycle", Equip("E10012", "RF_B_BASIC02")}};
  if (hooks.dressShowroom) hooks.dressShowroom(womanEquip, manEquip);
  for (auto* t : targetToggles) t->SetIsOnWithoutNotify(false);
  sex = -1;
  if (gc && gc->userInfo.completeStep == sync_messages::CreatePlayerState::HaveRigestered) {
    const auto& u = gc->userInfo;
    bool defaultName = u.nickname.size() == 13 && u.nickname.rfind("qx", 0) == 0 &&
                       IsNumeric(u.nickname.substr(2));
    if (!defaultName) {
      nickNameInput->SetTextWithoutNotify(u.nickname);
      nickNameInput->readOnly = true;
      if (nickNameInput->textComponent)
        nickNameInput->textComponent->color = LoginWidgets::HexColor("#989DA3");
    }
    // A stored sex outside 0 and 1 chooses nothing: the rider picks one.
    if (u.sex == 0 || u.sex == 1) {
      sex = u.sex;
      targetToggles[static_cast<size_t>(sex)]->SetIsOnWithoutNotify(true);
      for (auto* t : targetToggles) t->SetInteractable(false);
    }
    dayInput->SetTextWithoutNotify(std::to_string(u.birthday.day));
    monthInput->SetTextWithoutNotify(std::to_string(u.birthday.month));
    yearInput->SetTextWithoutNotify(std::to_string(u.birthday.year));
    char w[32];
    std::snprintf(w, sizeof w, "%g", static_cast<double>(u.weight));
    weightInput->SetTextWithoutNotify(w);
    heightInput->SetTextWithoutNotify(std::to_string(u.height));
  }
  for (size_t i = 0; i < targetToggles.size(); ++i)
    targetToggles[i]->onValueChanged.AddListener([this, i](bool on) {
      if (on) sex = static_cast<int>(i);
      ApplySex();
    });
  yearInput->onEndEdit.AddListener([this](const std::string&) { OnYearEnd(); });
  monthInput->onEndEdit.AddListener([this](const std::string&) { OnMonthEnd(); });
  dayInput->onEndEdit.AddListener([this](const std::string&) { OnDayEnd(); });
  heightInput->onEndEdit.AddListener([this](const std::string& t) {
    auto v = ReadInt(t);
    heightInput->SetTextWithoutNotify(
        v ? std::to_string(std::clamp(*v, BasicData::minHeight, BasicData::maxHeight)) : "");
  });
  weightInput->onEndEdit.AddListener([this](const std::string& t) {
    auto v = ReadFloat(t);
    char buf[32] = "";
    if (v)
      std::snprintf(
          buf, sizeof buf, "%.1f",
          static_cast<double>(std::clamp(*v, BasicData::minWeight, BasicData::maxWeight)));
    weightInput->SetTextWithoutNotify(buf);
  });
  ApplySex();
  std::vector<std::string> names;
  countryShortName.clear();
  auto& countries = CountryMan::Get();
  if (countries.countryList.empty()) countries.ParseCountries();
  const auto& countryList = countries.countryList;
  int chosen = 0;
  if (china) {
    for (size_t i = 0; i < countryList.size(); ++i)
      if (countryList[i].fullName == "China") {
        names.push_back(Tr("中国"));
        countryShortName = countryList[i].shortName;
        countries.curCountryIndex = static_cast<int>(i);
        countries.curCountryInfo = countryList[i];
      }
  } else {
    for (const auto& c : countryList) names.push_back(c.fullName);
    // The device's region is offered first; the rider's choice is what the profile carries.
    if (countries.curCountryIndex >= 0 &&
        countries.curCountryIndex < static_cast<int>(countryList.size()))
      chosen = countries.curCountryIndex;
    if (!countryList.empty()) countryShortName = countryList[static_cast<size_t>(chosen)].shortName;
    countryDropDown->onValueChanged.AddListener([this](int index) {
      const auto& list = CountryMan::Get().countryList;
      if (index >= 0 && index < static_cast<int>(list.size()))
        countryShortName = list[static_cast<size_t>(index)].shortName;
    });
  }
  countryDropDown->ClearOptions();
  countryDropDown->AddOptions(names);
  if (!china && !names.empty()) countryDropDown->SetValueWithoutNotify(chosen);
  if (gc)
    updataUI =
        gc->tinyMsgHub.Subscribe<UpdataAccountSecurityUI>([this](const UpdataAccountSecurityUI&) {
          auto* root = GameController::manager;
          if (!root) return;
          for (auto* in : {yearInput, monthInput, dayInput}) in->readOnly = true;
          dayInput->SetTextWithoutNotify(std::to_string(root->userInfo.birthday.day));
          monthInput->SetTextWithoutNotify(std::to_string(root->userInfo.birthday.month));
          yearInput->SetTextWithoutNotify(std::to_string(root->userInfo.birthday.year));
        });
}

void PersonalInfoUI::OnDestroy() {
  if (auto* gc = GameController::manager) gc->tinyMsgHub.Unsubscribe(updataUI);
}

void PersonalInfoUI::ApplySex() {
  if (sex != 0 && sex != 1) return;
  if (hooks.showShowroomRider) hooks.showShowroomRider(sex);
  if (auto* gc = GameController::manager) gc->userInfo.sex = sex;
}

void PersonalInfoUI::OnYearEnd() {
  auto v = ReadInt(yearInput->text());
  yearInput->SetTextWithoutNotify(
      v ? std::to_string(std::clamp(*v, BasicData::minYear, Today().year)) : "");
  OnMonthEnd();
}

void PersonalInfoUI::OnMonthEnd() {
  if (!Trim(monthInput->text()).empty()) {
    auto v = ReadInt(monthInput->text());
    auto now = Today();
    int max = ReadInt(yearInput->text()) == now.year ? now.month : 12;
    monthInput->SetTextWithoutNotify(v ? std::to_string(std::clamp(*v, 1, max)) : "");
  }
  OnDayEnd();
}

void PersonalInfoUI::OnDayEnd() {
  if (Trim(dayInput->text()).empty()) return;
  auto v = ReadInt(dayInput->text());
  if (!v) return dayInput->SetTextWithoutNotify("");
  auto month = ReadInt(monthInput->text());
  auto year = ReadInt(yearInput->text());
  int max = 31;
  if (month && year) {
    auto now = Today();
    max = *year == now.year && *month == now.month ? now.day : DaysIn(*month, *year);
  } else if (month) {
    max = DaysIn(*month, 2019);
  }
  dayInput->SetTextWithoutNotify(std::to_string(std::clamp(*v, 1, max)));
}

void PersonalInfoUI::GenerateData(nlohmann::ordered_json& writer) {
  writer["nickname"] = Trim(nickNameInput->text());
  writer["birthday"] =
      Trim(yearInput->text()) + "-" + Trim(monthInput->text()) + "-" + Trim(dayInput->text());
  writer["height"] = ReadNumber(heightInput->text()).value_or(0);
  writer["weight"] = ReadNumber(weightInput->text()).value_or(0);
  writer["country"] = countryShortName;
  writer["sex"] = sex;
}

bool PersonalInfoUI::IsInfoCompleted() {
  for (auto* in : {nickNameInput, yearInput, monthInput, dayInput, heightInput, weightInput})
    if (Trim(in->text()).empty()) return false;
  return targetToggles.size() >= 2 && (targetToggles[0]->isOn() || targetToggles[1]->isOn());
}

bool PersonalInfoUI::IsInfoCorrect() {
  return Util::IsNicknameAvailable(Trim(nickNameInput->text()));
}

}  // namespace quorin
