/*
 * Serves line-based voice links from one thread, which polls the listening socket and the clients,
 * cuts what arrives into lines and answers or relays them. A link gets a challenge on connecting
 * and must answer it with a valid HELLO before its other verbs count. Clients, rooms, join counts
 * and the wire log are shared with the query methods under m_. The thread holds that lock while it
 * works through a poll's results, so Write, Relay, Leave and Handle expect it held and must not
 * take it again.
 */
#include "local/servers/LocalVoiceRoom.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <sstream>
#include <vector>

#include "engine/voice/VoiceFrame.h"
#include "engine/voice/VoiceGreeting.h"

namespace quorin::testing {

LocalVoiceRoom::LocalVoiceRoom(std::string appId, std::string appKey)
    : appId_(std::move(appId)), appKey_(std::move(appKey)) {}

// Joins the thread through Stop; destroying a std::thread that is still joinable would end the
// process.
LocalVoiceRoom::~LocalVoiceRoom() { Stop(); }

bool LocalVoiceRoom::Start(uint16_t port) {
  listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listenFd_ < 0) return false;
  int one = 1;
  ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listenFd_, 16) != 0 ||
      ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    ::close(listenFd_);
    listenFd_ = -1;
    return false;
  }
  // With port 0 the system picks one at bind, and getsockname has just read it back into addr.
  port_ = ntohs(addr.sin_port);
  // Must come before the thread starts, or a server started again after Stop would leave its loop
  // at once.
  stop_ = false;
  thread_ = std::thread([this] { Run(); });
  return true;
}

// Joins before locking: Run takes m_ in its rounds, so joining with the lock held could wait for
// ever. Links and rooms are cleared, while the join counts, the wire log and the refusals stay
// readable. A second call finds nothing to join or close.
void LocalVoiceRoom::Stop() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  std::lock_guard lock(m_);
  for (auto& [fd, c] : clients_) ::close(fd);
  clients_.clear();
  rooms_.clear();
  if (listenFd_ >= 0) ::close(listenFd_);
  listenFd_ = -1;
}

// Rooms hold descriptors, not ids, so each member is looked up in clients_ to compare its open id.
int LocalVoiceRoom::RoleOf(const std::string& room, const std::string& openId) const {
  std::lock_guard lock(m_);
  auto r = rooms_.find(room);
  if (r == rooms_.end()) return 0;
  for (auto& [fd, role] : r->second) {
    auto c = clients_.find(fd);
    if (c != clients_.end() && c->second.openId == openId) return role;
  }
  return 0;
}

int LocalVoiceRoom::Members(const std::string& room) const {
  std::lock_guard lock(m_);
  auto r = rooms_.find(room);
  return r == rooms_.end() ? 0 : static_cast<int>(r->second.size());
}

std::string LocalVoiceRoom::Wire() const {
  std::lock_guard lock(m_);
  return wire_;
}

// MSG_NOSIGNAL keeps a send to a closed link from raising SIGPIPE. The result is ignored, as Run
// drops a dead link when its recv fails.
void LocalVoiceRoom::Write(int fd, const std::string& line) {
  std::string out = line + "\n";
  if (wire_.size() < kWireKept) wire_ += out;
  (void)::send(fd, out.data(), out.size(), MSG_NOSIGNAL);
}

void LocalVoiceRoom::Run() {
  while (!stop_) {
    // Built anew each round, with the listener at index 0 and the clients from 1.
    std::vector<pollfd> fds{{listenFd_, POLLIN, 0}};
    {
      std::lock_guard lock(m_);
      for (auto& [fd, c] : clients_) fds.push_back({fd, POLLIN, 0});
    }
    // Waits without the lock, so queries from other threads get through; the 20 ms limit is what
    // lets the loop notice stop_.
    if (::poll(fds.data(), fds.size(), 20) <= 0) continue;
    std::lock_guard lock(m_);
    // Accepting comes before any client is closed below, so a new link cannot be given a
    // descriptor number still listed in fds.
    if (fds[0].revents & POLLIN) {
      int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd >= 0) {
        Client c;
        c.challenge = engine::NewVoiceChallenge();
        clients_[fd] = c;
        Write(fd, "CHALLENGE " + c.challenge);
      }
    }
    for (size_t i = 1; i < fds.size(); ++i) {
      if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      int fd = fds[i].fd;
      char buf[4096];
      ssize_t n = ::recv(fd, buf, sizeof buf, 0);
      if (n <= 0) {
        // The rooms are collected first because Leave may erase one from rooms_, which would break
        // the loop over it. Leave also needs the client's open id, so clients_.erase comes last.
        std::vector<std::string> joined;
        for (auto& [room, members] : rooms_)
          if (members.count(fd)) joined.push_back(room);
        for (auto& room : joined) Leave(fd, room);
        ::close(fd);
        clients_.erase(fd);
        continue;
      }
      Client& c = clients_[fd];
      if (wire_.size() < kWireKept) wire_.append(buf, static_cast<size_t>(n));
      c.inbuf.append(buf, static_cast<size_t>(n));
      if (c.inbuf.size() > 65536) c.inbuf.clear();  // no line is that long
      size_t nl;
      // One recv may bring several lines or part of one; an unfinished line waits in inbuf for the
      // next.
      while ((nl = c.inbuf.find('\n')) != std::string::npos) {
        std::string line = c.inbuf.substr(0, nl);
        c.inbuf.erase(0, nl + 1);
        Handle(fd, c, line);
      }
    }
  }
}

void LocalVoiceRoom::Relay(int fd, const std::string& line) {
  for (auto& [room, members] : rooms_) {
    auto me = members.find(fd);
    if (me == members.end() || me->second != 1) continue;  // listeners are never heard
    for (auto& [other, role] : members)
      if (other != fd) Write(other, line);
  }
}

// A speaker's departure is told to the others as level 0 and then GONE; a listener leaves
// silently. An emptied room is erased.
void LocalVoiceRoom::Leave(int fd, const std::string& room) {
  auto r = rooms_.find(room);
  if (r == rooms_.end()) return;
  auto me = r->second.find(fd);
  if (me == r->second.end()) return;
  if (me->second == 1)
    for (auto& [other, role] : r->second)
      if (other != fd) {
        Write(other, "PLAY " + clients_[fd].openId + " 0");
        Write(other, "GONE " + clients_[fd].openId);
      }
  r->second.erase(me);
  if (r->second.empty()) rooms_.erase(r);
}

void LocalVoiceRoom::Handle(int fd, Client& c, const std::string& line) {
  std::istringstream in(line);
  std::string verb;
  in >> verb;
  if (verb == "HELLO") {
    std::string id, openId, proof;
    in >> id >> openId >> proof;
    // One answer per challenge: a second greeting on the same link is refused.
    bool ok = !c.greeted && !c.challenge.empty() && id == appId_ && !openId.empty() &&
              engine::VoiceGreetingValid(appKey_, id, openId, c.challenge, proof);
    // Cleared whatever the outcome, so a wrong proof cannot be followed by another try on this
    // link.
    c.challenge.clear();
    if (!ok) ++refused_;
    c.greeted = ok;
    c.openId = ok ? openId : "";
    Write(fd, ok ? "HELLO 0" : "HELLO 1");
    return;
  }
  if (!c.greeted) return;
  std::string room;
  if (verb == "JOIN") {
    int role = 0;
    in >> room >> role;
    // A missing or unreadable role leaves a value outside 1 and 2: "JOIN r" is answered "JOINED r
    // 1".
    bool ok = !room.empty() && (role == 1 || role == 2);
    if (ok) {
      rooms_[room][fd] = role;
      ++joins_[{room, c.openId}];
      // The newcomer hears the speakers already talking.
      for (auto& [other, r] : rooms_[room])
        if (other != fd && r == 1 && clients_[other].level > 0)
          Write(fd, "PLAY " + clients_[other].openId + " " + std::to_string(clients_[other].level));
    }
    Write(fd, "JOINED " + room + (ok ? " 0" : " 1"));
  } else if (verb == "QUIT") {
    in >> room;
    Leave(fd, room);
    Write(fd, "QUITED " + room + " 0");
  } else if (verb == "FRAME") {
    engine::VoiceFrame frame;
    if (!engine::ParseVoiceFrame(line, &frame, nullptr)) return;  // a malformed frame goes nowhere
    frame.from = c.openId;
    ++framesRelayed_;
    Relay(fd, engine::FormatVoiceFrame(frame));
  } else if (verb == "LEVEL") {
    int level = 0;
    in >> level;
    // Kept for those who join later: after "LEVEL 5" a newcomer is sent PLAY with 5 at once, after
    // "LEVEL 0" nothing.
    c.level = level;
    Relay(fd, "PLAY " + c.openId + " " + std::to_string(level));
  }
}

int LocalVoiceRoom::Joins(const std::string& room, const std::string& openId) const {
  std::lock_guard lock(m_);
  auto it = joins_.find({room, openId});
  return it == joins_.end() ? 0 : it->second;
}

}  // namespace quorin::testing
