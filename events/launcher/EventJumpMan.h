// EventJumpMan: where a deep link, push message or home card naming an organised event takes
// the rider. The event is read from the server first; then its kind, time gates and the
// organiser's enrolment rules decide between going straight into the ride (devices checked,
// route or media fetched), the event page, the organiser's mini-program, or a message saying why
// not. The link dispatcher hands it jump types 2 and 3.
//
//   EventJumpMan::HandleEvent(7001);
//
// Main thread only; each step waits for its request's reply.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "shell/RideTypes.h"

namespace quorin {

struct EventInfo;

class EventJumpMan {
 public:
  // Neighbours; absent ones use the session, the page manager, the root's dialogs, the device
  // pages and the launcher.
  struct Hooks {
    // Reads the event's detail; `done(true)` once it is the selected event.
    std::function<void(int eid, std::function<void(bool ok)> done)> fetchDetail;
    std::function<void()> openDetailPage;
    std::function<void(const std::string& text)> toast;  // language key or fixed text
    // A one-button (`twoButtons` false) or two-button dialog titled "Tips".
    std::function<void(const std::string& text, bool twoButtons, const std::string& confirm)> dialog;
    std::function<void(MatchType mode, std::function<void()> ready)> checkDevices;
    std::function<void(const EventInfo& e)> enter;         // the launcher's entry
    std::function<void(const EventInfo& e)> enterMusicTeam;
    // The route file of an event on an imported route; `ok` with its bytes, `fail` otherwise.
    std::function<void(const EventInfo& e, std::function<void(const std::vector<uint8_t>&)> ok,
                       std::function<void()> fail)>
        fetchRoute;
    std::function<std::string(const std::vector<uint8_t>& bytes)> parseRoute;  // "" or the error
    std::function<bool()> tryOpenWechat;
    std::function<bool(const std::string& url)> openUrl;  // the shell's outside-link service
  };
  static inline Hooks hooks;

  static void HandleEvent(int eid);
  static void HandleEnterEvent();
  static void EnterEvent(int eid);
  static void EnterFunc();
  static void TipUI(const std::string& msg);

  // The keys of the texts of the two failed reads (Toast shows them through Tr).
  static constexpr const char* kNotFound = "该比赛/团练不存在";  // not shown: a key, see above
  static constexpr const char* kOffline = "该比赛/团练已下线";  // not shown: a key, see above
};

}  // namespace quorin
