// The parsers of TrainingMan: catalogue, questionnaire, class details, workouts, music classes,
// the music leaderboard and the live group workout table.
#include <cmath>
#include <stdexcept>

#include "engine/Log.h"
#include "net/api/EventApi.h"
#include "shell/GameController.h"
#include "workouts/model/TrainingMan.h"

namespace quorin {
namespace {

using json = nlohmann::json;

// A required key that is missing or of another kind.
struct ParseError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

[[noreturn]] void Fail(const std::string& what) { throw ParseError(what); }

// A null value counts as missing. The reference points into `o`, which must outlive its use.
const json& At(const json& o, const char* key) {
  if (!o.is_object()) Fail(std::string("not an object where \"") + key + "\" was expected");
  auto it = o.find(key);
  if (it == o.end() || it->is_null()) Fail(std::string("\"") + key + "\" is missing");
  return *it;
}

// Value rules: an int takes only a JSON integer within 32 bits, a float any number, a bool
// only true/false, a string only a string.
int Int(const json& o, const char* key) {
  const json& v = At(o, key);
  if (v.is_number_integer()) {
    // The library holds large positive integers as unsigned, so that case is compared before any
    // signed read could wrap. 3000000000 is above INT32_MAX and falls through to Fail, as does
    // 5.0, which is not an integer.
    if (v.is_number_unsigned()) {
      auto u = v.get<uint64_t>();
      if (u <= static_cast<uint64_t>(INT32_MAX)) return static_cast<int>(u);
    } else {
      auto s = v.get<int64_t>();
      if (s >= INT32_MIN && s <= INT32_MAX) return static_cast<int>(s);
    }
  }
  Fail(std::string("\"") + key + "\" is not an int");
}
double Number(const json& o, const char* key) {
  const json& v = At(o, key);
  if (!v.is_number()) Fail(std::string("\"") + key + "\" is not a number");
  return v.get<double>();
}
bool Bool(const json& o, const char* key) {
  const json& v = At(o, key);
  if (!v.is_boolean()) Fail(std::string("\"") + key + "\" is not a bool");
  return v.get<bool>();
}
std::string Str(const json& o, const char* key) {
  const json& v = At(o, key);
  if (!v.is_string()) Fail(std::string("\"") + key + "\" is not a string");
  return v.get<std::string>();
}
const json& Arr(const json& o, const char* key) {
  const json& v = At(o, key);
  if (!v.is_array()) Fail(std::string("\"") + key + "\" is not an array");
  return v;
}
const json& ArrValue(const json& v, const char* what) {
  if (!v.is_array()) Fail(std::string(what) + " is not an array");
  return v;
}

// An optional key: the reader's error is caught and `fallback` applies.
template <typename F, typename T>
auto Opt(F read, T fallback) -> decltype(read()) {
  // A key that is present but of the wrong kind also yields the fallback. Only ParseError is
  // absorbed; other exceptions travel on to Guard.
  try {
    return read();
  } catch (const ParseError&) {
    return fallback;
  }
}

std::string OggToMp3(std::string s) {
  const std::string from = ".ogg", to = ".mp3";
  // The search resumes behind the inserted text, and every occurrence is replaced, not just one at
  // the end of the name.
  for (size_t p = s.find(from); p != std::string::npos; p = s.find(from, p + to.size())) s.replace(p, from.size(), to);
  return s;
}

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// All or nothing: if one of the four numbers is missing, the whole record is the empty one.
LastWorkout ReadLastWorkout(const json& o) {
  return Opt(
      [&] {
        const json& lw = At(o, "last_workout");
        return LastWorkout{Int(lw, "wid"), Int(lw, "train_at"), Int(lw, "process"), Int(lw, "cat_id")};
      },
      LastWorkout{});
}

// Unlike the last workout, each text falls back on its own, so a coach without a description keeps
// the name and picture.
CoachData ReadCoach(const json& o) {
  CoachData c;
  const json* coach = o.is_object() && o.contains("coach") && o["coach"].is_object() ? &o["coach"] : nullptr;
  if (!coach) return c;
  c.name = Opt([&] { return Str(*coach, "name"); }, std::string());
  c.desc = Opt([&] { return Str(*coach, "desc"); }, std::string());
  c.header = Opt([&] { return Str(*coach, "header"); }, std::string());
  return c;
}

// Turns the exceptions of a parser body into the 0 or -1 of the public methods. The error is
// cleared first, so after a success it is empty. Guard undoes nothing: a body that must not leave
// half a result has to build it in locals and store it last.
template <typename F>
int Guard(std::string& lastError, const char* what, F body) {
  lastError.clear();
  try {
    body();
    return 0;
  } catch (const ParseError& e) {
    lastError = e.what();
  } catch (const std::exception& e) {
    lastError = e.what();
  }
  engine::Log::Error("[Workout] ", what, ": ", lastError);
  return -1;
}

// Reads the targets of a step (power, cadence, heart) after both targets were set to none.
void ReadTargets(WorkoutStep& s, const json& targets) {
  // -1 means no target, which differs from a target of 0. The heart targets are not reset here and
  // keep the record's defaults unless an entry sets them.
  s.targetPower = -1;
  s.targetCadence = -1;
  for (const json& t : ArrValue(targets, "\"target\"")) {
    if (!t.is_object()) Fail("a target is not an object");
    auto type = t.find("type");
    // An entry without a type is skipped, while a type that is not an int fails the whole parse.
    if (type == t.end() || type->is_null()) continue;
    int kind = Int(t, "type");
    auto value = [&] { return static_cast<float>(Number(t, "value")); };
    switch (kind) {
      case 3: {
        float v = Opt(value, 0.0f);
        // Small and negative values become exactly 0, so a cadence entry that is present can never
        // be mistaken for the -1 of an absent one.
        s.targetCadence = v < 0.1f ? 0.0f : v;
        break;
      }
      case 4:
        s.targetPower = Opt(value, 0.0f);
        // The unit is required for a power target, though its value is not. Lower case matters
        // because TargetPower and TargetPowerPercent compare with "%" and "w" exactly, so "W"
        // would otherwise give no target.
        s.unit = Lower(Str(t, "unit"));
        break;
      case 5: s.targetMinHeart = Opt(value, 0.0f); break;
      case 6: s.targetMaxHeart = Opt(value, 0.0f); break;
      // Unknown kinds are passed over, so a reply carrying further target types still parses.
      default: break;
    }
  }
}

std::shared_ptr<TipOffset> ReadTip(const json& o, bool music) {
  auto tip = std::make_shared<TipOffset>();
  tip->offset = static_cast<float>(Number(o, "offset"));
  tip->tip = Str(o, "tip");
  tip->duration = static_cast<float>(Number(o, "last"));
  // Music tips must carry a key and an action; a missing one fails the whole class, not just the
  // tip.
  if (music) {
    tip->key = Str(o, "key");
    tip->action = Int(o, "action");
  }
  return tip;
}

std::shared_ptr<VideoData> ReadVideo(const json& o, float begin) {
  auto v = std::make_shared<VideoData>();
  v->Duration = Number(o, "Duration");
  v->CoverURL = Str(o, "CoverURL");
  v->VideoId = Str(o, "VideoId");
  v->Status = Str(o, "Status");
  v->Height = Number(o, "Height");
  v->Width = Number(o, "Width");
  v->beginTime = begin;
  return v;
}

// The step's tips and video, which go to the workout's lists as well.
void ReadStepExtras(Workout& w, WorkoutStep& s, const json& o, int position, float start, bool music) {
  // Absent and null both mean no tips. The contains test has to come first, because reading a
  // missing key of a const json object with [] is undefined.
  if (o.contains("tips") && !o["tips"].is_null()) {
    for (const json& t : ArrValue(o["tips"], "\"tips\"")) {
      // Repeat blocks copy their steps' tips: the copies are bounded like the steps.
      if (w.tipList.size() >= TrainingMan::kMaxTips) Fail("more than " + std::to_string(TrainingMan::kMaxTips) + " tips");
      auto tip = ReadTip(t, music);
      tip->step = position;
      // Offsets count from the step's start: a step starting at 120 with an offset of 15 gives a
      // tip at 135.
      tip->beginTime = start + tip->offset;
      w.tipList.push_back(tip);
    }
  }
  if (o.contains("video") && !o["video"].is_null()) {
    auto v = ReadVideo(o["video"], start);
    // The step gets a copy while the workout's list holds the shared object, so a later change to
    // one does not show in the other.
    s.videoData = *v;
    w.videoDataList.push_back(v);
  }
}

const std::string& NameKey(const std::vector<std::string>& table, int intensity) {
  // The negative test comes before the cast, since a negative int turned into size_t would be
  // huge. The result refers into the table.
  if (intensity < 0 || static_cast<size_t>(intensity) >= table.size())
    Fail("intensity " + std::to_string(intensity) + " has no step name");
  return table[static_cast<size_t>(intensity)];
}

// Leaves endTime unset: the caller fills it in once the running length has passed its range check.
// Tips and video are appended to `w` along the way, which is why `w` must be the working copy.
WorkoutStepPtr ReadNormalStep(NormalWorkout& w, const json& o, int position, int start) {
  auto s = std::make_shared<WorkoutStep>();
  s->intensity = Int(o, "intensity");
  s->nameKey = NameKey(bike_intensity_name_key, s->intensity);
  s->duration = Int(At(o, "duration"), "value");
  s->beginTime = static_cast<float>(start);
  ReadTargets(*s, Arr(o, "target"));
  ReadStepExtras(w, *s, o, position, static_cast<float>(start), false);
  return s;
}

void ReadClass(PreWorkout& p, const json& o) {
  p.classid = Int(o, "classid");
  p.classname = Str(o, "classname");
  p.type = Str(o, "type");
  p.difficulty = Int(o, "difficulty");
  p.isMusic = Bool(o, "is_music");
  p.thumb = Str(o, "thumb");
  p.tag = Opt([&] { return Str(o, "tag"); }, std::string());
  p.is_video = Opt([&] { return Int(o, "is_video") == 1; }, false);
  p.coachData = ReadCoach(o);
  p.isHas = Bool(o, "is_has");
}

}  // namespace

int TrainingMan::ParseAllWorkoutCat(const json& data) {
  return Guard(lastError, "catalogue", [&] {
    ArrValue(data, "the catalogue");
    cats.clear();
    purchasedCats.clear();
    for (const json& c : data) {
      // Each category is built twice, first with all its classes and then with the owned ones
      // only. A category without owned classes still appears in purchasedCats, with an empty list.
      for (bool purchased : {false, true}) {
        auto cat = std::make_shared<WorkoutCat>();
        cat->name = Str(c, "name");
        cat->intro = Str(c, "intro");
        cat->image = Str(c, "image");
        cat->personal = Int(c, "personal");
        cat->lastClassid = Int(c, "last_classid");
        cat->isMusic = Opt([&] { return Bool(c, "is_music"); }, false);
        LastWorkout last = ReadLastWorkout(c);
        if (c.contains("content") && c["content"].is_array()) {
          for (const json& k : c["content"]) {
            auto p = std::make_shared<PreWorkout>();
            ReadClass(*p, k);
            p->lastWorkout = last;
            if (!purchased || p->isHas) cat->workouts.push_back(p);
            // A class already known keeps its object, so details loaded into it and pointers held
            // to it survive a new catalogue.
            preWorkoutDict.try_emplace(p->classid, p);
          }
        }
        (purchased ? purchasedCats : cats).push_back(cat);
      }
    }
  });
}

int TrainingMan::ParseRecommandWorkout(const json& data) {
  return Guard(lastError, "questionnaire result", [&] {
    // Built locally and moved in at the end, so a reply that fails halfway leaves the former
    // recommendations standing.
    RecommendWorkoutCat r;
    r.msgType = Int(data, "msgType");
    for (const json& e : Arr(data, "classArr")) {
      auto p = std::make_shared<PreWorkout>();
      p->classname = Str(e, "name");
      p->difficulty = Int(e, "difficulty");
      p->classid = Int(e, "cid");
      p->type = Str(e, "type");
      p->isMusic = true;
      p->tag = "FREE";
      r.workouts.push_back(p);
      preWorkoutDict.try_emplace(p->classid, p);
    }
    recommendCats = std::move(r);
  });
}

namespace {

// Class detail of either kind; `music` picks the summary format and the default of "is_music".
void ReadClassDetail(TrainingMan& tm, const json& data, bool music) {
  int classid = Int(data, "classid");
  auto known = tm.preWorkoutDict.find(classid);
  PreWorkoutPtr p;
  if (known != tm.preWorkoutDict.end()) {
    // The known object is updated in place, so whoever already holds the class sees its detail.
    // Only a new class needs "classname" and "difficulty" from the reply.
    p = known->second;
  } else {
    p = std::make_shared<PreWorkout>();
    p->classid = classid;
    p->classname = Str(data, "classname");
    p->difficulty = Int(data, "difficulty");
    p->coachData = ReadCoach(data);
  }
  // Every required key is read before the known class changes.
  std::string publisher = Str(data, "publisher"), intro = Str(data, "intro"), thumb = Str(data, "thumb");
  const json& content = Arr(data, "content");
  std::vector<WorkoutList> sections;
  // A flat list of the same objects as in the sections, kept so that the dictionaries are touched
  // only after the whole reply has been read.
  std::vector<std::pair<int, WorkoutPtr>> found;
  for (const json& sec : content) {
    WorkoutList list;
    list.name = Str(sec, "name");
    for (const json& s : Arr(sec, "workouts")) {
      if (music) {
        auto w = std::make_shared<MusicWorkout>();
        w->id = Int(s, "mwid");
        w->name = Str(s, "name");
        w->chartUrl = Str(s, "thumb");
        w->duration = Int(s, "time");
        w->posture = Int(s, "posture");
        w->level = Int(s, "level");
        w->nums = Int(s, "nums");
        w->cid = classid;
        list.listDetails.push_back(w);
        found.emplace_back(w->id, w);
      } else {
        auto w = std::make_shared<NormalWorkout>();
        // Normal summaries carry their id under "wid", music ones under "mwid". Neither kind has
        // steps yet; those come from ParseOneNormalWorkout and ParseOneMusicWorkout.
        w->id = Int(s, "wid");
        w->available = Opt([&] { return Int(s, "available"); }, 0);
        w->name = Str(s, "name");
        w->IF = static_cast<float>(Number(s, "IF"));
        w->TSS = static_cast<float>(Number(s, "TSS"));
        w->intro = Str(s, "intro");
        w->duration = Int(s, "time");
        w->chartUrl = Str(s, "thumb");
        w->isFTP = std::find(tm.ftpIds.begin(), tm.ftpIds.end(), w->id) != tm.ftpIds.end();
        w->cid = classid;
        list.listDetails.push_back(w);
        found.emplace_back(w->id, w);
      }
    }
    sections.push_back(std::move(list));
  }
  // From here on the remaining reads are optional and cannot raise a ParseError, so a reply with a
  // bad key never leaves the class half changed.
  p->publisher = publisher;
  p->intro = intro;
  p->thumb = thumb;
  p->isMusic = Opt([&] { return Bool(data, "is_music"); }, music);
  // A missing tag or video mark keeps the value held so far, whereas a missing last workout resets
  // that record to the empty one.
  p->tag = Opt([&] { return Str(data, "tag"); }, p->tag);
  p->is_video = Opt([&] { return Int(data, "is_video") == 1; }, p->is_video);
  p->lastWorkout = ReadLastWorkout(data);
  p->workoutLists = std::move(sections);
  for (auto& [id, w] : found) {
    // The summary replaces whatever was held under this id, steps included. Section and dictionary
    // then share one object, so steps parsed into it later show in both. The cast is sound because
    // `music` is the same for every entry of a call.
    if (music) tm.musicWorkoutDict[id] = std::static_pointer_cast<MusicWorkout>(w);
    else tm.workoutDict[id] = std::static_pointer_cast<NormalWorkout>(w);
  }
  tm.preWorkoutDict.try_emplace(classid, p);
}

}  // namespace

int TrainingMan::ParseNormalWorkoutList(const json& data) {
  return Guard(lastError, "class detail", [&] { ReadClassDetail(*this, data, false); });
}

int TrainingMan::ParseMusicWorkoutList(const json& data) {
  return Guard(lastError, "music class detail", [&] { ReadClassDetail(*this, data, true); });
}

int TrainingMan::ParseOneNormalWorkout(const json& entry, NormalWorkoutPtr workout) {
  return Guard(lastError, "workout", [&] {
    // Read into a copy first so that a failed parse leaves the stored workout as it was.
    auto w = workout ? std::make_shared<NormalWorkout>(*workout) : std::make_shared<NormalWorkout>();
    w->id = Int(entry, "wid");
    w->name = Str(entry, "name");
    w->duration = 0;
    w->IF = static_cast<float>(Number(entry, "IF"));
    w->TSS = static_cast<float>(Number(entry, "TSS"));
    w->creater = Opt([&] { return Str(entry, "creater"); }, std::string("Quorin"));
    // A missing mark is only logged, and the copy keeps the value it had.
    try {
      w->is_video = Int(entry, "is_video") == 1;
    } catch (const ParseError& e) {
      engine::Log::Warning("[Workout] ", w->id, ": ", e.what());
    }
    w->intro = Str(entry, "intro");
    w->isFTP = std::find(ftpIds.begin(), ftpIds.end(), w->id) != ftpIds.end();
    // The copy shares its step and tip objects with the stored workout. Clearing the lists and
    // adding new objects leaves the stored ones untouched if a later key fails.
    w->tipList.clear();
    w->videoDataList.clear();
    w->stepList.clear();
    if (entry.contains("entrance") && entry["entrance"].is_object()) {
      const json& e = entry["entrance"];
      w->lid = Opt([&] { return Int(e, "id"); }, w->lid);
      w->direction = Opt([&] { return Bool(e, "dir"); }, w->direction);
    }
    int p = 0;
    // 64 bits wide, so that adding a 32-bit duration cannot overflow before the range check sees
    // the sum.
    int64_t T = 0;
    auto add = [&](const json& stepObject) {
      if (w->stepList.size() >= kMaxSteps) Fail("more than " + std::to_string(kMaxSteps) + " steps");
      // The step starts at T as it stood before its own duration is added: durations 60 and 30
      // give 0 to 60 and 60 to 90. The check after the addition also keeps the cast for the next
      // step in range.
      auto s = ReadNormalStep(*w, stepObject, p, static_cast<int>(T));
      T += s->duration;
      if (T > INT32_MAX || T < INT32_MIN) Fail("the workout's length is out of range");
      s->endTime = static_cast<int>(T);
      w->stepList.push_back(s);
      ++p;
    };
    for (const json& e : Arr(entry, "steps")) {
      // A block of two steps (60 and 30) with repeat 3 becomes six steps and 270 of length. A
      // repeat of zero or less adds nothing. Inner entries go straight to `add`, so a block inside
      // a block is not expanded.
      if (e.is_object() && e.contains("repeat")) {
        int n = Int(e, "repeat");
        // The limit test below multiplies in 64 bits, so a huge repeat cannot wrap past it. With
        // 9990 steps held, repeat 6 of two steps makes 10002 and fails.
        const json& inner = Arr(e, "steps");
        // A block that would pass the step limit fails before it is expanded.
        if (n > 0 && !inner.empty() &&
            w->stepList.size() + static_cast<uint64_t>(n) * inner.size() > kMaxSteps)
          Fail("more than " + std::to_string(kMaxSteps) + " steps");
        for (int r = 0; r < n; ++r)
          for (const json& s : inner) add(s);
      } else {
        add(e);
      }
    }
    w->duration = static_cast<int>(T);
    if (entry.contains("tips") && !entry["tips"].is_null()) {
      for (const json& t : ArrValue(entry["tips"], "\"tips\"")) {
        auto tip = ReadTip(t, false);
        // Tips of the workout itself name their step, or hold -1 without one; they have no step
        // start to count from, so beginTime is 0.
        tip->step = Opt([&] { return Int(t, "step"); }, -1);
        tip->beginTime = 0;
        w->tipList.push_back(tip);
      }
    }
    // The caller's object is overwritten rather than exchanged, so class sections and a selected
    // workout that point to it see the new steps at once.
    if (workout) {
      *workout = *w;
      w = workout;
    }
    workoutDict[w->id] = w;
  });
}

int TrainingMan::ParseOneMusicWorkout(MusicWorkoutPtr workout, const json& entry) {
  return Guard(lastError, "music class", [&] {
    auto w = workout ? std::make_shared<MusicWorkout>(*workout) : std::make_shared<MusicWorkout>();
    w->id = Int(entry, "cid");
    w->name = Str(entry, "name");
    w->posture = Int(entry, "posture");
    w->duration = Int(entry, "duration");
    w->level = Int(entry, "level");
    try {
      w->is_video = Int(entry, "is_video") == 1;
    } catch (const ParseError& e) {
      engine::Log::Warning("[Workout] music class ", w->id, ": ", e.what());
    }
    try {
      // Both values are read before either is stored, so an id without a label cannot end up
      // beside the default label.
      int map = Int(entry, "map_id");
      std::string label = Str(entry, "map_label");
      w->map_id = map;
      w->map_label = label;
    } catch (const ParseError&) {
      w->map_id = 6;
      w->map_label = "default";
    }
    w->musicFileList.clear();
    w->totalSize = 0;
    for (const json& f : Arr(entry, "files")) {
      // The key gets the same .mp3 ending as the steps' musicName below, which keeps the two names
      // comparable.
      MusicFileInfo m{OggToMp3(Str(f, "key")), Str(f, "addr"), Int(f, "size"), Str(f, "hash"), Int(f, "time")};
      w->totalSize += m.size;
      w->musicFileList.push_back(std::move(m));
    }
    w->tipList.clear();
    w->stepList.clear();
    w->videoDataList.clear();
    int64_t T = 0;
    int i = 0;
    const json& steps = Arr(entry, "steps");
    // Music classes have no repeat blocks, so one test of the array's size bounds the steps before
    // the loop.
    if (steps.size() > kMaxSteps) Fail("more than " + std::to_string(kMaxSteps) + " steps");
    for (const json& o : steps) {
      auto s = std::make_shared<WorkoutStep>();
      s->intensity = Int(o, "intensity");
      s->nameKey = NameKey(spin_intensity_name_key, s->intensity);
      s->duration = Int(o, "duration");
      s->posture = Int(o, "posture");
      s->musicName = OggToMp3(Str(o, "music"));
      ReadTargets(*s, Arr(o, "target"));
      // Must run before T grows, because tips and video take their begin time from the step's
      // start.
      ReadStepExtras(*w, *s, o, i, static_cast<float>(T), true);
      s->beginTime = static_cast<float>(T);
      T += s->duration;
      if (T > INT32_MAX || T < INT32_MIN) Fail("the class's length is out of range");
      s->endTime = static_cast<int>(T);
      w->stepList.push_back(s);
      ++i;
    }
    // The sum of the steps replaces the "duration" read above, which the reply must nevertheless
    // contain.
    w->duration = static_cast<int>(T);
    w->lines.clear();
    if (entry.contains("lines") && entry["lines"].is_array()) {
      for (const json& l : entry["lines"]) w->lines.push_back(MusicLine{Int(l, "id"), Bool(l, "dir")});
      if (w->lines.size() >= 2 && w->lines.front().id == w->lines.back().id) w->lines.pop_back();
    }
    if (workout) {
      *workout = *w;
      w = workout;
    }
    musicWorkoutDict[w->id] = w;
  });
}

int TrainingMan::ParseMusicRank(const json& data) {
  return Guard(lastError, "music leaderboard", [&] {
    auto row = [](const json& r, int rank) {
      MusicRank m;
      m.rank = rank;
      m.uid = Int(r, "uid");
      m.username = Str(r, "username");
      m.avatar = Str(r, "avatar");
      m.score = Int(r, "score");
      m.cadenceHits = Int(r, "cadence_hits");
      const json& s = Arr(r, "scores");
      // The order is fixed as cadence, power, heart; further entries are ignored, and a score
      // above 0 sets the matching flag.
      if (s.size() < 3 || !s[0].is_number() || !s[1].is_number() || !s[2].is_number())
        Fail("\"scores\" holds fewer than three numbers");
      m.haveCadence = s[0].get<double>() > 0;
      m.havePower = s[1].get<double>() > 0;
      m.haveHeart = s[2].get<double>() > 0;
      return m;
    };
    const json& ranks = Arr(data, "ranks");
    std::map<int, MusicRank> dic;
    std::optional<MusicRank> self;
    // An id set by hand wins over the signed-in user's. With 0 from both, no row of the list can
    // match, and the own row comes from "rank".
    uint32_t me = selfUid ? selfUid : (GameController::manager ? GameController::manager->userInfo.id : 0);
    int i = 0;
    for (const json& r : ranks) {
      // The rank is the position in the array, counted from 1, and not a value from the reply.
      MusicRank m = row(r, i + 1);
      if (me != 0 && static_cast<uint32_t>(m.uid) == me) self = m;
      dic[m.rank] = m;
      ++i;
    }
    // "rank" is required only when the rider is not in the list; such a row gets rank 0, which no
    // listed row has.
    if (!self) self = row(At(data, "rank"), 0);
    musicRankDic = std::move(dic);
    musicSelfRank = *self;
  });
}

int TrainingMan::AdoptRaceData() {
  int taken = 0;
  auto adopt = [&](const auto& plain, auto& held, auto parse) {
    for (const auto& [key, record] : plain) {
      const int id = static_cast<int>(key);
      auto known = held.find(id);
      // A workout held with steps is left alone, so repeated calls do not parse it again or count
      // it twice.
      if (known != held.end() && !known->second->stepList.empty()) continue;
      // A held summary is passed on and filled in place; otherwise null makes the parser create
      // and store a new object.
      if (parse(record.raw, known != held.end() ? known->second : nullptr) != 0) continue;
      // The parsers do not set a class id, so it is added here from the record; 0 leaves the
      // present one. The second look-up is needed because the parse may just have added the entry.
      if (record.cid != 0)
        if (auto w = held.find(id); w != held.end()) w->second->cid = static_cast<int>(record.cid);
      ++taken;
    }
  };
  adopt(EventApi::raceData.workoutDict, workoutDict,
        [this](const json& raw, NormalWorkoutPtr w) { return ParseOneNormalWorkout(raw, std::move(w)); });
  adopt(EventApi::raceData.musicWorkoutDict, musicWorkoutDict,
        [this](const json& raw, MusicWorkoutPtr w) { return ParseOneMusicWorkout(std::move(w), raw); });
  return taken;
}

int TrainingMan::ParseTeamWorkoutParams(const json& data) {
  return Guard(lastError, "team workout parameters", [&] {
    std::map<int, int> table;
    for (const json& pair : ArrValue(data, "the table")) {
      if (!pair.is_array() || pair.size() < 2 || !pair[0].is_number_integer() || !pair[1].is_number_integer())
        Fail("an entry is not a pair of ints");
      // Of two pairs with the same first number the later one wins. The table replaces the old one
      // only after every entry has passed.
      table[pair[0].get<int>()] = pair[1].get<int>();
    }
    teamWorkoutParamDict = std::move(table);
  });
}

}  // namespace quorin
