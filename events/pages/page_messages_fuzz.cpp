// Fuzzes what the event pages read from outside: web form messages, payment orders, organiser
// rank answers, team rank pages and event order pages. Each must end in an error or a value instead of throwing or
// crashing, and a refused rank answer keeps the ranks read before.
#include <cstddef>
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "events/pages/MyEventOrderUI.h"
#include "events/pages/RuzoRMainPage.h"
#include "events/pages/RuzoRMatchRankUI.h"
#include "events/pages/TeamEnrollPanel.h"
#include "home/previews/WebViewCommon.h"
#include "net/api/records/RaceData.h"

using namespace quorin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (engine::Log::SetEcho(false), true);
  (void)quiet;
  const std::string text(reinterpret_cast<const char*>(data), size);
  // Page messages and the team names typed or pasted.
  if (auto m = WebViewMessageInfo::Parse(text)) {
    (void)WebViewPay::Parse(m->message);
    (void)WebViewCommon::UrlUnescape(m->message);
  }
  std::string name;
  if (TeamEnrollPanel::NameProblem(text, &name).empty() && TeamEnrollPanel::Utf16Units(name) > 20) __builtin_trap();
  auto j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded()) return 0;
  // Individual ranks: a refusal keeps what was read.
  RuzoRMatchRankInfo ranks;
  ranks.ranks.push_back({});
  if (!RuzoRMatchRankInfo::Parse(j, ranks).empty() && ranks.ranks.size() != 1) __builtin_trap();
  RuzoRPageInfo page;
  (void)RuzoRPageInfo::Parse(j, page);
  // Team rank pages, appended to a list that already holds one page.
  api::TeamRankList list;
  list.page = 2;
  list.rows.push_back({"Kept", 1, 1, 1, nlohmann::json::array()});
  std::string error;
  const int added = api::ApplyTeamRankPage(1, j, "my_team", list, error);
  if (added < 0 && list.rows.empty()) __builtin_trap();
  // Order pages: a refused page keeps the orders and the next page number.
  EventOrderManager orders;
  orders.orders.push_back({});
  orders.pageIndex = 2;
  orders.page_count = 3;
  if (!orders.ParseMatchRankInfo(j, true).empty() && (orders.orders.size() != 1 || orders.pageIndex != 2))
    __builtin_trap();
  return 0;
}
