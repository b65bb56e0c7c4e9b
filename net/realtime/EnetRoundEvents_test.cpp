#include "net/realtime/EnetRoundEvents.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace quorin::quorinnet {
namespace {

// A server host and clients on this machine, each client connected.
class EnetRoundEventsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(enet_initialize(), 0);
    ENetAddress address{};
    enet_address_set_host_ip(&address, "127.0.0.1");
    server_ = enet_host_create(&address, 4, 1, 0, 0);
    ASSERT_NE(server_, nullptr);
  }
  void TearDown() override {
    for (ENetHost* c : clients_) enet_host_destroy(c);
    if (server_) enet_host_destroy(server_);
    enet_deinitialize();
  }

  // A client connected to the server (both sides have seen the connect), and its peer.
  ENetPeer* Connect() {
    ENetHost* c = enet_host_create(nullptr, 1, 1, 0, 0);
    if (!c) return nullptr;
    clients_.push_back(c);
    ENetAddress to{};
    enet_address_set_host_ip(&to, "127.0.0.1");
    to.port = server_->address.port;
    ENetPeer* peer = enet_host_connect(c, &to, 1, 0);
    bool up = false, seen = false;
    ENetEvent ev;
    for (int i = 0; i < 500 && !(up && seen); ++i) {
      while (enet_host_service(c, &ev, 1) > 0) up |= ev.type == ENET_EVENT_TYPE_CONNECT;
      while (enet_host_service(server_, &ev, 1) > 0) seen |= ev.type == ENET_EVENT_TYPE_CONNECT;
    }
    return up && seen ? peer : nullptr;
  }

  // `n` packets numbered from `first`, each in a datagram of its own.
  static void SendNumbered(ENetPeer* peer, int first, int n) {
    for (int i = first; i < first + n; ++i) {
      std::string body = std::to_string(i);
      enet_peer_send(peer, 0, enet_packet_create(body.data(), body.size(), ENET_PACKET_FLAG_UNSEQUENCED));
      enet_host_flush(peer->host);
    }
    // Loopback hands a datagram over as it is sent; a moment more for a loaded machine.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }

  // The events of one round of the server, at most `max`: numbers received, -1 for a connect,
  // -2 for a disconnect.
  std::vector<int> Round(size_t max = 100000) {
    EnetRoundEvents round(server_);
    std::vector<int> got;
    ENetEvent ev;
    while (got.size() < max && round.Next(&ev) > 0) {
      if (ev.type == ENET_EVENT_TYPE_RECEIVE) {
        got.push_back(std::stoi(std::string(reinterpret_cast<const char*>(ev.packet->data), ev.packet->dataLength)));
        enet_packet_destroy(ev.packet);
      } else {
        got.push_back(ev.type == ENET_EVENT_TYPE_CONNECT ? -1 : -2);
      }
    }
    enet_host_flush(server_);
    return got;
  }

  static std::vector<int> Numbers(int first, int n) {
    std::vector<int> v;
    for (int i = first; i < first + n; ++i) v.push_back(i);
    return v;
  }

  ENetHost* server_ = nullptr;
  std::vector<ENetHost*> clients_;
};

// More datagrams than ENet reads in one go all come in one round, in order; a round that stopped
// early leaves the rest to the next one, ahead of what came since; a round of an empty socket has
// nothing.
TEST_F(EnetRoundEventsTest, ARoundHandsOutWhatTheSocketHeldBeyondOneReadAndWhatAnEarlierRoundLeft) {
  ENetPeer* peer = Connect();
  ASSERT_NE(peer, nullptr);
  const int n = static_cast<int>(EnetRoundEvents::kDatagramsPerRead) + 44;
  SendNumbered(peer, 0, n);
  EXPECT_EQ(Round(), Numbers(0, n));

  SendNumbered(peer, n, 20);
  EXPECT_EQ(Round(5), Numbers(n, 5));
  SendNumbered(peer, n + 20, 3);
  EXPECT_EQ(Round(), Numbers(n + 5, 18));
  EXPECT_TRUE(Round().empty());
}

// A rider's connect, complete when its answer to the server's reply comes, ends ENet's read
// there: what another rider sent after it still comes in the same round.
TEST_F(EnetRoundEventsTest, WhatCameAfterARidersConnectComesInTheSameRound) {
  ENetPeer* staying = Connect();
  ASSERT_NE(staying, nullptr);
  ENetHost* joining = enet_host_create(nullptr, 1, 1, 0, 0);
  ASSERT_NE(joining, nullptr);
  clients_.push_back(joining);
  ENetAddress to{};
  enet_address_set_host_ip(&to, "127.0.0.1");
  to.port = server_->address.port;
  enet_host_connect(joining, &to, 1, 0);
  ENetEvent ev;
  bool up = false;
  // The connect goes, the server answers it (no event on its side yet), the rider acknowledges.
  for (int i = 0; i < 500 && !up; ++i) {
    enet_host_service(joining, &ev, 0);
    if (i == 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    enet_host_service(server_, &ev, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    up = enet_host_service(joining, &ev, 0) > 0 && ev.type == ENET_EVENT_TYPE_CONNECT;
  }
  ASSERT_TRUE(up);
  enet_host_flush(joining);  // its acknowledgement, left by the service that told of the connect
  SendNumbered(staying, 7, 3);
  EXPECT_EQ(Round(), (std::vector<int>{-1, 7, 8, 9}));
}

}  // namespace
}  // namespace quorin::quorinnet
