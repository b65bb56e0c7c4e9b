/*
 * Keeps one table of factories by slot number and one fixed list of slots. Install checks a
 * request against the list before it stores the factory, and BuildAll later walks the list, not
 * the table, so the order of installation has no effect on the order of construction.
 */
#include "shell/ManagerSlots.h"

#include <map>

#include "engine/Log.h"

namespace quorin {
namespace {
// A local static is created on first use, so a subsystem may install its factory during static
// initialisation, whichever source file is initialised first.
std::map<int, ManagerSlots::Factory>& Factories() {
  static std::map<int, ManagerSlots::Factory> f;
  return f;
}
}  // namespace

const std::vector<ManagerSlots::Slot>& ManagerSlots::Order() {
  // The message hub (slot 35) is the root's own member and is built in this position.
  static const std::vector<Slot> order = {
      {1, "eventOrderMan"},        {2, "userDeviceMan"},        {3, "routeDataMan"},
      {4, "homepageMsgMan"},       {5, "quickPlayManager"},     {6, "avatarManager"},
      {7, "activityMan"},          {8, "equipMan"},             {9, "roomMan"},
      {10, "freeRideMan"},         {11, "fitRouteManager"},     {12, "freeRowerMan"},
      {13, "fitReader"},           {14, "trainingMan"},         {15, "joinEventManager"},
      {16, "quickJumpManager"},    {17, "eventManager"},        {18, "matchRankMan"},
      {19, "mapAdventureStatus"},  {20, "legUpdataStatus"},     {21, "sprintPointUpdateStatus"},
      {22, "voiceMan"},            {23, "matchCompleteManager"}, {24, "recordUploadMan"},
      {25, "activityCtrlMan"},     {26, "slopeTransMan"},       {27, "inputMan"},
      {28, "scoreMan"},            {29, "helpUIDataManager"},   {30, "questionMan"},
      {31, "countryMan"},          {32, "activityRecordManager"}, {33, "musicMan"},
      {34, "addressableManager"},  {35, "tinyMsgHub"},          {36, "musicFreeRideMan"},
      {37, "guideManager"},        {38, "musicDownloadManager"}, {39, "seriesManager"},
      {40, "campManager"},         {41, "bulletScreenManager"}, {42, "broadcastMan"},
      {43, "medalManager"},        {44, "dateRidingMan"},       {45, "rowerRoomManager"},
      {46, "roomManager"},         {47, "adSpaceManager"},      {48, "userActivityMan"},
      {49, "evaluationManager"},   {50, "videoManager"},        {51, "musicMatchManager"},
      {52, "customerManager"},     {53, "exploreFreeRideMgr"},  {54, "taskFinish"},
      {55, "roadFeelManager"},     {56, "achivementMan"},       {57, "systemCopyBuffer"},
  };
  return order;
}

// Number and name must both match, which catches a factory meant for another slot: 26 with
// "slopeTransMan" is taken, 26 with "inputMan" is logged and refused. Slot 35 is refused under its
// own name too, since the root holds the hub itself. A second install in the same slot replaces
// the first.
bool ManagerSlots::Install(int number, const std::string& field, Factory factory) {
  for (const auto& s : Order())
    if (s.number == number && field == s.field && number != 35) {
      Factories()[number] = std::move(factory);
      return true;
    }
  engine::Log::Error("[Root] no manager slot ", number, " named ", field);
  return false;
}

// Affects later builds only; managers already built belong to whoever called BuildAll.
void ManagerSlots::Uninstall(int number) { Factories().erase(number); }

bool ManagerSlots::IsInstalled(int number) { return Factories().count(number) > 0; }

// Slots without a usable factory are skipped, so the result can be shorter than the list, and each
// manager comes with its number. With 26 installed first and 3 second, 3 is still built first.
std::vector<std::pair<int, std::unique_ptr<RootManager>>> ManagerSlots::BuildAll() {
  std::vector<std::pair<int, std::unique_ptr<RootManager>>> built;
  for (const auto& s : Order()) {
    auto it = Factories().find(s.number);
    if (it == Factories().end() || !it->second) continue;
    built.emplace_back(s.number, it->second());
  }
  return built;
}

}  // namespace quorin
