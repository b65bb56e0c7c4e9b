#include "results/finish/ResultText.h"
#include "engine/text/Texts.h"

#include <cstdio>

#include "foundation/UtilText.h"
#include "shell/GameController.h"
#include "shell/I18N.h"
#include "shell/RideModeUtil.h"

namespace quorin::ResultText {

std::string Format(double v, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  std::string s = buf;
  if (s == "-0" || s == "-0.0" || s == "-0.00") s.erase(0, 1);
  return s;
}

std::string Time(double seconds) { return seconds > 0 ? Util::SecondToStringWithFormat(seconds, "m:s:c") : "--"; }

std::string Ratio(double value, double by, int decimals) { return by > 0 ? Format(value / by, decimals) : "--"; }

std::string GameName(MatchType type) {
  auto* gc = GameController::manager;
  std::string name = gc ? Util::GetGameName(type, gc->rideSelections) : "";
  // A free ride on no chosen route has no name of its own: its title says what it was.
  if (name.empty() && (type == MatchType::FreeRide || type == MatchType::Relax)) {
    name = Tr("Free ride");
  }
  return name;
}

}  // namespace quorin::ResultText
