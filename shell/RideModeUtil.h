// Facts about a ride that depend on its mode: names, server ids, record types, steering lines,
// loading texts. They read the selected descriptors (RideSelections) and never change state.
//
//   int type = Util::GetGameType(false, MatchType::FreeRide);   // 12
//   auto lines = Util::GetLinesByMatchType(MatchType::FreeRide, selections);
//
// Main thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "shell/RideTypes.h"

namespace quorin::Util {

// Looks up language texts; the shell installs I18N::GetText here.
using TextLookup = std::string (*)(const std::string& key);

// The mode's own name ("FreeRide", "RowerRoomMatch"), as click logs and the survey use it.
const char* MatchTypeName(MatchType t);

std::string GetMatchNameByMatchType(MatchType t, const RideSelections& s);
// The current ride's name (differs from GetMatchNameByMatchType for FreeRow and RowerRoomMatch).
std::string GetGameName(MatchType current, const RideSelections& s);
std::string GetCurMatchTypeName(MatchType t, TextLookup text);
std::string GetTipStrByCurMatchType(MatchType t, const RideSelections& s, TextLookup text);
// Fixed table indexed 0..17; "" outside it.
std::string GetCurMatchTypeNameForRec(int t);

int GetMatchId(MatchType t, const RideSelections& s);
int GetChatMatchId(MatchType t, const RideSelections& s);
int GetContentId(MatchType t, const RideSelections& s);
int GetParentId(MatchType t, const RideSelections& s, bool isSeries);
// The id of what the rider is riding, as text, for the riding-setting clicks: the free-ride
// route's line, the workout, the series leg, the event, the music class, the room's or rower
// room's event, the rowing course or the imported route; "" when the mode has none or nothing
// is selected.
std::string GetShareBehaviorId(MatchType t, const RideSelections& s);

bool GetIsSteeringFeelByMatchType(MatchType t, const RideSelections& s);
// The steering lines of the mode's descriptor, or nullopt.
std::optional<std::vector<int>> GetLinesByMatchType(MatchType t, const RideSelections& s);
std::optional<int> GetStartLine(const ExploreStage& stage);

// Record type sent with uploads and shares.
int GetGameType(bool isSpinning, MatchType t);
// Written with the activity start of the ride record.
int GetActStartSymbol(MatchType current);
// The low 16 bits of `symbol` in the music classes and races, else 0.
uint32_t GetSymbolData(uint32_t symbol, MatchType current);
inline int GetPlatformID() { return 12; }
bool IsShowPowerChart(MatchType current, const RideSelections& s);

// The font resource name of a style for a language ("" for an unknown style).
std::string GetFontByType(FontType type, const std::string& currentLang);

}  // namespace quorin::Util
