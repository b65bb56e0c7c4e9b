/*
 * Turns the data of an accepted result reply into a plain record, and converts floats for the
 * result bodies. The readers fetch members through small helpers that put a fallback in place of
 * one that is absent, null or of another kind, so a bad member doesn't cost the others. They share
 * no state and need no order of calls.
 */
#include "net/api/records/ResultRecords.h"

#include <charconv>
#include <cmath>

#include "engine/Log.h"
#include "net/api/records/FieldReader.h"

namespace quorin::api {

double ResultFloat(float value) {
  if (!std::isfinite(value)) return 0;
  char text[32];
  // Without a precision, to_chars writes the shortest text that reads back as the same float.
  // Parsing it as a double drops the digits a plain widening would show: 0.1f passes through "0.1"
  // and comes out as 0.1, not 0.10000000149011612.
  auto end = std::to_chars(text, text + sizeof(text), value).ptr;
  double out = 0;
  std::from_chars(text, end, out);
  return out;
}

namespace {

using nlohmann::json;

// Null counts as absent, so it takes the fallback without the warning a wrong kind gets.
const json* Member(const json& d, const char* key) {
  if (!d.is_object()) return nullptr;
  auto it = d.find(key);
  return it == d.end() || it->is_null() ? nullptr : &*it;
}
void WrongKind(const char* key) { engine::Log::Warning("[API] result reply: ", key, " has the wrong kind; fallback used"); }
double NumberOr(const json& d, const char* key, double fallback) {
  const json* v = Member(d, key);
  if (!v) return fallback;
  if (v->is_number()) return v->get<double>();
  WrongKind(key);
  return fallback;
}
int64_t IntOr(const json& d, const char* key, int64_t fallback) {
  const json* v = Member(d, key);
  int64_t out = 0;
  if (!v) return fallback;
  if (ReadInteger(*v, out)) return out;
  WrongKind(key);
  return fallback;
}
bool BoolOr(const json& d, const char* key, bool fallback) {
  const json* v = Member(d, key);
  if (!v) return fallback;
  if (v->is_boolean()) return v->get<bool>();
  WrongKind(key);
  return fallback;
}
std::string TextOr(const json& d, const char* key) {
  const json* v = Member(d, key);
  if (!v) return "";
  if (v->is_string()) return v->get<std::string>();
  WrongKind(key);
  return "";
}

}  // namespace

RaceReply ReadRaceReply(const json& data) {
  RaceReply r;
  r.msg = TextOr(data, "msg");
  r.score = NumberOr(data, "score", -1);
  if (const json* ranks = Member(data, "ranks")) {
    r.hasRanks = true;
    // A bad row is only logged: hasRanks stays true and the rows read before it are kept.
    if (auto err = ParseEventRanks(*ranks, r.ranks); !err.empty()) engine::Log::Warning("[API] race result ranks: ", err);
  }
  return r;
}

LegRankReply ReadLegRankReply(const json& data) {
  LegRankReply r;
  r.msg = TextOr(data, "msg");
  r.bestRank = IntOr(data, "best_rank", -1);
  r.bestScore = NumberOr(data, "best_score", 0);
  r.integral = IntOr(data, "integral", -1);
  return r;
}

RouteReply ReadRouteReply(const json& data) {
  RouteReply r;
  r.nowTime = NumberOr(data, "now_time", 0);
  r.maxTime = NumberOr(data, "max_time", 0);
  r.isNewRecord = BoolOr(data, "is_new_record", false);
  return r;
}

StageReply ReadStageReply(const json& data) {
  StageReply r;
  r.rank = IntOr(data, "rank", 0);
  r.bestScore = IntOr(data, "best_score", 0);
  r.newRecord = BoolOr(data, "new", false);
  return r;
}

}  // namespace quorin::api
