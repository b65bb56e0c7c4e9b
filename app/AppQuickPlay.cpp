#include "app/AppQuickPlay.h"

#include <memory>

#include <nlohmann/json.hpp>

#include "app/AppRide.h"
#include "app/AppRowing.h"
#include "engine/Log.h"
#include "home/HomeKit.h"
#include "home/HomepageUI.h"
#include "rooms/openroom/DateRidingManager.h"
#include "rooms/openroom/DateRidingUI.h"
#include "rooms/quickplay/QuickPlayManager.h"
#include "rooms/quickplay/QuickPlayUI.h"
#include "rowing/rooms/RowerRoomManager.h"
#include "shell/ManagerSlots.h"
#include "shell/Resources.h"
#include "shell/UIManager.h"

namespace quorin::app {
namespace {

void InstallPages() {
  Resources::RegisterTemplate("Pages/QuickPlayUI", [](engine::GameObject* parent) {
    return QuickPlayUI::Build(parent)->gameObject()->shared_from_this();
  });
  Resources::RegisterTemplate("Pages/DateRidingUI", [](engine::GameObject* parent) {
    return DateRidingUI::Build(parent)->gameObject()->shared_from_this();
  });
  Resources::AddPageNames({{"QuickPlayUI", "QuickPlayUI"}, {"DateRidingUI", "DateRidingUI"}});
}

}  // namespace

void InstallQuickPlay() {
  InstallPages();
  ManagerSlots::Install(5, "quickPlayManager", [] { return std::make_unique<QuickPlayManager>(); });
  ManagerSlots::Install(44, "dateRidingMan", [] { return std::make_unique<DateRidingManager>(); });
  // The dispatcher's modes that live after the rooms.
  Util::joinHooks.joinFreeRow = [] {
    StartFreeRow([](bool entered) {
      if (!entered) engine::Log::Warning("[QuickPlay] free rowing could not be entered");
    });
  };
  Util::joinHooks.rowerRoomHall = [](const std::string& name) {
    if (auto* rooms = RowerRoomManager::Instance()) rooms->roomHallEntryName = name;
  };
  // Leaving an open room over its ride deletes that ride's own record file.
  DateRidingRoomUI::runningRecordFile = []() -> std::string {
    return RideComposition::current ? RideComposition::current->record.man.FullName() : std::string();
  };
  // Back home from an open room's ride, the open-room page takes the rider back into the room.
  HomepageUI::hooks.returnToOpenRoom = [] {
    DateRidingManager* m = DateRidingManager::Instance();
    if (m && m->isKeepDateRiding) HomeKit::ShowPage(UIPageType::DateRidingUI);
  };
}

}  // namespace quorin::app
