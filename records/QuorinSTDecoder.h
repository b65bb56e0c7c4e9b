// QuorinSTDecoder: one pass over a record stream file, entry by entry, handing each decoded
// message to the caller's handler for its type. A handler returns true to stop. Decode reports
// how many bytes of whole, accepted entries it read, so a caller can cut a torn or unwanted
// tail off the file and append after it.
//
//   std::ifstream in(path, std::ios::binary);
//   QuorinSTDecoder::Handlers h = QuorinSTDecoder::Handlers::IgnoreAll();
//   h.rFunc = [&](const st::Record& r) { samples.push_back(r); return false; };
//   auto result = QuorinSTDecoder(in, h).Decode();
//   if (!result.ok()) Log::Warning(result.error);
//
// Main thread (or the thread that owns the stream); one pass per decoder.
#pragma once

#include <cstdint>
#include <functional>
#include <istream>
#include <string>

#include "records/QuorinSTEncoder.h"

namespace quorin {

class QuorinSTDecoder {
 public:
  template <typename M>
  using Handler = std::function<bool(const M&)>;

  // One handler per entry type; hFunc … dFunc must be set, the others may stay empty.
  struct Handlers {
    Handler<st::Header> hFunc;
    Handler<st::ActStart> sFunc;
    Handler<st::ActEnd> eFunc;
    Handler<st::Record> rFunc;
    Handler<st::DeviceEvent> dFunc;
    Handler<st::ResetTimeStamp> tFunc;
    Handler<st::ChallengeStart> csFunc;
    Handler<st::ChallengeEnd> ceFunc;
    Handler<st::QuorinInstant> iFunc;
    Handler<st::LapStart> start;
    Handler<st::LapEnd> end;
    // Every handler set, each accepting and going on.
    static Handlers IgnoreAll();
  };

  enum class Error {
    None,
    BadBody,         // a body is not a whole, valid message of its type
    MissingHandler,  // an entry met a required handler that was not supplied
    ReadError,       // the stream failed other than by ending
  };

  struct Result {
    int64_t consumed = 0;  // bytes of the whole entries passed on (valid also on an error)
    Error code = Error::None;
    std::string error;     // "" when ok
    int64_t errorOffset = -1;
    bool ok() const { return code == Error::None; }
  };

  // A reader of `fs` from its current position (the caller owns and closes it; the reader
  // reads ahead, so the stream's position afterwards is not the consumed count).
  QuorinSTDecoder(std::istream& fs, Handlers handlers);

  // Walks the stream. See Result: a cut-off last entry, and the entry whose handler stopped,
  // are not counted.
  Result Decode();

  // Decodes an in-memory stream (same rules).
  static Result DecodeBytes(const uint8_t* data, size_t size, const Handlers& handlers);

 private:
  std::istream& fs_;
  Handlers h_;
};

const char* ToString(QuorinSTDecoder::Error e);

}  // namespace quorin
