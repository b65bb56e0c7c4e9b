#include "local/LocalQuiet.h"

#include "engine/Log.h"
#include "engine/SettleChecks.h"
#include "engine/PendingRequests.h"
#include "net/realtime/LinkTraffic.h"

namespace quorin::app {

void LocalQuiet::Install() {
  if (checkId_) return;
  // The counts are the process's: packets an earlier run of the services lost (a link that
  // went with answers on the way) were never this run's to wait for.
  const Counts c = Read();
  upLost_ = static_cast<int64_t>(c.clientSent - c.serverReceived);
  downLost_ = static_cast<int64_t>(c.serverSent - c.clientReceived);
  stuckSeen_ = forgiven_ = false;
  checkId_ = engine::SettleChecks::Add([this] { return Quiet(); });
}

void LocalQuiet::Remove() {
  if (!checkId_) return;
  engine::SettleChecks::Remove(checkId_);
  checkId_ = 0;
}

LocalQuiet::Counts LocalQuiet::Read() {
  // The server's counts first: a packet it answered is then surely counted on the client's side
  // when it was sent.
  using quorinnet::LinkTraffic;
  Counts c;
  c.work = engine::SettleChecks::WorkUnderWay();
  c.commands = LinkTraffic::serverCommands.load();
  c.serverReceived = LinkTraffic::serverReceived.load();
  c.serverSent = LinkTraffic::serverSent.load();
  c.handshaking = LinkTraffic::handshaking.load();
  c.queued = LinkTraffic::queued.load();
  c.clientSent = LinkTraffic::clientSent.load();
  c.clientReceived = LinkTraffic::clientReceived.load();
  return c;
}

bool LocalQuiet::Quiet() {
  if (engine::PendingRequests::YoungerThan(kPatienceSeconds) > 0) return false;
  const Counts c = Read();
  const bool linksQuiet = c.work <= 0 && c.handshaking == 0 && c.queued <= 0 && c.commands <= 0 &&
                          static_cast<int64_t>(c.clientSent - c.serverReceived) == upLost_ &&
                          static_cast<int64_t>(c.serverSent - c.clientReceived) == downLost_;
  if (linksQuiet) {
    stuckSeen_ = forgiven_ = false;
    return true;
  }
  const auto now = std::chrono::steady_clock::now();
  if (!stuckSeen_ || !(c == stuck_)) {
    stuckSeen_ = true;
    forgiven_ = false;
    stuck_ = c;
    stuckSince_ = now;
    return false;
  }
  if (forgiven_) return true;
  if (now - stuckSince_ < std::chrono::duration<double>(kPatienceSeconds)) return false;
  // Nothing moved for a while: what is missing is not coming (a lost packet, a link that went,
  // a server that stopped answering). The packets' differences are taken as they stand.
  forgiven_ = true;
  upLost_ = static_cast<int64_t>(c.clientSent - c.serverReceived);
  downLost_ = static_cast<int64_t>(c.serverSent - c.clientReceived);
  engine::Log::Info("[LocalQuiet] real-time traffic did not settle (", c.handshaking, " in handshake, ", c.queued,
                    " frames queued, ", upLost_, " up, ", downLost_, " down); frames go on");
  return true;
}

}  // namespace quorin::app
