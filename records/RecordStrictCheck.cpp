/*
 * Walks a stream entry by entry, each one a type byte, a length byte and that many body bytes, and
 * gathers breaches instead of stopping at the first; just a cut-off entry ends the walk early. Run
 * checks framing and position itself and passes known entries other than the end marker to the
 * decoder, whose handlers check clock, sample spacing and start/end pairs against state left by
 * earlier entries. Rules for the file as a whole and the manifest come after the walk. That state
 * is not reset, so a Checker serves one run.
 */
#include "records/RecordStrictCheck.h"

#include <iterator>
#include <map>

#include "records/QuorinSTDecoder.h"
#include "records/RideManifest.h"

namespace quorin::RecordStrictCheck {

namespace {

// Offsets are unsigned differences from the header's start: one from another clock behind it
// wraps past this (24 days in milliseconds, 68 years in seconds).
constexpr uint64_t kOffsetLimit = 0x80000000ULL;

std::string BaseName(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Run tells known types from others by the text "UNKNOWN", so a type missing here is reported and
// its body is not decoded.
const char* TypeName(uint8_t type) {
  switch (type) {
    case 0: return "END";
    case 1: return "HEADER";
    case 2: return "ACT_START";
    case 3: return "ACT_END";
    case 4: return "RECORD";
    case 5: return "LAP_START";
    case 6: return "LAP_END";
    case 100: return "RESUMED";
    case 101: return "FREE_RIDE_START";
    case 102: return "FREE_RIDE_END";
    case 103: return "POSITION";
    case 104: return "DEVICE";
    default: return "UNKNOWN";
  }
}

class Checker {
 public:
  std::vector<Breach> breaches;

  void Run(const std::string& all, const Input& input) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(all.data());
    // The handlers capture this, and index_, at_ and type_ are set before an entry is decoded, so
    // a Break inside a handler lands on the right entry.
    QuorinSTDecoder::Handlers h = Handlers();
    size_t pos = 0;
    bool ended = false;
    while (pos < all.size()) {
      at_ = static_cast<int64_t>(pos);
      type_ = TypeName(bytes[pos]);
      // The first test keeps the second from reading a length byte past the end. With 3 bytes left
      // and a length of 9, 2 + 9 is more than 3; the next entry cannot be found from here, so the
      // walk stops.
      if (pos + 2 > all.size() || pos + 2 + bytes[pos + 1] > all.size()) {
        Break("the entry is cut off (" + std::to_string(all.size() - pos) + " bytes left of it)");
        break;
      }
      uint8_t type = bytes[pos], len = bytes[pos + 1];
      if (ended) Break("an entry follows the end marker");
      if (index_ == 0 && type != 1) Break("the file does not open with its header");
      if (type == 0) {
        if (len != 0) Break("the end marker carries a body");
        ended = true;
      } else if (std::string(type_) == "UNKNOWN") {
        Break("entry type " + std::to_string(type) + " is not a record stream entry");
      } else {
        if (type == 1 && index_ != 0) Break("a second header");
        auto res = QuorinSTDecoder::DecodeBytes(bytes + pos, len + 2u, h);
        if (!res.ok()) Break(std::string("the body does not decode: ") + ToString(res.code));
      }
      // The length byte alone moves the walk on, so an unknown type or an undecodable body does
      // not throw later entries out of step.
      pos += len + 2u;
      ++index_;
    }
    at_ = -1, type_ = "";
    index_ = -1;
    if (all.empty())
      Break("the file is empty");
    else if (!ended)
      Break("the file has no end marker");
    if (input.manifest) CheckManifest(*input.manifest, input.fileName);
  }

 private:
  int64_t index_ = 0, at_ = 0;
  const char* type_ = "";
  int64_t startMs_ = 0;
  bool haveHeader_ = false;
  int64_t t_ = 0;                // the stamp of the entry at hand (ms)
  int64_t lastMs_ = -1;           // the latest stamp so far (ms from the start)
  int64_t lastRecordS_ = -1;      // the last sample's second
  // Samples after a resume that may follow a gap: the time away lies between the saved ride's
  // last sample and the first one after it, or between the two quiet seconds that bracket it.
  int resumeSamples_ = 0;
  bool activityOpen_ = false, activityStarted_ = false, lapOpen_ = false;
  std::map<std::string, int> openChallenges_;  // by line id

  void Break(const std::string& rule) { breaches.push_back({index_, at_, type_, rule}); }

  // A stamp `raw` (ms or s) from the header's start: on its clock and not before an earlier one.
  bool Stamp(uint64_t raw, bool ms, int64_t* outMs) {
    if (!haveHeader_) return false;  // the missing header is the breach
    // A position one second before the header arrives as 2^32 - 1000 = 4294966296, far above the
    // limit. lastMs_ stays as it was, so the entries after it are not measured against the wrong
    // clock.
    if (raw >= kOffsetLimit) {
      Break("stamped " + std::to_string(raw) + (ms ? " ms" : " s") +
            " from the header's start: before it, on another clock");
      return false;
    }
    // Second 6 becomes 6000; after a position at 6020 it passes, since 6999 is not below 6020,
    // while 2000 gives 2999 and is reported.
    int64_t t = static_cast<int64_t>(raw) * (ms ? 1 : 1000);
    // Samples carry whole seconds, positions milliseconds: a second's rounding is the same time.
    if (lastMs_ >= 0 && t + 999 < lastMs_)
      Break("stamped +" + std::to_string(t) + " ms, before the entry stamped +" + std::to_string(lastMs_) +
            " ms ahead of it");
    // A maximum, not the last stamp: an entry that is behind does not lower the mark for those
    // after it.
    if (t > lastMs_) lastMs_ = t;
    *outMs = t;
    return true;
  }

  QuorinSTDecoder::Handlers Handlers() {
    QuorinSTDecoder::Handlers h = QuorinSTDecoder::Handlers::IgnoreAll();
    h.hFunc = [this](const st::Header& m) {
      startMs_ = static_cast<int64_t>(m.timestamp()) * 1000;
      haveHeader_ = true;
      return false;
    };
    h.sFunc = [this](const st::ActStart& m) {
      Stamp(m.timestampoffset(), false, &t_);
      if (activityStarted_) Break("a second activity start");
      // The started flag stays set after the activity ends, so a second start is a breach even
      // then.
      activityStarted_ = activityOpen_ = true;
      return false;
    };
    h.eFunc = [this](const st::ActEnd& m) {
      Stamp(m.timestampoffset(), false, &t_);
      if (!activityOpen_) Break("the activity ends without having started");
      activityOpen_ = false;
      if (lapOpen_) Break("the activity ends inside an open lap");
      return false;
    };
    h.rFunc = [this](const st::Record& m) {
      // Without a usable stamp the sample is left out of the spacing check, and lastRecordS_
      // stays.
      if (!Stamp(m.timestampoffset(), false, &t_)) return false;
      const int64_t s = t_ / 1000;
      if (lastRecordS_ >= 0) {
        if (s == lastRecordS_)
          Break("a second sample in second " + std::to_string(s));
        else if (s > lastRecordS_ + 1 && resumeSamples_ == 0)
          Break("no sample for the " + std::to_string(s - lastRecordS_ - 1) + " s after second " +
                std::to_string(lastRecordS_));
        else if (s > lastRecordS_ + 1)
          resumeSamples_ = 1;  // the time away is passed
      }
      if (s > lastRecordS_) lastRecordS_ = s;
      // A sample after a resume uses one of its two chances, and a gap uses up what is left. With
      // 5, resume, 6, 60 the count goes 2, 1, 0, so a jump from 60 to 62 is reported.
      if (resumeSamples_ > 0) --resumeSamples_;
      return false;
    };
    h.start = [this](const st::LapStart& m) {
      Stamp(m.timestampoffset(), false, &t_);
      if (lapOpen_) Break("a lap starts while the last one is still open");
      lapOpen_ = true;
      return false;
    };
    h.end = [this](const st::LapEnd& m) {
      Stamp(m.timestampoffset(), false, &t_);
      if (!lapOpen_) Break("a lap ends without having started");
      lapOpen_ = false;
      return false;
    };
    h.tFunc = [this](const st::ResetTimeStamp& m) {
      const auto at = static_cast<int64_t>(m.timestamp());
      if (!haveHeader_ || at < startMs_)
        Break("resumed at a time before the header's start, on another clock");
      resumeSamples_ = 2;
      return false;
    };
    h.csFunc = [this](const st::ChallengeStart& m) {
      Stamp(static_cast<uint32_t>(m.msecoffset()), true, &t_);
      // Counted per line, so different lines may be open together; operator[] starts a new line at
      // 0.
      if (openChallenges_[m.lid()] > 0) Break("free ride on line " + m.lid() + " starts again while open");
      ++openChallenges_[m.lid()];
      return false;
    };
    h.ceFunc = [this](const st::ChallengeEnd& m) {
      Stamp(static_cast<uint32_t>(m.msecoffset()), true, &t_);
      // A line that ended stays in the map with 0, hence both tests. A line still open at the end
      // of the file is no breach.
      auto it = openChallenges_.find(m.lid());
      if (it == openChallenges_.end() || it->second == 0)
        Break("free ride on line " + m.lid() + " ends without having started");
      else
        --it->second;
      return false;
    };
    h.iFunc = [this](const st::QuorinInstant& m) {
      Stamp(static_cast<uint32_t>(m.msecoffset()), true, &t_);
      return false;
    };
    return h;
  }

  void CheckManifest(const std::string& text, const std::string& fileName) {
    std::string why;
    auto manifest = RideManifest::Parse(text, &why);
    type_ = "MANIFEST";
    if (!manifest) {
      Break("the manifest cannot be read: " + why);
      return;
    }
    // Folders are left out on both sides, so a ride whose folder moved still matches.
    if (BaseName(manifest->lastSTFile) != BaseName(fileName))
      Break("the manifest names " + (manifest->lastSTFile.empty() ? std::string("no stream file") : BaseName(manifest->lastSTFile)) +
            ", not " + BaseName(fileName));
  }
};

}  // namespace

// Reads the whole stream into memory; one that failed to open yields no bytes and is reported as
// an empty file.
std::vector<Breach> Check(std::istream& in, const Input& input) {
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Checker c;
  c.Run(all, input);
  return c.breaches;
}

std::string Describe(const Breach& b) {
  std::string s;
  if (b.index >= 0) s += "#" + std::to_string(b.index) + " @" + std::to_string(b.offset) + " ";
  s += b.type.empty() ? std::string("file") : b.type;
  return s + ": " + b.rule;
}

}  // namespace quorin::RecordStrictCheck
