// Fuzzes the readers of the social, reward and equipment replies: each takes any JSON value and
// must return an error instead of throwing or crashing, and leave what it refused unchanged.
#include <cstddef>
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "net/api/records/SocialRecords.h"

using namespace quorin::api;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A function-local static is initialised once, so the log echo is switched off on the first
  // input and stays off for later ones.
  static bool quiet = (quorin::engine::Log::SetEcho(false), true);
  (void)quiet;
  auto j = nlohmann::json::parse(std::string(reinterpret_cast<const char*>(data), size), nullptr, false);
  // With exceptions turned off, malformed text yields a discarded value, so only well-formed JSON
  // of any shape reaches the readers.
  if (j.is_discarded()) return 0;

  AvatarCatalogue avatars;
  // The marker differs from a fresh catalogue's value, so a refused reply that merely reset the
  // output is caught too.
  avatars.curAid = "kept";
  if (!ParseAvatarList(j, avatars).empty() && avatars.curAid != "kept") __builtin_trap();

  EquipCatalogue catalogue;
  catalogue.acquiredEquip["kept"] = 1;
  if (!ParseEquipCatalogue(j, catalogue).empty() && !catalogue.acquiredEquip.count("kept")) __builtin_trap();
  EquipTable table;
  table.items.resize(1);
  if (!ParseEquipTable(j, table).empty() && table.items.size() != 1) __builtin_trap();
  // After a refusal this still visits the one default item, which has no attribute.
  for (const auto& e : table.items) (void)ToUserEquipment(e);
  (void)table.GetEquipInfoByEquipType("bicycle", 1'700'000'000'000);

  MedalList medals;
  medals.totalMedalCount = -7;
  if (!ParseMedalList(j, medals).empty() && medals.totalMedalCount != -7) __builtin_trap();
  MedalInfo medal;
  (void)ParseMedalInfo(j, medal);
  std::vector<ReleasedMedal> released;
  std::string entryError;
  (void)ParseReleasedMedals(j, released, entryError);

  MatchUserInfo page;
  page.uid = -7;
  MedalList pageMedals;
  pageMedals.totalMedalCount = -7;
  // One reader fills two outputs, so a refusal must leave both markers in place.
  if (!ParseMatchUserInfo(j, page, pageMedals).empty() && (page.uid != -7 || pageMedals.totalMedalCount != -7))
    __builtin_trap();
  std::vector<FollowInfo> follows(2);
  if (!ParseFollowList(j, true, follows).empty() && follows.size() != 2) __builtin_trap();

  QuickFriendList friends;
  friends.friendInfoList.resize(2);
  // Adding is requested because a read without it starts by emptying the list.
  if (!ParseFriendPage(j, true, friends).empty() && friends.friendInfoList.size() != 2) __builtin_trap();
  return 0;
}
