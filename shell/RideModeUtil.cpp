/*
 * Answers questions about a ride by switching on its MatchType and reading the one descriptor in
 * RideSelections that belongs to that mode. Nothing is cached or kept between calls, so the
 * answers follow whatever selections the caller passes in. A missing descriptor is a normal case:
 * names come back empty, ids as -1, parent ids as 0 and steering lines as nullopt. Most lookups
 * stand alone, but the chat, content and ride-name variants override a few modes and hand the rest
 * to a base lookup. The two steering queries share one helper that picks the descriptor.
 */
#include "shell/RideModeUtil.h"

#include <cstdlib>

#include "engine/Log.h"
#include "engine/text/Texts.h"

namespace quorin::Util {

// Returns string literals, so the pointer stays valid for the whole run and must not be freed. The
// switch has no default, which lets a compiler with switch warnings point out a newly added mode
// that lacks a name here.
const char* MatchTypeName(MatchType t) {
  switch (t) {
    case MatchType::Relax: return "Relax";
    case MatchType::Workout: return "Workout";
    case MatchType::FreeRide: return "FreeRide";
    case MatchType::Competition: return "Competition";
    case MatchType::Match: return "Match";
    case MatchType::TeamWorkout: return "TeamWorkout";
    case MatchType::MusicWorkout: return "MusicWorkout";
    case MatchType::MusicFreeRide: return "MusicFreeRide";
    case MatchType::MusicTeam: return "MusicTeam";
    case MatchType::MusicMatch: return "MusicMatch";
    case MatchType::DateRidingMatch: return "DateRidingMatch";
    case MatchType::FreeRow: return "FreeRow";
    case MatchType::RowMusicWorkout: return "RowMusicWorkout";
    case MatchType::ExploreFreeRide: return "ExploreFreeRide";
    case MatchType::RowerRoomMatch: return "RowerRoomMatch";
    case MatchType::DateRidingWorkout: return "DateRidingWorkout";
    case MatchType::FitRoute: return "FitRoute";
    case MatchType::None: return "None";
  }
  // Reached only by a number cast to MatchType that matches no enumerator, such as 6, which the
  // enum skips.
  return "";
}
namespace {

using M = MatchType;

// A null lookup pointer gives an empty text, so callers may pass nullptr before a language table
// is available.
std::string Lookup(TextLookup text, const std::string& key) { return text ? text(key) : std::string(); }

// Works for each descriptor type with a `name` member; an unselected descriptor gives "" where
// reading the empty optional would be undefined.
template <typename T>
std::string NameOf(const std::optional<T>& d) {
  return d ? d->name : std::string();
}

// The descriptor fields that steering reads, for the modes that steer.
struct Steering {
  // Stays false when the mode does not steer, when nothing is selected, or when a fit-line event
  // is held back; `on` and `lines` then keep their defaults.
  bool exists = false;
  bool on = false;
  // The unparsed comma-separated ids; GetLinesByMatchType splits them.
  std::string lines;
};

// `forLines` matters only for Competition: a fit-line series event still counts as steering, but
// it offers no lines to choose. Both public steering queries go through here so that they agree on
// which descriptor a mode uses.
Steering SteeringOf(M t, const RideSelections& s, bool forLines) {
  Steering st;
  // Generic because the descriptors are unrelated structs that merely share the field names
  // isSteeringFeel and steeringFeel. An empty optional leaves `st` untouched.
  auto take = [&](const auto& d) {
    if (!d) return;
    st.exists = true;
    st.on = d->isSteeringFeel;
    st.lines = d->steeringFeel;
  };
  switch (t) {
    case M::Relax:
    case M::FreeRide:
    case M::MusicFreeRide: take(s.freeRide); break;
    case M::Competition:
      // With a fit-line event, a call for the flag takes the descriptor while a call for the lines
      // skips it, so the latter ends with `exists` false.
      if (s.seriesEvent && !(forLines && s.seriesEvent->isfitLine)) take(s.seriesEvent);
      break;
    case M::Match: take(s.event); break;
    case M::DateRidingMatch: take(s.roomDetail); break;
    case M::ExploreFreeRide: take(s.exploreMapDetail); break;
    default: break;
  }
  return st;
}

}  // namespace

// Modes that share a descriptor share a case: the team modes read the event and the music classes
// and races read the music workout. FreeRow and RowerRoomMatch give a fixed translated title, even
// with nothing selected.
std::string GetMatchNameByMatchType(M t, const RideSelections& s) {
  switch (t) {
    case M::Relax:
    case M::FreeRide:
    case M::MusicFreeRide: return NameOf(s.freeRide);
    case M::Workout: return NameOf(s.normalWorkout);
    case M::Competition: return NameOf(s.seriesEvent);
    case M::Match:
    case M::TeamWorkout:
    case M::MusicTeam: return NameOf(s.event);
    case M::MusicWorkout:
    case M::MusicMatch:
    case M::RowMusicWorkout: return NameOf(s.musicWorkout);
    case M::DateRidingMatch:
    case M::DateRidingWorkout: return NameOf(s.roomDetail);
    case M::FreeRow: return Tr("自由划");
    case M::ExploreFreeRide:
      // Two optionals are nested here, the detail and the map inside it, and both must be set
      // before the name is read.
      return s.exploreMapDetail && s.exploreMapDetail->map ? s.exploreMapDetail->map->name : "";
    case M::RowerRoomMatch: return Tr("划船房间赛");
    case M::FitRoute: return NameOf(s.fitRoute);
    default: return "";
  }
}

// FreeRow has no name of its own here, and RowerRoomMatch shows the selected room's name in place
// of the generic title. The other modes fall through to GetMatchNameByMatchType.
std::string GetGameName(M current, const RideSelections& s) {
  if (current == M::FreeRow) return "";
  if (current == M::RowerRoomMatch) return NameOf(s.rowerRoomDetail);
  return GetMatchNameByMatchType(current, s);
}

// Some labels come from the language table through `text` and others from Tr on a source string.
// With a null `text` the first kind turns empty while the Tr labels still appear. The keys must
// match the language table exactly, so treat them as identifiers, not as wording to tidy.
std::string GetCurMatchTypeName(M t, TextLookup text) {
  switch (t) {
    case M::Relax:
    case M::FreeRide:
    case M::MusicFreeRide: return Tr("路线挑战");
    case M::Workout: return Lookup(text, "loadPower training");
    case M::Competition: return Lookup(text, "loadchallenge round");
    case M::Match:
    case M::DateRidingMatch: return Lookup(text, "loadBig group match");
    case M::TeamWorkout:
    case M::DateRidingWorkout: return Lookup(text, "loadGroup practice");
    case M::MusicWorkout: return Lookup(text, "loadMusic treading training");
    case M::MusicTeam: return Lookup(text, "loadMusic group practice");
    case M::MusicMatch: return Lookup(text, "loadMatch match");
    case M::FreeRow: return Tr("自由划");
    case M::RowMusicWorkout: return Tr("划船训练");
    case M::ExploreFreeRide: return Tr("自由骑行");
    case M::RowerRoomMatch: return Tr("划船房间赛");
    case M::FitRoute: return Tr("我的路线");
    default: return "";
  }
}

// Uses the same keys as GetCurMatchTypeName with "Tip" appended, apart from the free-ride group,
// which has a key only here. FitRoute is the one case that reads the selections: its tip is the
// route's name.
std::string GetTipStrByCurMatchType(M t, const RideSelections& s, TextLookup text) {
  switch (t) {
    case M::Relax:
    case M::FreeRide:
    case M::MusicFreeRide: return Lookup(text, "loadFree ridingTip");
    case M::Workout: return Lookup(text, "loadPower trainingTip");
    case M::Competition: return Lookup(text, "loadchallenge roundTip");
    case M::Match:
    case M::DateRidingMatch: return Lookup(text, "loadBig group matchTip");
    case M::TeamWorkout:
    case M::DateRidingWorkout: return Lookup(text, "loadGroup practiceTip");
    case M::MusicWorkout: return Lookup(text, "loadMusic treading trainingTip");
    case M::MusicTeam: return Lookup(text, "loadMusic group practiceTip");
    case M::MusicMatch: return Lookup(text, "loadMatch matchTip");
    case M::FreeRow:
    case M::RowMusicWorkout:
    case M::RowerRoomMatch: return Tr("保持正确的动作，才能发挥最佳的锻炼效果");
    case M::ExploreFreeRide: return Tr("骑行距离小于500米时将无法计入探索进度哦");
    case M::FitRoute: return NameOf(s.fitRoute);
    default: return "";
  }
}

std::string GetCurMatchTypeNameForRec(int t) {
  // Rejects what the table cannot answer before indexing it: -1 (None), 18 and above, and 6, the
  // number MatchType leaves out.
  if (t < 0 || t >= 18 || t == 6) return "";
  // The position is the numeric MatchType value, so the order must follow the enum and the blank
  // at 6 must stay; removing it would shift the later names by one. For example 10 is MusicMatch
  // and gives the cadence race name. The array is rebuilt on each call, so Tr runs each time.
  const std::string names[18] = {Tr("路线挑战"), Tr("功率课"), Tr("路线挑战"), Tr("挑战赛"), Tr("大组赛"), Tr("团练"),
                                 "", Tr("音乐踏频课"), Tr("路线挑战"), Tr("团练"), Tr("踏频PK赛"), Tr("好友约骑"),
                                 Tr("自由划"), Tr("划船训练"), Tr("自由骑行"), Tr("划船房间赛"), Tr("约骑训练"), Tr("我的路线")};
  return names[t];
}

// -1 means nothing is selected or the mode has no id. MusicMatch differs: its room id is a plain
// int, so without a room it returns the default 0. For Workout this is `cid`, not the workout's
// own `id`.
int GetMatchId(M t, const RideSelections& s) {
  switch (t) {
    case M::Relax:
    case M::FreeRide:
    case M::MusicFreeRide: return s.freeRide ? s.freeRide->sid : -1;
    case M::Workout: return s.normalWorkout ? s.normalWorkout->cid : -1;
    case M::Competition: return s.seriesEvent ? s.seriesEvent->meid : -1;
    case M::Match:
    case M::TeamWorkout:
    case M::MusicTeam: return s.event ? s.event->eid : -1;
    case M::MusicWorkout:
    case M::RowMusicWorkout: return s.musicWorkout ? s.musicWorkout->id : -1;
    case M::MusicMatch: return s.musicRoomId;
    case M::DateRidingMatch:
    case M::DateRidingWorkout: return s.roomDetail ? s.roomDetail->eid : -1;
    case M::FreeRow: return s.freeRow ? s.freeRow->id : -1;
    case M::ExploreFreeRide: return s.explorePoint ? s.explorePoint->sid : -1;
    case M::RowerRoomMatch: return s.rowerRoomDetail ? s.rowerRoomDetail->eid : -1;
    case M::FitRoute: return s.fitRouteCommon ? s.fitRouteCommon->sid : -1;
    default: return -1;
  }
}

// Chat identifies a series leg by `eid`, while GetMatchId uses `meid`. With meid 40 and eid 41,
// chat gets 41 and GetMatchId gives 40.
int GetChatMatchId(M t, const RideSelections& s) {
  if (t == M::Competition) return s.seriesEvent ? s.seriesEvent->eid : -1;
  return GetMatchId(t, s);
}

// For a workout this is the workout's `id`, whereas GetMatchId gives its `cid`.
int GetContentId(M t, const RideSelections& s) {
  if (t == M::Workout) return s.normalWorkout ? s.normalWorkout->id : -1;
  return GetMatchId(t, s);
}

// The fields differ from GetMatchId in places: free rides send `lid` instead of `sid`, TeamWorkout
// reads the workout instead of the event, and MusicMatch sends the music class instead of the
// room. Do not merge the two.
std::string GetShareBehaviorId(M t, const RideSelections& s) {
  // Keeps "nothing selected" apart from an id of 0: the first gives "", the second "0". Both
  // arguments are evaluated before the call, so each caller must guard its own field access with a
  // ternary.
  auto text = [](bool has, int id) { return has ? std::to_string(id) : std::string(); };
  switch (t) {
    case M::Relax:
    case M::FreeRide:
    case M::MusicFreeRide: return text(s.freeRide.has_value(), s.freeRide ? s.freeRide->lid : 0);
    case M::Workout:
    case M::TeamWorkout: return text(s.normalWorkout.has_value(), s.normalWorkout ? s.normalWorkout->id : 0);
    case M::Competition: return text(s.seriesEvent.has_value(), s.seriesEvent ? s.seriesEvent->meid : 0);
    case M::Match: return text(s.event.has_value(), s.event ? s.event->eid : 0);
    case M::MusicWorkout:
    case M::MusicTeam:
    case M::MusicMatch:
    case M::RowMusicWorkout: return text(s.musicWorkout.has_value(), s.musicWorkout ? s.musicWorkout->id : 0);
    case M::DateRidingMatch:
    case M::DateRidingWorkout: return text(s.roomDetail.has_value(), s.roomDetail ? s.roomDetail->eid : 0);
    case M::FreeRow:
      // A free row always has its course selected; without one the click still goes out.
      if (!s.freeRow) engine::Log::Warning("[Ride] free row without a selected course");
      return text(s.freeRow.has_value(), s.freeRow ? s.freeRow->id : 0);
    case M::RowerRoomMatch:
      return text(s.rowerRoomDetail.has_value(), s.rowerRoomDetail ? s.rowerRoomDetail->eid : 0);
    case M::FitRoute: return text(s.fitRouteCommon.has_value(), s.fitRouteCommon ? s.fitRouteCommon->sid : 0);
    default: return "";
  }
}

// Here 0, not -1, stands for no parent. Only Match looks at `isSeries`: the entrance event may
// still be selected while an ordinary event is ridden, so its `mid` counts only when the caller
// says the event belongs to a series. Competition uses it regardless.
int GetParentId(M t, const RideSelections& s, bool isSeries) {
  switch (t) {
    case M::Workout: return s.normalWorkout ? s.normalWorkout->cid : 0;
    case M::Competition: return s.entranceEvent ? s.entranceEvent->mid : 0;
    case M::Match: return isSeries && s.entranceEvent ? s.entranceEvent->mid : 0;
    case M::MusicWorkout:
    case M::RowMusicWorkout: return s.musicWorkout ? s.musicWorkout->cid : 0;
    case M::ExploreFreeRide:
      return s.exploreMapDetail && s.exploreMapDetail->map ? s.exploreMapDetail->map->id : 0;
    default: return 0;
  }
}

// True for a fit-line series event too, even though GetLinesByMatchType returns nullopt for it, so
// a true result does not promise lines.
bool GetIsSteeringFeelByMatchType(M t, const RideSelections& s) {
  Steering st = SteeringOf(t, s, false);
  return st.exists && st.on;
}

// A returned vector is never empty, because an empty text already gives nullopt. Positions are
// kept: "3,5,x" becomes {3, 5, 0} and "3,,5" becomes {3, 0, 5}.
std::optional<std::vector<int>> GetLinesByMatchType(M t, const RideSelections& s) {
  Steering st = SteeringOf(t, s, true);
  if (!st.exists || !st.on || st.lines.empty()) return std::nullopt;
  std::vector<int> lines;
  size_t start = 0;
  while (true) {
    size_t comma = st.lines.find(',', start);
    // After a trailing comma `start` equals the length, which substr accepts; the last piece is
    // then empty and "3," gives {3, 0}.
    std::string piece = st.lines.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    char* end = nullptr;
    long v = std::strtol(piece.c_str(), &end, 10);
    // strtol stops at the first character it cannot use, so the whole piece counts only if `end`
    // reached the terminator: "5a" is rejected, not read as 5. Leading blanks are skipped by
    // strtol, so " 5" is 5.
    bool whole = !piece.empty() && end && *end == '\0';
    lines.push_back(whole ? static_cast<int>(v) : 0);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return lines;
}

// Looks at the first route only; if that one has no lines the result is nullopt, even when later
// routes have some.
std::optional<int> GetStartLine(const ExploreStage& stage) {
  if (stage.routes.empty() || stage.routes[0].lines.empty()) return std::nullopt;
  return stage.routes[0].lines[0];
}

// Spinning adds 100 to the bike value, so FreeRide is 12 on a bike and 112 on a spinning bike. The
// rowing modes return at once, which keeps 201 to 203 free of that offset.
int GetGameType(bool isSpinning, M t) {
  int base;
  switch (t) {
    case M::Relax: base = 16; break;
    case M::Workout: base = 15; break;
    case M::FreeRide: base = 12; break;
    case M::Competition: base = 13; break;
    case M::Match: base = 17; break;
    case M::TeamWorkout: base = 18; break;
    case M::MusicWorkout: base = 19; break;
    case M::MusicFreeRide: base = 20; break;
    case M::MusicTeam: base = 40; break;
    case M::MusicMatch: base = 41; break;
    case M::DateRidingMatch: base = 42; break;
    case M::FreeRow: return 201;
    case M::RowMusicWorkout: return 202;
    case M::ExploreFreeRide: base = 43; break;
    case M::RowerRoomMatch: return 203;
    case M::DateRidingWorkout: base = 44; break;
    case M::FitRoute: base = 45; break;
    default: return 0;
  }
  return isSpinning ? base + 100 : base;
}

// A separate table from GetGameType, with no spinning offset. Several values coincide, but
// MusicFreeRide is 19 here and 20 there, so neither can be derived from the other. Modes not
// listed give 0.
int GetActStartSymbol(M current) {
  switch (current) {
    case M::FreeRide: return 12;
    case M::Competition: return 13;
    case M::Workout: return 15;
    case M::TeamWorkout: return 18;
    case M::Match: return 17;
    case M::Relax: return 16;
    case M::MusicFreeRide: return 19;
    case M::MusicTeam: return 40;
    case M::MusicMatch: return 41;
    case M::DateRidingMatch: return 42;
    case M::ExploreFreeRide: return 43;
    case M::DateRidingWorkout: return 44;
    case M::RowerRoomMatch: return 203;
    default: return 0;
  }
}

// Example: 0x12345678 gives 0x5678 in MusicMatch and 0 in FreeRide.
uint32_t GetSymbolData(uint32_t symbol, M current) {
  if (current == M::MusicWorkout || current == M::MusicTeam || current == M::MusicMatch) return symbol & 0xFFFF;
  return 0;
}

// Relax is left out although it shares its descriptor with FreeRide. A Competition shows the chart
// only with a series event selected that is not a fit-line one.
bool IsShowPowerChart(M current, const RideSelections& s) {
  switch (current) {
    case M::Workout:
    case M::FreeRide:
    case M::ExploreFreeRide:
    case M::MusicFreeRide:
    case M::Match:
    case M::DateRidingMatch:
    case M::TeamWorkout:
    case M::FitRoute:
    case M::DateRidingWorkout: return true;
    case M::Competition: return s.seriesEvent && !s.seriesEvent->isfitLine;
    default: return false;
  }
}

// The language must be exactly "zh-cn"; other spellings or languages get the Global fonts. The
// Chinese side uses upright faces for the italic styles too, so BoldItalic and Bold give the same
// resource there.
std::string GetFontByType(FontType type, const std::string& currentLang) {
  bool zh = currentLang == "zh-cn";
  switch (type) {
    case FontType::Bold: return zh ? "Font/China/Alibaba-PuHuiTi-Bold" : "Font/Global/Barlow-Bold";
    case FontType::BoldItalic: return zh ? "Font/China/Alibaba-PuHuiTi-Bold" : "Font/Global/Barlow-BoldItalic";
    case FontType::Medium: return zh ? "Font/China/Alibaba-PuHuiTi-Regular" : "Font/Global/Barlow-Medium";
    case FontType::MediumItalic:
      return zh ? "Font/China/Alibaba-PuHuiTi-Regular" : "Font/Global/Barlow-MediumItalic";
  }
  return "";
}

}  // namespace quorin::Util
