/*
 * Holds one process-wide set of page callbacks that the jumps call through, and builds duration
 * texts by passing a pattern and its figures to Tr. SetPageJumps has to run before a jump can have
 * any effect.
 */
#include "foundation/UiUtils.h"

#include "engine/Log.h"
#include "engine/text/Texts.h"

namespace quorin {
namespace {

UiUtils::PageJumps& Jumps() {
  static UiUtils::PageJumps jumps;
  return jumps;
}

}  // namespace

void UiUtils::SetPageJumps(PageJumps jumps) { Jumps() = std::move(jumps); }

UiUtils::PageJumps UiUtils::GetPageJumps() { return Jumps(); }

void UiUtils::jumpToUserMainPage(int userId) {
  if (!Jumps().showUserPage) {
    engine::Log::Warning("[UI] no user page to jump to");
    return;
  }
  Jumps().showUserPage(userId);
}

void UiUtils::setRuzoRId(int ruzorId) {
  if (Jumps().setRuzoRId) Jumps().setRuzoRId(ruzorId);
}

void UiUtils::jumpToRuzoRMainPage() {
  // Without a ruzoRId callback the id counts as 0, so the page stays closed just as it does when
  // no id is stored.
  int id = Jumps().ruzoRId ? Jumps().ruzoRId() : 0;
  if (id > 0 && Jumps().showRuzoRMainPage) Jumps().showRuzoRMainPage();
}

std::string UiUtils::Two(int n) { return n <= 9 ? "0" + std::to_string(n) : std::to_string(n); }

std::string UiUtils::parseTimeSeconds(int t, int type) {
  // The figures in the language's own units and order.
  if (t < 60) return Tr("{0}秒", Two(t));
  if (t < 3600) return Tr("{0}分{1}秒", Two(t / 60), Two(t % 60));
  // Each remainder feeds the next smaller unit: 90061 s gives 1 day, 1 hour, 1 minute and 1
  // second.
  int days = t / 86400, hours = (t % 86400) / 3600, minutes = (t % 3600) / 60, seconds = t % 60;
  if (t < 86400) {
    if (type != 0) return Tr("{0}时{1}分", Two(hours), Two(minutes));
    return Tr("{0}时{1}分{2}秒", hours, minutes, seconds);
  }
  if (type != 0) return Tr("{0}天{1}时{2}分", days, Two(hours), Two(minutes));
  return Tr("{0}天{1}时{2}分{3}秒", days, hours, minutes, seconds);
}

}  // namespace quorin
