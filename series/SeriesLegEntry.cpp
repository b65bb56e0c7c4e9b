/*
 * Takes a selected leg through enrolment, the access check and the entry that fits its type, as a
 * chain of callbacks. Enter asks the server and then hands over to the event race hook or to
 * EnterCompetition, which first obtains a route profile or map lines. The callbacks hold the
 * shared leg, so it outlives a new parse of its series. `done` is handed along the chain, so a new
 * early exit has to call it too.
 */
#include "series/SeriesLegEntry.h"

#include "engine/text/Texts.h"
#include "engine/Log.h"
#include "net/api/ApiCall.h"
#include "series/SeriesManager.h"
#include "shell/GameController.h"
#include "shell/I18N.h"

namespace quorin {

namespace {

void Call(const SeriesLegEntry::Done& f) {
  if (f) f();
}

void Message(const std::string& text, bool copyTeam) {
  auto& h = SeriesLegEntry::hooks;
  if (h.showMessage) h.showMessage(text, copyTeam);
  else engine::Log::Warning("[Series] ", text);
}

// Marks the ride as a series ride. It runs from the success callbacks only, ahead of `done`, so a
// failed entry leaves the flag as it was.
void Entered() {
  if (auto* gc = GameController::manager) gc->isSeries = true;
}

}  // namespace

// Both required fields are checked before `out` is written, so a rejected answer leaves it
// untouched. `box` is optional: absent or not an integer, it reads as 0.
std::string SeriesLegEntry::ParseAccess(const nlohmann::json& data, SeriesAccess& out) {
  if (!data.is_object()) return "access: not an object";
  auto a = data.find("access");
  if (a == data.end() || !a->is_boolean()) return "access: missing or not a flag";
  auto m = data.find("msg");
  if (m == data.end() || !m->is_string()) return "access: msg missing or not a text";
  out.access = a->get<bool>();
  out.msg = m->get<std::string>();
  out.box = 0;
  if (auto b = data.find("box"); b != data.end() && b->is_number_integer()) out.box = b->get<int>();
  return "";
}

void SeriesLegEntry::Enter(SeriesLegPtr leg, Done done, bool fromLink) {
  if (!leg) return Call(done);
  auto* sm = SeriesManager::Instance();
  sm->Select(leg);
  // The leg is already selected at this point, even when the rider turns out not to be enrolled
  // and no request is sent.
  if (!leg->enrolled) {
    if (fromLink) return Call(done);
    const std::string intro = sm->selectedEntranceEventInfo ? sm->selectedEntranceEventInfo->introUrl : "";
    if (hooks.openEnrolment) hooks.openEnrolment(intro);
    return Call(done);
  }
  api::ApiCall::ShowOverlay();
  api::ApiCall::Get(
      "/api/v2/match/series/access/" + std::to_string(leg->meid),
      [leg, done, fromLink](const nlohmann::json& data) -> std::string {
        SeriesAccess access;
        if (std::string err = ParseAccess(data, access); !err.empty()) return err;
        api::ApiCall::HideOverlay();
        if (!access.access) {
          // The team invitation copy is offered only for box 1 and only when the rider pressed the
          // start button; a link gets the plain message.
          Message(access.msg, !fromLink && access.box == 1);
          Call(done);
          return "";
        }
        if (leg->type == 1) {
          if (!hooks.enterEvent) {
            Call(done);
            return "";
          }
          hooks.enterEvent(static_cast<int>(leg->eid),
                           [done] {
                             Entered();
                             Call(done);
                           },
                           done);
          return "";
        }
        // The device check may answer later, so the continuation holds its own copies of the leg
        // and `done`. Without a check hook it runs at once.
        auto go = [leg, done] { EnterCompetition(leg, done); };
        if (hooks.checkDevices) hooks.checkDevices(MatchType::Competition, go);
        else go();
        return "";
      },
      [done](int64_t code) {
        api::ApiCall::HideOverlay();
        engine::Log::Warning("[Series] access check failed: ", code);
        Call(done);
      });
}

void SeriesLegEntry::EnterCompetition(SeriesLegPtr leg, Done done, bool isObserver) {
  if (!leg || !hooks.enterCompetition) return Call(done);
  // Shared last step of both route kinds: a real-route leg passes an empty list, a map leg the
  // lines just read.
  auto enter = [leg, done, isObserver](std::vector<int64_t> lines) {
    hooks.enterCompetition(leg, std::move(lines),
                           [done] {
                             Entered();
                             Call(done);
                           },
                           done, isObserver);
  };
  if (leg->isfitLine) {
    if (!leg->pb) {
      // A real-route leg without its profile file must not ride whatever profile was last
      // loaded: the profile is emptied and the entry stops.
      if (hooks.clearRoute) hooks.clearRoute();
      Message(Tr("The route could not be loaded. Please try again."), false);
      return Call(done);
    }
    if (!hooks.getFitData) return Call(done);
    hooks.getFitData(
        leg->meid, leg->pb_hash, *leg->pb,
        [enter, done](const std::vector<uint8_t>& bytes) {
          // A missing loader counts as a failed load, while a missing routeLoaded hook counts as
          // loaded. With both present, the bytes must load without an error and a profile must
          // then be reported, or the room is not entered.
          std::string err = hooks.loadRoute ? hooks.loadRoute(bytes) : "no route profile";
          if (!err.empty() || (hooks.routeLoaded && !hooks.routeLoaded())) {
            engine::Log::Warning("[Series] the leg's route file cannot be ridden: ", err);
            Message(Tr("The route could not be loaded. Please try again."), false);
            return Call(done);
          }
          enter({});
        },
        done);
    return;
  }
  // A leg on map lines: its lines from the server first.
  api::ApiCall::Get(
      "/api/v2/match/event/" + std::to_string(leg->eid) + "/lines",
      [leg, enter](const nlohmann::json& data) -> std::string {
        // The lines are parsed into the shared leg itself, so other holders of this leg see them
        // as well; the entry gets a copy.
        if (std::string err = ParseLegLines(data, *leg); !err.empty()) return err;
        enter(leg->lines);
        return "";
      },
      [done](int64_t code) {
        engine::Log::Warning("[Series] the leg's lines could not be read: ", code);
        Call(done);
      });
}

}  // namespace quorin
