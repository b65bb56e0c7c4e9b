// The events of one round of an ENet host, with one read of its socket: the first call services
// the host (sends what is queued, then reads every datagram the socket holds, as far as ENet
// reads in one go), the next ones hand out what that read queued without reading again. A loop
// of plain service calls ends on a read that finds the socket empty, a system call in every round
// for nothing; here a read is made again only when the last one stopped at ENet's limit. What
// the handlers queue meanwhile goes out with the round's flush.
//
//   EnetRoundEvents round(host);
//   ENetEvent ev;
//   while (round.Next(&ev) > 0) Handle(ev);
//   enet_host_flush(host);
//
// The host's thread only.
#pragma once

#include <enet/enet.h>

#include <cstdint>

namespace quorin::quorinnet {

class EnetRoundEvents {
 public:
  // Datagrams ENet reads at most in one service call.
  static constexpr uint32_t kDatagramsPerRead = 256;

  explicit EnetRoundEvents(ENetHost* host) : host_(host) {}

  // 1 with an event, 0 when the round has none left, below 0 on a failure (as ENet's service).
  int Next(ENetEvent* event) {
    if (read_) {
      const int rc = enet_host_check_events(host_, event);
      if (rc != 0 || (!cutShort_ && host_->totalReceivedPackets - readBefore_ < kDatagramsPerRead)) return rc;
    } else if (!enet_list_empty(&host_->dispatchQueue)) {
      // Events an earlier round left queued (it stopped at its count) come before the read.
      if (const int rc = enet_host_check_events(host_, event); rc != 0) return rc;
    }
    read_ = true;
    readBefore_ = host_->totalReceivedPackets;
    const int rc = enet_host_service(host_, event, 0);
    // A connect or disconnect (a peer's timeout among them) ends ENet's service where it comes,
    // before the rest of the socket is read: the next call reads on.
    cutShort_ = rc > 0 && event->type != ENET_EVENT_TYPE_RECEIVE;
    return rc;
  }

 private:
  ENetHost* host_;
  bool read_ = false;
  bool cutShort_ = false;
  uint32_t readBefore_ = 0;
};

}  // namespace quorin::quorinnet
