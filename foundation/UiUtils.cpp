#include "foundation/UiUtils.h"

#include "engine/Log.h"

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
  int id = Jumps().ruzoRId ? Jumps().ruzoRId() : 0;
  if (id > 0 && Jumps().showRuzoRMainPage) Jumps().showRuzoRMainPage();
}

std::string UiUtils::Two(int n) { return n <= 9 ? "0" + std::to_string(n) : std::to_string(n); }

std::string UiUtils::parseTimeSeconds(int t, int type) {
  auto s = [](int v) { return std::to_string(v); };
  if (t < 60) return Two(t) + "秒";
  if (t < 3600) return Two(t / 60) + "分" + Two(t % 60) + "秒";
  int days = t / 86400, hours = (t % 86400) / 3600, minutes = (t % 3600) / 60, seconds = t % 60;
  if (t < 86400) {
    if (type != 0) return Two(hours) + "时" + Two(minutes) + "分";
    return s(hours) + "时" + s(minutes) + "分" + s(seconds) + "秒";
  }
  if (type != 0) return s(days) + "天" + Two(hours) + "时" + Two(minutes) + "分";
  return s(days) + "天" + s(hours) + "时" + s(minutes) + "分" + s(seconds) + "秒";
}

}  // namespace quorin
