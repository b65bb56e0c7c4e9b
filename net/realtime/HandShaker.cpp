/*
 * Takes a connection from its connect reply to an estimate of the server's clock, one incoming
 * message at a time. HandleProtocol picks the handler by `status`: a 4097 or 4103 reply either
 * fails the handshake or goes through Accept, which sends the first time-sync request. After that
 * each readable 1001 reply sends the next request itself, so no timer runs here, until `syncTimes`
 * is used up.
 */
#include "net/realtime/HandShaker.h"

#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "net/realtime/FrameCodec.h"
#include "net/realtime/Message.h"
#include "net/realtime/NetworkInfo.h"
#include "net/realtime/ParseHelper.h"
#include "net/realtime/SessionMessages.h"

namespace quorin::quorinnet {

using engine::Log;

HandShaker::HandShaker(SendFn send, ClockFn clock) : send_(std::move(send)), clock_(std::move(clock)) {}

const char* HandShaker::StatusName(Status status) {
  switch (status) {
    case Status::UnStart: return "UnStart";
    case Status::Login: return "Login";
    case Status::Success: return "Success";
    case Status::Failed: return "Failed";
  }
  return "Unknown";
}

bool HandShaker::HandleProtocol(Protocol& p, std::string* error) {
  bool ok = true;
  if (status == Status::Login) {
    ok = HandleTimeSyncResponse(p, error);
  } else if (status == Status::UnStart) {
    // Each of the two returns at once unless the number is its own, so one message never runs
    // both. In Success and Failed neither branch applies: the message is ignored and true
    // returned.
    HandleLoginResponse(p);
    HandleReConnectRespnose(p);
  }
  Log::Info("[ENET]: Handshake status is ", StatusName(status));
  return ok;
}

void HandShaker::Accept() {
  status = Status::Login;
  // A bound to beat: only a round trip under 9999 ms can become the best.
  bestDelay_ = 9999;
  NetworkInfo::SetDelay(9999);
  SendSyncTimeMsg();
}

void HandShaker::HandleLoginResponse(Protocol& p) {
  if (p.msgno != Message::MSG_LOGIN) return;
  try {
    std::string text = p.stream ? p.stream->ToText() : std::string();
    sync_messages::LoginMessageRes res;
    std::string err;
    if (!sync_messages::ParseHelper::ParseLoginMessageRes(nlohmann::json::parse(text), res, &err,
                                                          /*onMainThread=*/false))
      throw std::runtime_error(err);
    if (p.stream) p.stream->Rewind();
    responseProtocol = p;
    Log::Info("[ENET]: Handle Login msg, status code: ", res.statusCode);
    if (res.statusCode == 200)
      Accept();
    else
      status = Status::Failed;
  } catch (const std::exception& e) {
    Log::Warning("[ENET]: Handle Login msg, Exception ", e.what());
    // A missing payload ends here too, since parsing an empty text throws. The substitute gives
    // readers of `responseProtocol` a login reply they can still parse.
    sync_messages::LoginMessageRes substitute;
    substitute.statusCode = 0;
    substitute.message = "Your network connection failed!";
    responseProtocol = Protocol{Message::MSG_LOGIN, PayloadStream::FromText(substitute.ToJson().dump())};
    status = Status::Failed;
  }
}

void HandShaker::HandleReConnectRespnose(Protocol& p) {
  if (p.msgno != Message::MSG_CONNECT_ENET) return;
  try {
    std::string text = p.stream ? p.stream->ToText() : std::string();
    nlohmann::json reply = nlohmann::json::parse(text);
    if (p.stream) p.stream->Rewind();
    responseProtocol = p;
    const nlohmann::json& code = reply.at("statusCode");
    // Also refuses 200.0 and a quoted 200. The throw makes the catch below replace the reply
    // already stored with one that has no payload.
    if (!code.is_number_integer()) throw std::runtime_error("\"statusCode\" is not an integer");
    // The reply may carry credentials: only its code goes to the log.
    Log::Info("[ENET]: connect reply, statusCode ", code.dump());
    if (code.get<int64_t>() == 200)
      Accept();
    else
      status = Status::Failed;
  } catch (const std::exception& e) {
    Log::Error("[ENET] : HandleReConnectRespnose EXCEPTION=", e.what());
    responseProtocol = Protocol{Message::MSG_CONNECT_ENET, std::nullopt};
    status = Status::Failed;
  }
}

void HandShaker::SendSyncTimeMsg() {
  sync_messages::SyncTimeMsg req;
  // The reply brings this time back, so the round trip comes from the reply alone and no list of
  // pending requests is kept.
  req.localTime = clock_();
  req.serverTime = -1;
  std::string body = req.ToJson();
  std::vector<uint8_t> frame;
  FrameCodec::CreateEnetMessage(Message::MSG_SYNC_TIME, reinterpret_cast<const uint8_t*>(body.data()),
                                body.size(), frame);
  send_(frame);
}

bool HandShaker::HandleTimeSyncResponse(Protocol& p, std::string* error) {
  if (p.msgno != Message::MSG_SYNC_TIME) return true;
  sync_messages::SyncTimeMsg msg;
  std::string err;
  if (!p.stream || !sync_messages::SyncTimeMsg::FromJson(p.stream->ToText(), msg, &err)) {
    if (error) *error = "time-sync reply unreadable: " + err;
    return false;
  }
  const int64_t now = clock_();
  const float rtt = static_cast<float>(now - msg.localTime);
  // The series' best is kept here too, so a second connection's handshake (tests, a replaced
  // worker still ending) cannot hide this one's replies.
  const bool best = rtt < bestDelay_;
  if (best) {
    bestDelay_ = rtt;
    NetworkInfo::SetDelay(rtt);
  }
  if (best) {
    msg.__localTime = now;
    msg.__delay = rtt;
    // Takes the server's stamp as made halfway through the trip: sent at 1000, back at 1040 with
    // serverTime 5000 gives 5020 for local time 1040.
    msg.__serverTime = msg.serverTime + (now - msg.localTime) / 2;
    timeSyncProtocol = Protocol{p.msgno, PayloadStream::FromText(msg.ToJson())};
  }
  // Accept sent one request and replies one to nine send one each, so the tenth reply ends the
  // series.
  if (--syncTimes > 0) {
    SendSyncTimeMsg();
  } else {
    Log::Info("[ENET]: Finish HandShake");
    status = Status::Success;
  }
  return true;
}

}  // namespace quorin::quorinnet
