// Fuzzes the readers of the content replies (home page, start page, broadcasts, activities, help
// messages, questionnaire, class video, explore map): each takes any JSON value and must return
// an error instead of throwing or crashing, and leave what it refused unchanged.
#include <cstddef>
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "net/api/records/ContentRecords.h"

using namespace quorin::api;

namespace {

// Runs `parse` on a record holding a marker; a refused value must keep the marker.
template <typename T, typename F, typename M>
void Check(F parse, M mark, bool (*kept)(const T&)) {
  // Callers name T explicitly. The `kept` lambda has to convert to a function pointer, and
  // deduction doesn't look through that conversion, so it must also be free of captures.
  T rec;
  mark(rec);
  // An empty text means success, and the marker may then be overwritten. Only an error together
  // with a lost marker traps, which ends the process so that the fuzzer records the input.
  if (!parse(rec).empty() && !kept(rec)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A static initializer runs once, so the log echo is switched off on the first input and stays
  // off for the following ones.
  static bool quiet = (quorin::engine::Log::SetEcho(false), true);
  (void)quiet;
  std::string text(reinterpret_cast<const char*>(data), size);
  auto j = nlohmann::json::parse(text, nullptr, false);
  // Only text that isn't JSON is skipped. A bare number, string or array goes on, so the readers
  // also meet a root of the wrong type.
  if (j.is_discarded()) return 0;

  Check<HomepageMsgInfo>([&](HomepageMsgInfo& r) { return ParseHomepageMsgInfo(j, 3, r); },
                         [](HomepageMsgInfo& r) { r.curChallengeTitle = "kept"; },
                         [](const HomepageMsgInfo& r) { return r.curChallengeTitle == "kept"; });
  (void)ReadShowTrainingCamp(j);
  // For lists the marker is the count: one default entry, so an entry added or removed before the
  // refusal is noticed.
  Check<OrderActivityAndNotice>([&](OrderActivityAndNotice& r) { return ParseOrderActivityAndNotice(j, r); },
                                [](OrderActivityAndNotice& r) { r.notice.resize(1); },
                                [](const OrderActivityAndNotice& r) { return r.notice.size() == 1; });
  Check<HomepageIndexData>([&](HomepageIndexData& r) { return ParseHomepageIndexData(j, r); },
                           [](HomepageIndexData& r) { r.match = "kept"; },
                           [](const HomepageIndexData& r) { return r.match == "kept"; });
  Check<QuickPlayPage>([&](QuickPlayPage& r) { return ParseQuickPlayPage(j, r); },
                       [](QuickPlayPage& r) { r.musicMatchMwid = -7; },
                       [](const QuickPlayPage& r) { return r.musicMatchMwid == -7; });
  Check<std::vector<BroadcastData>>([&](std::vector<BroadcastData>& r) { return ParseBroadcastList(j, r); },
                                    [](std::vector<BroadcastData>& r) { r.resize(1); },
                                    [](const std::vector<BroadcastData>& r) { return r.size() == 1; });
  // Size and key are both checked, since a partly filled map could keep "kept" and still have
  // gained entries.
  Check<std::map<std::string, ActiveInfo>>(
      [&](std::map<std::string, ActiveInfo>& r) { return ParseActivityList(j, r); },
      [](std::map<std::string, ActiveInfo>& r) { r["kept"] = {}; },
      [](const std::map<std::string, ActiveInfo>& r) { return r.size() == 1 && r.count("kept") == 1; });
  // This reader appends, so a success may leave more than one item; a refusal halfway must not
  // leave the items read so far.
  Check<std::vector<HelpUIDataItem>>([&](std::vector<HelpUIDataItem>& r) { return AppendHelpItems(j, r); },
                                     [](std::vector<HelpUIDataItem>& r) { r.resize(1); },
                                     [](const std::vector<HelpUIDataItem>& r) { return r.size() == 1; });
  Check<RecommendWorkoutCat>([&](RecommendWorkoutCat& r) { return ParseRecommendWorkoutCat(j, r); },
                             [](RecommendWorkoutCat& r) { r.msgType = -7; },
                             [](const RecommendWorkoutCat& r) { return r.msgType == -7; });
  Check<VideoDetailData>([&](VideoDetailData& r) { return ParseVideoDetail(j, r); },
                         [](VideoDetailData& r) { r.Error = "kept"; },
                         [](const VideoDetailData& r) { return r.Error == "kept"; });
  Check<ExploreFreeRideMapDetail>([&](ExploreFreeRideMapDetail& r) { return ParseExploreMapDetail(j, r); },
                                  [](ExploreFreeRideMapDetail& r) { r.map.name = "kept"; },
                                  [](const ExploreFreeRideMapDetail& r) { return r.map.name == "kept"; });
  return 0;
}
