/*
 * Walks a stream of entries, each a type byte, a length byte and a body, and passes the parsed
 * messages to the handlers. Decode keeps a block of the stream in memory, finds the next entry in
 * it and lets Dispatch check the handler, parse the body and call back. The consumed count moves
 * on after an entry has been accepted or skipped, so on a stop or an error it is the offset of the
 * entry concerned.
 */
#include "records/QuorinSTDecoder.h"

#include <cstring>
#include <sstream>
#include <vector>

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

// One reused message per entry type, so a long file does not allocate per entry.
struct Messages {
  st::Header header;
  st::ActStart actStart;
  st::ActEnd actEnd;
  st::Record record;
  st::LapStart lapStart;
  st::LapEnd lapEnd;
  st::ResetTimeStamp stamp;
  st::ChallengeStart challengeStart;
  st::ChallengeEnd challengeEnd;
  st::QuorinInstant instant;
  st::DeviceEvent device;
};

// Parses `body` into `m` and hands it to `handler`. Returns -1 on a bad body or missing
// required handler (code set), 1 when the handler stops, 0 to go on.
template <typename M>
int Dispatch(M& m, const uint8_t* body, int len, const QuorinSTDecoder::Handler<M>& handler, bool required,
             bool parseWithoutHandler, QuorinSTDecoder::Result& res, int64_t offset, int type) {
  // Checked before parsing, so an entry with both a missing handler and a bad body reports the
  // missing handler.
  if (!handler && required) {
    res.code = QuorinSTDecoder::Error::MissingHandler;
    res.error = "no handler for entry type " + std::to_string(type) + " at byte " + std::to_string(offset);
    res.errorOffset = offset;
    return -1;
  }
  if (!handler && !parseWithoutHandler) return 0;
  // m still holds the previous entry of its type; a field left over from it would look present in
  // this one.
  m.Clear();
  // The partial parse accepts a message without its required fields, and IsInitialized then
  // rejects it. The body 0x10 0x05 parses as a record but has no offset, so it ends here.
  if (!m.ParsePartialFromArray(body, len) || !m.IsInitialized()) {
    res.code = QuorinSTDecoder::Error::BadBody;
    res.error = "invalid body of entry type " + std::to_string(type) + " at byte " + std::to_string(offset);
    res.errorOffset = offset;
    return -1;
  }
  // Reached for a type that is validated even when nobody listens, such as the reset stamp.
  if (!handler) return 0;
  // m is overwritten by the next entry of this type, so a handler must copy what it wants to keep.
  return handler(m) ? 1 : 0;
}

}  // namespace

QuorinSTDecoder::Result QuorinSTDecoder::Decode() {
  Result res;
  Messages msg;
  // The stream is read ahead in blocks; entries are taken from the block.
  std::vector<uint8_t> buf(1 << 16);
  // buf[pos, have) is the part read from the stream but not yet decoded.
  size_t have = 0, pos = 0;
  bool ended = false;
  for (;;) {
    // 257 bytes is the longest possible entry, so after a refill an entry is cut off only if the
    // stream itself ends.
    if (have - pos < 2 + 255 && !ended) {
      if (pos > 0) {
        std::memmove(buf.data(), buf.data() + pos, have - pos);
        have -= pos;
        pos = 0;
      }
      fs_.read(reinterpret_cast<char*>(buf.data() + have), static_cast<std::streamsize>(buf.size() - have));
      // A short last read sets the fail state but still delivers bytes, so they are counted before
      // the state is checked.
      have += static_cast<size_t>(fs_.gcount());
      if (!fs_) ended = true;
    }
    if (have - pos < 2) break;
    int type = buf[pos];
    int len = buf[pos + 1];
    if (have - pos < static_cast<size_t>(len) + 2) break;  // cut off: not counted
    const uint8_t* body = buf.data() + pos + 2;
    int64_t at = res.consumed;
    int step = 0;
    // The two flags say whether a handler is required and whether the body is checked without one.
    // Types 1 to 6 and 104 need a handler, 100 is checked regardless, and 101 to 103 are passed
    // over unread when nobody listens.
    switch (type) {
      case 1: step = Dispatch(msg.header, body, len, h_.hFunc, true, true, res, at, type); break;
      case 2: step = Dispatch(msg.actStart, body, len, h_.sFunc, true, true, res, at, type); break;
      case 3: step = Dispatch(msg.actEnd, body, len, h_.eFunc, true, true, res, at, type); break;
      case 4: step = Dispatch(msg.record, body, len, h_.rFunc, true, true, res, at, type); break;
      case 5: step = Dispatch(msg.lapStart, body, len, h_.start, true, true, res, at, type); break;
      case 6: step = Dispatch(msg.lapEnd, body, len, h_.end, true, true, res, at, type); break;
      case 104: step = Dispatch(msg.device, body, len, h_.dFunc, true, true, res, at, type); break;
      case 100: step = Dispatch(msg.stamp, body, len, h_.tFunc, false, true, res, at, type); break;
      case 101: step = Dispatch(msg.challengeStart, body, len, h_.csFunc, false, false, res, at, type); break;
      case 102: step = Dispatch(msg.challengeEnd, body, len, h_.ceFunc, false, false, res, at, type); break;
      case 103: step = Dispatch(msg.instant, body, len, h_.iFunc, false, false, res, at, type); break;
      default: break;  // end marker and unknown types are skipped
    }
    // Returns before the count moves, which leaves the stopping or failing entry out of consumed.
    if (step != 0) return res;
    res.consumed += len + 2;
    pos += static_cast<size_t>(len) + 2;
  }
  // Reaching the end sets eofbit and failbit but not badbit, so a normal or torn end is not an
  // error.
  if (fs_.bad()) {
    res.code = Error::ReadError;
    res.error = "read error after byte " + std::to_string(res.consumed);
    res.errorOffset = res.consumed;
  }
  return res;
}

QuorinSTDecoder::Result QuorinSTDecoder::DecodeBytes(const uint8_t* data, size_t size, const Handlers& handlers) {
  // Copies the bytes into a stream of its own, which lives until the pass is over.
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size), std::ios::binary);
  return QuorinSTDecoder(in, handlers).Decode();
}

}  // namespace quorin
