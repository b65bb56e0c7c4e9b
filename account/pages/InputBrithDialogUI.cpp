/*
 * Turns the page's birthday text into three editable fields and back. Open splits the text and
 * keeps each part as an origin, which is both the fallback for unreadable input and the value that
 * typing is compared with. The end-of-edit checks run one way, year to month to day, because each
 * later limit depends on the earlier fields. OK writes the fields back to the page, while the
 * close button leaves its text alone.
 */
#include "account/pages/InputBrithDialogUI.h"

#include <algorithm>
#include <charconv>
#include <ctime>
#include <optional>
#include <vector>

#include "engine/text/Texts.h"
#include "account/pages/BirthDates.h"
#include "account/pages/LoginWidgets.h"
#include "engine/ui/RectTransform.h"
#include "foundation/DialogKit.h"
#include "foundation/Shown.h"
#include "net/realtime/NetManager.h"

namespace quorin {

namespace {
// The whole trimmed string must be a number: "03" gives 3, while "3x", an empty field and a value
// too big for int give nothing.
std::optional<int> Whole(const std::string& raw) {
  const std::string s = LoginWidgets::Trim(raw);
  int v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}
}  // namespace

// One unreadable part sends all three down the fallback, which keeps the year-first dotted order
// that BirthdayRead splits on.
std::string BirthdayShown(const std::string& day, const std::string& month, const std::string& year) {
  const auto d = Whole(day), m = Whole(month), y = Whole(year);
  if (d && m && y) return Shown::Day(*y, *m, *d);
  return LoginWidgets::Trim(year) + "." + LoginWidgets::Trim(month) + "." + LoginWidgets::Trim(day);
}

// "1990.03.05" comes back as day 5, month 3, year 1990. Empty parts are kept, so "1990..5" still
// counts as three; any other number of parts gives empty fields with ok false.
BirthdayFields BirthdayRead(const std::string& shown) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t at = shown.find('.', start);
    parts.push_back(shown.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) break;
    start = at + 1;
  }
  if (parts.size() != 3) return {};
  auto plain = [](const std::string& part) {
    const auto v = Whole(part);
    return v ? std::to_string(*v) : part;
  };
  return {plain(parts[2]), plain(parts[1]), plain(parts[0]), true};
}
namespace {

using LoginWidgets::Trim;

std::optional<int> ReadInt(const std::string& raw) {
  std::string s = Trim(raw);
  int v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

int DaysIn(int month, int year) { return DaysInMonth(month, year); }

sync_messages::Birthday Today() {
  if (InputBrithDialogUI::today) return InputBrithDialogUI::today();
  std::time_t t = static_cast<std::time_t>(NetManager::GetTime() / 1000);
  std::tm local{};
  localtime_r(&t, &local);
  // tm counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1.
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

}  // namespace

InputBrithDialogUI* InputBrithDialogUI::Build(engine::GameObject* parent,
                                              engine::ui::Text* birthText) {
  auto* go = DialogKit::MakeRect(parent, "inputBrithDialog", {0, 0}, {700, 400});
  // Awake uses the buttons and inputs assigned further down, so the object is made inactive before
  // the component is added.
  go->SetActive(false);
  auto* ui = go->AddComponent<InputBrithDialogUI>();
  ui->brithBtnText = birthText;
  DialogKit::MakeImage(go, "bg", {0, 0}, {700, 400}, LoginWidgets::HexColor("#343D5A"));
  auto field = [go](const std::string& name, float x) {
    auto* in = LoginWidgets::MakeInput(go, name);
    engine::ui::RectTransform::Of(in->gameObject())->SetAnchoredPosition({x, 40});
    in->contentType = engine::ui::ContentType::IntegerNumber;
    return in;
  };
  ui->dayInput = field("dayInput", -200);
  ui->monthInput = field("monthInput", 0);
  ui->yearInput = field("yearInput", 200);
  ui->closeBtn = DialogKit::MakeButton(go, "closeBtn", {310, 170}, {56, 56}, "X").first;
  ui->okBtn = DialogKit::MakeButton(go, "okBtn", {0, -130}, {220, 60}, Tr("OK")).first;
  return ui;
}

void InputBrithDialogUI::Awake() {
  closeBtn->onClick.AddListener([this] { Hide(); });
  okBtn->onClick.AddListener([this] {
    brithBtnText->SetText(BirthdayShown(dayInput->text(), monthInput->text(), yearInput->text()));
    Hide();
  });
  // The listeners hold pointers to the origin strings, not copies, so they compare with what the
  // latest Open stored. Typing the old value back disables OK again.
  auto typed = [this](engine::ui::InputField* in, const std::string* origin) {
    in->onValueChanged.AddListener(
        [this, origin](const std::string& t) { okBtn->SetInteractable(t != *origin); });
  };
  typed(yearInput, &originYear);
  typed(monthInput, &originMonth);
  typed(dayInput, &originDay);
  yearInput->onEndEdit.AddListener([this](const std::string&) { OnYearEnd(); });
  monthInput->onEndEdit.AddListener([this](const std::string&) { OnMonthEnd(); });
  dayInput->onEndEdit.AddListener([this](const std::string&) { OnDayEnd(); });
}

void InputBrithDialogUI::OnEnable() { Open(); }

void InputBrithDialogUI::Show() {
  // Activating an active dialog changes nothing that would bring OnEnable, so the fields are
  // refilled directly.
  if (gameObject()->activeSelf()) return Open();
  gameObject()->SetActive(true);
}

void InputBrithDialogUI::Hide() { gameObject()->SetActive(false); }

void InputBrithDialogUI::Open() {
  const BirthdayFields b = BirthdayRead(brithBtnText ? brithBtnText->text : "");
  originDay = b.day;
  originMonth = b.month;
  originYear = b.year;
  dayInput->SetTextWithoutNotify(originDay);
  monthInput->SetTextWithoutNotify(originMonth);
  yearInput->SetTextWithoutNotify(originYear);
  closeBtn->gameObject()->SetActive(true);
  okBtn->SetInteractable(false);
}

// A year of 1850 becomes 1910 and a future one becomes this year. The month is checked next, since
// a new year can lower its limit.
void InputBrithDialogUI::OnYearEnd() {
  auto v = ReadInt(yearInput->text());
  yearInput->SetTextWithoutNotify(v ? std::to_string(std::clamp(*v, minYear, Today().year))
                                    : originYear);
  OnMonthEnd();
}

void InputBrithDialogUI::OnMonthEnd() {
  auto v = ReadInt(monthInput->text());
  auto now = Today();
  // An unreadable year never equals this year, so the month may then run to 12.
  int max = ReadInt(yearInput->text()) == now.year ? now.month : 12;
  monthInput->SetTextWithoutNotify(v ? std::to_string(std::clamp(*v, 1, max)) : originMonth);
  OnDayEnd();
}

void InputBrithDialogUI::OnDayEnd() {
  auto v = ReadInt(dayInput->text());
  if (!v) return dayInput->SetTextWithoutNotify(originDay);
  auto month = ReadInt(monthInput->text());
  auto year = ReadInt(yearInput->text());
  int max = 31;
  if (month && year) {
    auto now = Today();
    max = *year == now.year && *month == now.month ? now.day : DaysIn(*month, *year);
  } else if (month) {
    // Without a year the month's length is taken from 2019, which is no leap year, so February
    // ends at 28.
    max = DaysIn(*month, 2019);
  }
  dayInput->SetTextWithoutNotify(std::to_string(std::clamp(*v, 1, max)));
}

}  // namespace quorin
