// Voice and chat in a ride on the local services: the rider's preset and spoken comments go
// through the API server's send route and come back over the real-time server as bullet
// comments, to the rider's own lanes and to a second rider's; the voice room's address comes
// from room entry; a real-time reconnect reaches the main thread as GVoiceReConnect; the rider's
// own music plays through the voice service.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <thread>

#include <nlohmann/json.hpp>

#include "app/AppRide.h"
#include "local/LocalServices.h"
#include "app/RideScript.h"
#include "app/SignedInRider.h"
#include "engine/MainLoop.h"
#include "engine/plugins/permission/SimPermissions.h"
#include "engine/plugins/voice/SimVoiceEngine.h"
#include "engine/storage/Paths.h"
#include "net/realtime/EnetClientThread.h"
#include "net/realtime/Message.h"
#include "net/realtime/MessageDispatcher.h"
#include "net/session/NetworkController.h"
#include "net/session/SessionRide.h"
#include "ride/hud/voice/BulletScreenUI.h"
#include "ride/hud/voice/ChatUI.h"
#include "shell/GameController.h"
#include "services/voice/BulletScreenManager.h"
#include "services/voice/VoiceManager.h"
#include "testing/TempDataDir.h"

namespace quorin::app {
namespace {

using quorinnet::Message;
using quorinnet::PayloadStream;

// A second rider on the same real-time server: its own link, its own bullet-comment queue and
// lanes (it rides 2000 m, ahead of the rider of the app).
struct SecondRider {
  quorinnet::EnetClientThread client;
  quorinnet::MessageDispatcher dispatcher;
  MessageHub hub;
  BulletScreenManager bullets;
  std::shared_ptr<engine::GameObject> root;
  BulletScreenUI* lanes = nullptr;

  void Connect(uint16_t port) {
    client.SetMessageDispatcher(&dispatcher);
    client.SetMessageHub(&hub);
    dispatcher.SetDispatcher(Message::MSG_BULLETSCREEN, [this](int32_t, PayloadStream* s) {
      BulletScreenMsg m;
      m.data = nlohmann::json::parse(s ? s->ReadAllText() : "", nullptr, false);
      hub.Publish(m);
    });
    bullets.Listen(hub);
    client.Config("127.0.0.1", port);
    client.Connect({Message::MSG_CONNECT_ENET, PayloadStream::FromText(R"({"token":"local-token"})")});
  }
  void MakeLanes() {
    root = engine::GameObject::Create("SecondRiderHud");
    root->DontDestroyOnLoad();
    lanes = BulletScreenUI::Create(root.get(), 3, 1600);
    lanes->manager = &bullets;
    lanes->matchType = [] { return MatchType::Competition; };
    lanes->ownDistance = [] { return 2000.0f; };
    lanes->ownUid = [] { return 2002u; };
  }
  std::vector<std::string> Shown() const {
    std::vector<std::string> out;
    for (auto* row : lanes->activeBulletScreenItems) out.push_back(row->nameText->text + row->contentText->text);
    return out;
  }
};

std::vector<std::string> ShownOn(BulletScreenUI* lanes) {
  std::vector<std::string> out;
  for (auto* row : lanes->activeBulletScreenItems) out.push_back(row->nameText->text + row->contentText->text);
  return out;
}

bool Contains(const std::vector<std::string>& rows, const std::string& needle) {
  for (auto& r : rows)
    if (r.find(needle) != std::string::npos) return true;
  return false;
}

std::string WriteSong(double seconds) {
  uint32_t rate = 1000, n = static_cast<uint32_t>(seconds * rate);
  std::string b = "RIFF";
  auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>((v >> (8 * i)) & 0xFF)); };
  auto u16 = [&](uint16_t v) { b.push_back(static_cast<char>(v & 0xFF)); b.push_back(static_cast<char>(v >> 8)); };
  u32(36 + n);
  b += "WAVEfmt ";
  u32(16); u16(1); u16(1); u32(rate); u32(rate); u16(1); u16(8);
  b += "data";
  u32(n);
  b.append(n, '\x80');
  std::string path = engine::Paths::PersistentDataPath() + "/own-music.wav";
  std::ofstream(path, std::ios::binary) << b;
  return path;
}

TEST(VoiceRide, CommentsReachBothRidersAndVoiceFollowsTheSession) {
  engine::MainLoop::Reset();
  testing::TempDataDir data;
  SecondRider b;  // made before the root, whose manager then becomes the app's
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  LocalServices& services = rider.services;
  std::string error;
  auto& loop = engine::MainLoop::Get();
  RideScriptOptions opt;
  ASSERT_TRUE(RideScript::Parse("signin; connect; freeride; start; ride 16", &opt.actions, &error)) << error;
  opt.printSeconds = false;
  opt.peers = false;
  opt.bots = false;

  std::vector<std::string> toasts;
  int reconnects = 0;
  bool reconnectOnMain = true;
  SubscriptionToken reconnectToken;
  const auto mainThread = std::this_thread::get_id();
  std::string spoken = "Hold the wheel";
  opt.eachSecond = [&](int second) {
    auto* gc = GameController::manager;
    ChatUI* chat = ChatUI::instance;
    auto* voice = VoiceManager::instance;
    if (second == 1) {
      ASSERT_TRUE(gc && chat && voice);
      EXPECT_EQ(NetworkController::manager->voiceNode, services.Voice().Node());
      reconnectToken = gc->tinyMsgHub.Subscribe<quorinnet::GVoiceReConnect>([&](const auto&) {
        ++reconnects;
        reconnectOnMain = reconnectOnMain && std::this_thread::get_id() == mainThread;
      });
      b.MakeLanes();
      b.Connect(services.RealtimePort());
      // Both ends of B's handshake: until its own side has finished, B drops relayed frames.
      ASSERT_TRUE(loop.RunUntil([&] {
        return services.Realtime().HandshakenPeers() >= 2 &&
               b.client.Status() == quorinnet::EnetClientThread::LinkStatus::Ready;
      }, 10.0));
      ASSERT_TRUE(loop.RunUntil([&] { return !chat->Rows().empty(); }, 10.0));
      chat->toast = [&](const std::string& t) { toasts.push_back(t); };

      // A taps a preset: B's lanes show it with the distance label, A's own lanes without.
      ASSERT_TRUE(chat->chatButton->Click());
      ASSERT_TRUE(chat->Rows()[0]->button->Click());
      // A second tap within the interval: the toast, nothing sent.
      chat->chatButton->Click();
      chat->Rows()[1]->button->Click();
      EXPECT_EQ(toasts.size(), 1u);
      // The second rider's link is its own thread: on a loaded machine its comment takes longer.
      ASSERT_TRUE(loop.RunUntil([&] { return Contains(b.Shown(), "Nice ride!"); }, 30.0));
      EXPECT_TRUE(std::regex_search(b.Shown()[0], std::regex("^Local Rider\\[.*[0-9]\\.[0-9]k?m\\] :Nice ride!$")))
          << b.Shown()[0];
      ASSERT_TRUE(loop.RunUntil([&] { return Contains(ShownOn(chat->bulletPanel), "Nice ride!"); }, 10.0));
      EXPECT_EQ(ShownOn(chat->bulletPanel)[0], "Local Rider :Nice ride!");
      EXPECT_EQ(services.Voice().Bullets()->Sent().size(), 1u);
    }
    if (second == 2) {
      // A speaks a comment: sent once after the countdown, and B sees it.
      engine::SimPermissions::SetGranted("android.permission.RECORD_AUDIO", true);
      voice->InitVoice();
      ASSERT_TRUE(loop.RunUntil([&] { return voice->sVoiceEngine && voice->initSuc == 0; }, 10.0));
      engine::SimVoiceEngine::ScriptSpeech(std::to_string(services.RiderId()), spoken);
      ASSERT_TRUE(chat->voiceButton->Click());
      EXPECT_TRUE(voice->isRecording);
      loop.RunFor(5.2);
      ASSERT_TRUE(loop.RunUntil([&] { return chat->contentSendPanel->activeSelf(); }, 10.0));
      loop.RunFor(3.2);
      ASSERT_TRUE(loop.RunUntil([&] { return Contains(b.Shown(), spoken); }, 30.0));
      int sentTexts = 0;
      for (auto& body : services.Voice().Bullets()->Sent()) sentTexts += body.find(spoken) != std::string::npos;
      EXPECT_EQ(sentTexts, 1);
    }
    if (second == 3) {
      // The rider's own music through the voice service.
      ASSERT_TRUE(voice->PlayMusic(WriteSong(30)));
      ASSERT_TRUE(voice->SetMusicVolume(1));
      auto* sim = dynamic_cast<engine::SimVoiceEngine*>(voice->sVoiceEngine.get());
      ASSERT_NE(sim, nullptr);
      EXPECT_EQ(sim->BGMVolume(), 272);
      EXPECT_TRUE(voice->IsMusicPlaying());
      EXPECT_TRUE(voice->StopMusic());
    }
    if (second == 4) {
      // A real-time reconnect: GVoiceReConnect on the main thread.
      int before = reconnects;
      ASSERT_TRUE(services.Realtime().Restart());
      EXPECT_TRUE(loop.RunUntil([&] { return reconnects > before; }, 20.0));
      EXPECT_TRUE(reconnectOnMain);
    }
  };
  std::ostringstream out;
  RideResult r = RideScript::Run(services, opt, out);
  EXPECT_TRUE(r.ok) << r.failedStep << ": " << r.error << "\n" << out.str();
  EXPECT_GE(r.seconds, 4);
  if (GameController::manager) GameController::manager->tinyMsgHub.Unsubscribe(reconnectToken);
  b.client.Disconnect();
  engine::MainLoop::Reset();
}

}  // namespace
}  // namespace quorin::app
