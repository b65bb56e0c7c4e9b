#include "records/QuorinSTDecoder.h"

#include <sstream>

namespace quorin {

const char* ToString(QuorinSTDecoder::Error e) {
  switch (e) {
    case QuorinSTDecoder::Error::None: return "ok";
    case QuorinSTDecoder::Error::BadBody: return "invalid entry body";
    case QuorinSTDecoder::Error::MissingHandler: return "missing handler";
    case QuorinSTDecoder::Error::ReadError: return "read error";
  }
  return "unknown";
}

QuorinSTDecoder::Handlers QuorinSTDecoder::Handlers::IgnoreAll() {
  Handlers h;
  h.hFunc = [](const st::Header&) { return false; };
  h.sFunc = [](const st::ActStart&) { return false; };
  h.eFunc = [](const st::ActEnd&) { return false; };
  h.rFunc = [](const st::Record&) { return false; };
  h.dFunc = [](const st::DeviceEvent&) { return false; };
  h.tFunc = [](const st::ResetTimeStamp&) { return false; };
  h.csFunc = [](const st::ChallengeStart&) { return false; };
  h.ceFunc = [](const st::ChallengeEnd&) { return false; };
  h.iFunc = [](const st::QuorinInstant&) { return false; };
  h.start = [](const st::LapStart&) { return false; };
  h.end = [](const st::LapEnd&) { return false; };
  return h;
}

QuorinSTDecoder::QuorinSTDecoder(std::istream& fs, Handlers handlers) : fs_(fs), h_(std::move(handlers)) {}

namespace {

// Parses `body` as M and hands it to `handler`. Returns -1 on a bad body or missing required
// handler (code set), 1 when the handler stops, 0 to go on.
template <typename M>
int Dispatch(const uint8_t* body, int len, const QuorinSTDecoder::Handler<M>& handler, bool required,
             bool parseWithoutHandler, QuorinSTDecoder::Result& res, int64_t offset, int type) {
  if (!handler && required) {
    res.code = QuorinSTDecoder::Error::MissingHandler;
    res.error = "no handler for entry type " + std::to_string(type) + " at byte " + std::to_string(offset);
    res.errorOffset = offset;
    return -1;
  }
  if (!handler && !parseWithoutHandler) return 0;
  M m;
  if (!m.ParsePartialFromArray(body, len) || !m.IsInitialized()) {
    res.code = QuorinSTDecoder::Error::BadBody;
    res.error = "invalid body of entry type " + std::to_string(type) + " at byte " + std::to_string(offset);
    res.errorOffset = offset;
    return -1;
  }
  if (!handler) return 0;
  return handler(m) ? 1 : 0;
}

}  // namespace

QuorinSTDecoder::Result QuorinSTDecoder::Decode() {
  Result res;
  uint8_t body[256];
  for (;;) {
    int type = fs_.get();
    if (type == std::char_traits<char>::eof()) break;
    int len = fs_.get();
    if (len == std::char_traits<char>::eof()) break;
    if (len > 0) {
      fs_.read(reinterpret_cast<char*>(body), len);
      if (fs_.gcount() < len) break;
    }
    int64_t at = res.consumed;
    int step = 0;
    switch (type) {
      case 1: step = Dispatch<st::Header>(body, len, h_.hFunc, true, true, res, at, type); break;
      case 2: step = Dispatch<st::ActStart>(body, len, h_.sFunc, true, true, res, at, type); break;
      case 3: step = Dispatch<st::ActEnd>(body, len, h_.eFunc, true, true, res, at, type); break;
      case 4: step = Dispatch<st::Record>(body, len, h_.rFunc, true, true, res, at, type); break;
      case 5: step = Dispatch<st::LapStart>(body, len, h_.start, true, true, res, at, type); break;
      case 6: step = Dispatch<st::LapEnd>(body, len, h_.end, true, true, res, at, type); break;
      case 104: step = Dispatch<st::DeviceEvent>(body, len, h_.dFunc, true, true, res, at, type); break;
      case 100: step = Dispatch<st::ResetTimeStamp>(body, len, h_.tFunc, false, true, res, at, type); break;
      case 101: step = Dispatch<st::ChallengeStart>(body, len, h_.csFunc, false, false, res, at, type); break;
      case 102: step = Dispatch<st::ChallengeEnd>(body, len, h_.ceFunc, false, false, res, at, type); break;
      case 103: step = Dispatch<st::QuorinInstant>(body, len, h_.iFunc, false, false, res, at, type); break;
      default: break;  // end marker and unknown types are skipped
    }
    if (step < 0 || step > 0) return res;
    res.consumed += len + 2;
  }
  if (fs_.bad()) {
    res.code = Error::ReadError;
    res.error = "read error after byte " + std::to_string(res.consumed);
    res.errorOffset = res.consumed;
  }
  return res;
}

QuorinSTDecoder::Result QuorinSTDecoder::DecodeBytes(const uint8_t* data, size_t size, const Handlers& handlers) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size), std::ios::binary);
  return QuorinSTDecoder(in, handlers).Decode();
}

}  // namespace quorin
