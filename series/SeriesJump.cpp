/*
 * Follows a series link through two chained requests: the series list to find and select the
 * series, then its detail to find and select the leg. Each reply first compares its link number
 * with the newest one, before it touches the selection or shows anything.
 */
#include "series/SeriesJump.h"
#include "engine/text/Texts.h"

#include "engine/Log.h"
#include "series/SeriesLegEntry.h"
#include "series/SeriesManager.h"
#include "shell/I18N.h"

namespace quorin {

namespace {

// Each link takes the next number; a reply whose link is no longer the newest is dropped.
int& Newest() {
  static int n = 0;
  return n;
}

void Toast(const std::string& text) {
  if (SeriesJump::hooks.toast) SeriesJump::hooks.toast(text);
  else engine::Log::Warning("[Series] ", text);
}

}  // namespace

void SeriesJump::Handle(int mid, int meid) {
  const int link = ++Newest();
  auto* sm = SeriesManager::Instance();
  sm->GetEntranceData([link, mid, meid] {
    // If link 5 arrives while link 4 waits, Newest() is 5 and the replies of link 4 stop here or
    // at the same check below.
    if (link != Newest()) return;
    auto* store = SeriesManager::Instance();
    const SeriesEntranceInfo* found = nullptr;
    for (const auto& s : store->seriesEntranceInfoList)
      if (s.mid == mid) {
        found = &s;
        break;
      }
    if (!found) return Toast(Tr("该系列赛不存在"));
    store->Select(*found);
    // Copied out now because `found` points into the list, which another list reply may refill
    // before the detail arrives.
    const bool enrolled = found->vudu_enrolled;
    store->GetDetailData([link, mid, meid, enrolled] {
      if (link != Newest()) return;
      auto* s = SeriesManager::Instance();
      auto it = s->SeriesDetailInfoDic.find(mid);
      if (it == s->SeriesDetailInfoDic.end()) return;
      SeriesLegPtr leg = SeriesManager::GetSeriesEventInfo(it->second, meid);
      if (!leg) return Toast(Tr("该系列赛不包含此比赛"));
      s->Select(leg);
      if (!enrolled) {
        if (hooks.openDetail) hooks.openDetail();
        return;
      }
      switch (leg->status) {
        case 1: return Toast(Tr("该系列赛内比赛尚未开始"));
        case 2: return SeriesLegEntry::Enter(leg, {}, true);
        case 3: return Toast(Tr("The game is over"));
        default: return;
      }
    });
  });
}

}  // namespace quorin
