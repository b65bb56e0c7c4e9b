// Fuzz target: real-time messages as the session's handlers receive them, and the node records
// of the room-entry reply. The first byte picks the message number, the rest is its body.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/AppConfig.h"
#include "engine/MainLoop.h"
#include "net/http/SmartHTTP.h"
#include "net/realtime/Message.h"
#include "net/realtime/MessageDispatcher.h"
#include "net/session/NetworkController.h"
#include "shell/GameController.h"
#include "shell/Resources.h"
#include "shell/ShellScenes.h"

namespace {

using quorin::quorinnet::Message;

constexpr int32_t kNumbers[] = {Message::MSG_SYNC_TIME,          Message::MSG_RIDING_INFO_SYNC,
                                Message::MSG_RIDING_GROUP_INFO_SYNC, Message::MSG_REQUEST_PROFILE,
                                Message::MSG_NEAR_BY_PLAYER,     Message::MSG_PUSH_POPUP,
                                Message::MSG_Row_WatchList,      Message::MSG_CONNECT_ENET,
                                Message::MSG_RIDING_TURN_AROUND, Message::MSG_SERVER_MAINTAIN,
                                Message::MSG_MAP_BIKE_ICONS,     Message::MSG_MATCH_ACHIEVEMENT,
                                Message::MSG_TOP_RANK,           Message::MSG_MUSICMATCH_GET_MATCH_INFO,
                                Message::MSG_MUSICMATCH_GET_GAME_INFO, Message::MSG_BULLETSCREEN,
                                Message::MSG_MATCH_COMPLETE};

bool Setup() {
  char dir[] = "/tmp/quorin-fuzz-XXXXXX";
  if (mkdtemp(dir)) setenv("QUORIN_DATA_DIR", dir, 1);
  // The requests the handlers start (telemetry, error reports, the heart beat) are not what is
  // fuzzed: none is started, so no input leaves one waiting on a socket for the next inputs to
  // pile up behind (each run would then end with more memory held than it began with, and
  // libFuzzer scans the whole heap for leaks after every such run). Should one start anyway,
  // it goes to a closed local port, never to a named host.
  quorin::SmartHTTP::ENCOUNTER_FATAL_ERROR = true;
  quorin::engine::AppConfig::Set("log_base_url", "http://127.0.0.1:9");
  quorin::engine::AppConfig::Set("api_base_url", "http://127.0.0.1:9");
  quorin::RegisterShellScenes();
  quorin::Resources::Instantiate("Prefabs/GameController", nullptr);
  quorin::NetworkController::Create();
  quorin::engine::MainLoop::Get().RunFrames(2);
  // Scene objects go before the engine's own statics at exit.
  std::atexit([] { quorin::engine::MainLoop::Reset(); });
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = Setup();
  (void)ready;
  if (size == 0) return 0;
  int32_t msgno = kNumbers[data[0] % (sizeof kNumbers / sizeof kNumbers[0])];
  quorin::quorinnet::Protocol p{msgno, quorin::quorinnet::PayloadStream::FromBytes(data + 1, size - 1)};
  quorin::quorinnet::MessageDispatcher::Instance().DispatchOneMessage(p);
  try {
    quorin::NetworkController::ParseServerStatus(
        nlohmann::json::parse(std::string(reinterpret_cast<const char*>(data + 1), size - 1)));
  } catch (const std::exception&) {
  }
  quorin::engine::MainLoop::Get().RunFrames(1);
  return 0;
}
