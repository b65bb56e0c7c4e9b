#include "testing/NetworkTrainer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace quorin::testing {
namespace {

constexpr uint16_t kIndoorBikeData = 0x2AD2;
constexpr uint16_t kControlPoint = 0x2AD9;
constexpr size_t kHeader = 6;

uint16_t CharOf(const std::vector<uint8_t>& frame) {
  // Bytes 2-3 of the 128-bit UUID carry the 16-bit characteristic number.
  return frame.size() >= kHeader + 16 ? static_cast<uint16_t>((frame[kHeader + 2] << 8) | frame[kHeader + 3]) : 0;
}

std::vector<uint8_t> Frame(uint8_t id, uint8_t seq, uint8_t response, const std::vector<uint8_t>& payload) {
  std::vector<uint8_t> f(kHeader + payload.size());
  f[0] = 0x01;
  f[1] = id;
  f[2] = seq;
  f[3] = response;
  f[4] = static_cast<uint8_t>(payload.size() >> 8);
  f[5] = static_cast<uint8_t>(payload.size() & 0xFF);
  std::copy(payload.begin(), payload.end(), f.begin() + kHeader);
  return f;
}

}  // namespace

NetworkTrainer::NetworkTrainer() = default;
NetworkTrainer::~NetworkTrainer() { Stop(); }

std::vector<uint8_t> NetworkTrainer::CharacteristicUuid(uint16_t id) {
  return {0x00, 0x00, static_cast<uint8_t>(id >> 8), static_cast<uint8_t>(id & 0xFF), 0x00, 0x00, 0x10, 0x00,
          0x80, 0x00, 0x00, 0x80, 0x5F, 0x9B, 0x34, 0xFB};
}

std::vector<uint8_t> NetworkTrainer::IndoorBikeValue(float speedKmh, float cadenceRpm, int power) {
  auto speed = static_cast<uint16_t>(std::clamp(speedKmh * 100.0f, 0.0f, 65535.0f));
  auto cad = static_cast<uint16_t>(std::clamp(cadenceRpm * 2.0f, 0.0f, 65535.0f));
  auto p = static_cast<uint16_t>(static_cast<int16_t>(std::clamp(power, -32768, 32767)));
  return {0x44, 0x00, static_cast<uint8_t>(speed & 0xFF), static_cast<uint8_t>(speed >> 8),
          static_cast<uint8_t>(cad & 0xFF), static_cast<uint8_t>(cad >> 8), static_cast<uint8_t>(p & 0xFF),
          static_cast<uint8_t>(p >> 8)};
}

bool NetworkTrainer::Start() {
  listenFd_ = ::socket(AF_INET, SOCK_STREAM, 0);
  if (listenFd_ < 0) return false;
  int one = 1;
  ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listenFd_, 4) != 0) {
    ::close(listenFd_);
    listenFd_ = -1;
    return false;
  }
  socklen_t len = sizeof addr;
  ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
  running_ = true;
  thread_ = std::thread([this] { Serve(); });
  return true;
}

void NetworkTrainer::Stop() {
  running_ = false;
  if (thread_.joinable()) thread_.join();
  CloseClient();
  if (listenFd_ >= 0) ::close(listenFd_);
  listenFd_ = -1;
}

void NetworkTrainer::SetRider(float powerW, float cadenceRpm, float speedKmh) {
  std::lock_guard lock(mutex_);
  riderPower_ = powerW;
  cadence_ = cadenceRpm;
  speedKmh_ = speedKmh;
}

void NetworkTrainer::DropConnection() { dropRequested_ = true; }

NetworkTrainer::Mode NetworkTrainer::CurrentMode() const {
  std::lock_guard lock(mutex_);
  return mode_;
}
int NetworkTrainer::TargetPower() const {
  std::lock_guard lock(mutex_);
  return targetPower_;
}
float NetworkTrainer::GradePercent() const {
  std::lock_guard lock(mutex_);
  return grade_;
}
std::vector<std::vector<uint8_t>> NetworkTrainer::Frames() const {
  std::lock_guard lock(mutex_);
  return frames_;
}
std::vector<std::vector<uint8_t>> NetworkTrainer::ControlWrites() const {
  std::lock_guard lock(mutex_);
  return controlWrites_;
}

int NetworkTrainer::OutputPower() const {
  std::lock_guard lock(mutex_);
  int rider = static_cast<int>(std::lround(riderPower_));
  switch (mode_) {
    case Mode::Free: return rider;
    case Mode::Erg: return targetPower_ > 0 && cadence_ > 0 ? targetPower_ : rider;
    case Mode::Simulation: {
      if (cadence_ <= 0) return 0;
      double v = speedKmh_ / 3.6;
      double theta = std::atan(grade_ / 100.0);
      double force = 85.0 * 9.81 * (0.004 * std::cos(theta) + std::sin(theta)) + 0.5 * wind_ * v * v;
      return static_cast<int>(std::lround(std::clamp(force * v, 0.0, 4000.0)));
    }
  }
  return rider;
}

void NetworkTrainer::CloseClient() {
  int fd = clientFd_.exchange(-1);
  if (fd >= 0) {
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
  }
  inbox_.clear();
  notifyOn_ = false;
}

void NetworkTrainer::WriteAll(int fd, const std::vector<uint8_t>& bytes) {
  size_t off = 0;
  while (off < bytes.size()) {
    ssize_t n = ::send(fd, bytes.data() + off, bytes.size() - off, MSG_NOSIGNAL);
    if (n <= 0) return;
    off += static_cast<size_t>(n);
  }
}

void NetworkTrainer::Serve() {
  using Clock = std::chrono::steady_clock;
  auto nextNotify = Clock::now();
  while (running_) {
    if (dropRequested_.exchange(false)) CloseClient();
    int client = clientFd_.load();
    pollfd fds[2] = {{listenFd_, POLLIN, 0}, {client, POLLIN, 0}};
    int n = ::poll(fds, client >= 0 ? 2 : 1, 10);
    if (n > 0 && (fds[0].revents & POLLIN)) {
      int fd = ::accept(listenFd_, nullptr, nullptr);
      if (fd >= 0) {
        CloseClient();  // one peer at a time, as the trainer allows
        clientFd_ = fd;
        ++connections_;
      }
    }
    client = clientFd_.load();
    if (client >= 0 && n > 0 && (fds[1].revents & (POLLIN | POLLHUP | POLLERR))) HandleInput(client);
    client = clientFd_.load();
    if (intervalChanged_.exchange(false))
      nextNotify = std::min(nextNotify, Clock::now() + std::chrono::milliseconds(notifyMs_.load()));
    if (client >= 0 && notifyOn_ && Clock::now() >= nextNotify) {
      Notify(client);
      nextNotify = Clock::now() + std::chrono::milliseconds(notifyMs_.load());
    }
  }
}

void NetworkTrainer::HandleInput(int fd) {
  uint8_t buf[512];
  ssize_t n = ::recv(fd, buf, sizeof buf, 0);
  if (n <= 0) {
    CloseClient();
    return;
  }
  inbox_.insert(inbox_.end(), buf, buf + n);
  for (;;) {
    if (inbox_.size() >= 2 && inbox_[0] == 0x00 && inbox_[1] == 0x00) {  // the app's keep-alive
      inbox_.erase(inbox_.begin(), inbox_.begin() + 2);
      ++keepAlives_;
      continue;
    }
    if (inbox_.size() < kHeader) return;
    if (inbox_[0] != 0x01) {  // lost the framing: drop a byte and look again
      inbox_.erase(inbox_.begin());
      ++garbage_;
      continue;
    }
    size_t len = (static_cast<size_t>(inbox_[4]) << 8) | inbox_[5];
    if (inbox_.size() < kHeader + len) return;
    std::vector<uint8_t> frame(inbox_.begin(), inbox_.begin() + static_cast<long>(kHeader + len));
    inbox_.erase(inbox_.begin(), inbox_.begin() + static_cast<long>(kHeader + len));
    HandleFrame(fd, frame);
  }
}

void NetworkTrainer::HandleFrame(int fd, const std::vector<uint8_t>& frame) {
  uint8_t id = frame[1];
  uint16_t ch = CharOf(frame);
  std::vector<uint8_t> value(frame.begin() + static_cast<long>(std::min(frame.size(), kHeader + 16)), frame.end());
  {
    std::lock_guard lock(mutex_);
    frames_.push_back(frame);
    // A request carries response code 0; anything else is not a request and is ignored.
    if (frame[3] != 0x00) return;
    if (id == 0x04 && ch == kControlPoint && !value.empty()) {
      controlWrites_.push_back(value);
      if (value[0] == 0x05 && value.size() >= 3) {
        mode_ = Mode::Erg;
        targetPower_ = value[1] | (value[2] << 8);
      } else if (value[0] == 0x11 && value.size() >= 7) {
        mode_ = Mode::Simulation;
        grade_ = static_cast<float>(static_cast<int16_t>(value[3] | (value[4] << 8))) / 100.0f;
        wind_ = value[6] / 100.0f;
      } else if (value[0] == 0x01) {
        mode_ = Mode::Free;
        targetPower_ = 0;
      }
    }
  }
  if (id == 0x05 && ch == kIndoorBikeData && !value.empty()) notifyOn_ = value[0] == 0x01;
  // Every request is answered with its id and sequence, response code 1 (success).
  if (id >= 0x03 && id <= 0x05) WriteAll(fd, Frame(id, frame[2], 0x01, CharacteristicUuid(ch)));
}

void NetworkTrainer::Notify(int fd) {
  float speed, cadence;
  {
    std::lock_guard lock(mutex_);
    speed = speedKmh_;
    cadence = cadence_;
  }
  std::vector<uint8_t> payload = CharacteristicUuid(kIndoorBikeData);
  auto value = IndoorBikeValue(speed, cadence, OutputPower());
  payload.insert(payload.end(), value.begin(), value.end());
  auto f = Frame(0x06, seq_++, 0x00, payload);
  switch (chunking_.load()) {
    case Chunking::Whole: WriteAll(fd, f); break;
    case Chunking::Split:
      WriteAll(fd, std::vector<uint8_t>(f.begin(), f.begin() + 9));
      std::this_thread::sleep_for(std::chrono::milliseconds(5));  // the peer reads the halves apart
      WriteAll(fd, std::vector<uint8_t>(f.begin() + 9, f.end()));
      break;
    case Chunking::Joined: {
      auto twice = f;
      auto second = Frame(0x06, seq_++, 0x00, payload);
      twice.insert(twice.end(), second.begin(), second.end());
      WriteAll(fd, twice);
      ++notifications_;
      break;
    }
  }
  ++notifications_;
}

}  // namespace quorin::testing
