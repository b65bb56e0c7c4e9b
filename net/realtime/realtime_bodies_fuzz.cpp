// Fuzz target: every real-time body decoder. The first byte picks the decoder, the rest is the
// body. Malformed bodies are refused with an error; nothing crashes or throws out.
#include <cstdint>
#include <string>

#include <google/protobuf/stubs/logging.h>
#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "net/proto/Clique.pb.h"
#include "net/proto/Positions.pb.h"
#include "net/proto/Profile.pb.h"
#include "net/proto/RidingState.pb.h"
#include "net/realtime/EnetClientThread.h"
#include "net/realtime/HandShaker.h"
#include "net/realtime/Message.h"
#include "net/realtime/MiniMapReport.h"
#include "net/realtime/MsgRidingStateOps.h"
#include "net/realtime/ParseHelper.h"
#include "net/realtime/SessionMessages.h"

using namespace quorin;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine::Log::SetEcho(false);
  google::protobuf::SetLogHandler(nullptr);  // missing required fields are expected here
  return 0;
}

namespace {

// Serialising an accepted message walks the fields the parser filled. ParseFromString fails when a
// required field is missing, so only complete messages reach the writer. The output is dropped,
// not compared.
template <typename M>
void Decode(const std::string& body) {
  M m;
  if (m.ParseFromString(body)) (void)m.SerializeAsString();
}

}  // namespace

// The modulus must match the number of cases: byte 13 picks case 1, and a new case 12 would never
// run without raising it. Raising it also changes what saved inputs pick, such as one that starts
// with byte 12, which now goes to case 0.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The length is given explicitly, so zero bytes stay in the body. A one-byte input gives an
  // empty body, which still goes to the chosen decoder.
  const std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::string err;
  switch (data[0] % 12) {
    case 0: {
      // The rider state's own reading gives protobuf's, result and fields, whatever the body.
      proto::MsgRidingState s, kept;
      // Filled beforehand so that leftovers show: if the reader did not clear the message, a body
      // without a position would still leave one in kept and fail the comparison.
      kept.set_id(1);
      kept.mutable_position()->set_x(2);
      const bool ok = s.ParseFromString(body);
      // The fields must agree even when both readers refuse the body. Partial serialisation is
      // used because such a message may lack required fields.
      if (proto::ParseRidingState(body.data(), body.size(), kept) != ok || kept.has_position() != s.has_position() ||
          kept.SerializePartialAsString() != s.SerializePartialAsString())
        __builtin_trap();
      if (ok) {
        (void)proto::GetSpeed(s), (void)proto::GetSymbol(s), (void)proto::GetCurRoadInfo(s);
        sync_messages::UserInfo rider;
        proto::ParseAndSetEquipInfo(s, rider, false, [](const std::string&, int32_t, sync_messages::UserInfo&) {});
      }
      break;
    }
    case 1: Decode<proto::MsgUserPositionsMessage>(body); break;
    case 2: {
      // The mini-map report's own reading gives protobuf's, result and fields, whatever the body.
      proto::MsgUserMiniMapMessage plain, kept;
      // A leftover entry, as in case 0: it must be gone after the reading, or the serialised bytes
      // differ.
      kept.add_positions()->set_id(1);
      const bool ok = plain.ParseFromString(body);
      if (proto::ParseMiniMapReport(body.data(), body.size(), kept) != ok ||
          kept.SerializePartialAsString() != plain.SerializePartialAsString())
        __builtin_trap();
      // Read again into the same message, with the note of plain entries the first reading left.
      bool plainEntries = false;
      proto::MsgUserMiniMapMessage again;
      (void)proto::ParseMiniMapReport(body.data(), body.size(), again, plainEntries);
      // Only this second reading is checked. It reuses both the message and the flag, so a result
      // that depends on what the first pass left behind stops the run.
      if (proto::ParseMiniMapReport(body.data(), body.size(), again, plainEntries) != ok ||
          again.SerializePartialAsString() != plain.SerializePartialAsString())
        __builtin_trap();
      if (ok) (void)plain.SerializeAsString();
      break;
    }
    case 3: Decode<proto::MsgTopRankMessage>(body); break;
    case 4: Decode<proto::CliqueMessage>(body); break;
    case 5: {
      proto::Profiles profiles;
      if (profiles.ParseFromString(body))
        for (const auto& p : profiles.profiles()) (void)proto::GetAvatar(p), (void)proto::GetWeight(p);
      break;
    }
    case 6: {
      sync_messages::SyncTimeMsg m;
      if (sync_messages::SyncTimeMsg::FromJson(body, m)) (void)m.ToJson();
      break;
    }
    case 7: {
      sync_messages::TurnAroundMsg m;
      // One body goes to both decoders, and their results are ignored because a refusal is a valid
      // outcome. No error string is passed, which exercises the null error pointer in ParseObject.
      sync_messages::TurnAroundMsg::FromJson(body, m);
      sync_messages::MatchResultInfo r;
      sync_messages::MatchResultInfo::FromJson(body, r);
      break;
    }
    case 8: {
      // With exceptions turned off, malformed text gives a discarded value instead of a throw.
      // What passes is not always an object: a bare number or an array also reaches ParseUserInfo.
      auto j = nlohmann::json::parse(body, nullptr, false);
      if (!j.is_discarded()) sync_messages::ParseHelper::ParseUserInfo(j, false, &err);
      break;
    }
    case 9: {
      auto j = nlohmann::json::parse(body, nullptr, false);
      sync_messages::LoginMessageRes res;
      if (!j.is_discarded()) sync_messages::ParseHelper::ParseLoginMessageRes(j, res, &err, false);
      break;
    }
    case 10: {
      // The handshake reading the server's replies in turn.
      quorinnet::HandShaker hs([](const std::vector<uint8_t>&) {}, [] { return int64_t{1000}; });
      for (int32_t msgno : {quorinnet::Message::MSG_CONNECT_ENET, quorinnet::Message::MSG_LOGIN,
                            quorinnet::Message::MSG_SYNC_TIME}) {
        // The same HandShaker takes all three messages, so state left by one carries into the
        // next. Each message gets its own stream, so reading starts at the first byte of the body
        // each time.
        quorinnet::Protocol p{msgno, quorinnet::PayloadStream::FromText(body)};
        hs.HandleProtocol(p, &err);
      }
      break;
    }
    case 11: {
      quorinnet::Protocol p{quorinnet::Message::MSG_SYNC_TIME, quorinnet::PayloadStream::FromText(body)};
      std::optional<quorinnet::Protocol> out;
      quorinnet::EnetClientThread::PreprocessTimeMsg(p, 1000, out, &err);
      break;
    }
  }
  return 0;
}
