// The way from a shown series leg into its ride: enrolment for a rider not enrolled, the server's
// access check, then the leg's race entry (an organised event race) or its competition entry (on
// a real-world route file or on lines of a map). Every outcome ends in `done`, so the start
// button becomes touchable again.
//
//   SeriesLegEntry::Enter(SeriesManager::Instance()->selectedSeriesEventInfo, [btn] { btn->SetInteractable(true); });
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "series/SeriesRecords.h"
#include "shell/RideTypes.h"

namespace quorin {

struct SeriesAccess {
  bool access = false;
  std::string msg;
  int box = 0;  // 1: the refusal concerns the rider's series team
};

class SeriesLegEntry {
 public:
  using Done = std::function<void()>;
  // What the entry calls outside the series store (the app installs them).
  struct Hooks {
    // A rider not enrolled: the series' introduction page takes the enrolment.
    std::function<void(const std::string& introUrl)> openEnrolment;
    // The device check of `mode`; `pass` when the rider may go on.
    std::function<void(MatchType mode, std::function<void()> pass)> checkDevices;
    // The event race of a leg: the event's detail read and the race entered (`entered` on
    // success, `failed` else).
    std::function<void(int eid, Done entered, Done failed)> enterEvent;
    // A leg's route file (by the leg id and hash: the route cache), as bytes.
    std::function<void(int64_t meid, const std::string& hash, const std::string& url,
                       std::function<void(const std::vector<uint8_t>&)> got, Done failed)>
        getFitData;
    // Loads route-file bytes into the route profile (fresh cursor); "" or why not.
    std::function<std::string(const std::vector<uint8_t>& bytes)> loadRoute;
    // Empties the route profile; whether a profile is loaded.
    std::function<void()> clearRoute;
    std::function<bool()> routeLoaded;
    // The room entry of a competition ride on the leg (`lines` empty for a real-route leg), as a
    // rider or as a spectator (`observer`: the ride is watched, the spectator mode on).
    std::function<void(SeriesLegPtr leg, std::vector<int64_t> lines, Done entered, Done failed, bool observer)>
        enterCompetition;
    // A message dialog: title "Tips", `text`; `copyTeam` offers the team invitation copy.
    std::function<void(const std::string& text, bool copyTeam)> showMessage;
  };
  static inline Hooks hooks;

  // Reads an access answer ({"access": bool, "msg": text, "box": 1}); "" or why not.
  static std::string ParseAccess(const nlohmann::json& data, SeriesAccess& out);
  // Enters `leg` of the selected series as the rider pressing its start button. A series link
  // (`fromLink`) leaves a leg the rider is not enrolled in alone and shows a refusal plainly.
  static void Enter(SeriesLegPtr leg, Done done, bool fromLink = false);
  // The competition entry of `leg` (after the access and device checks), or the spectator
  // entry of a running leg (`isObserver`: no checks, the leg watched).
  static void EnterCompetition(SeriesLegPtr leg, Done done, bool isObserver = false);
};

}  // namespace quorin
