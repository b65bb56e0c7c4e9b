/*
 * Runs TCP links to network trainers. Discovery fills the scan tables; ConnectDevice starts one
 * worker thread per trainer, which connects, cuts the stream into frames and posts them to the
 * main thread, where they feed the hub's parser and the ride's power. Commands travel the other
 * way through WriteBytes. The tables_ lock guards the connection map and sign serialises writes; a
 * generation number lets posted work recognise that its connection has been replaced. Ending a
 * link follows a fixed order: cancel, shut down the socket, join the worker, close the descriptor.
 */
#include "devices/network/WahooNetManager.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "devices/bridge/BLEBridge.h"
#include "devices/bridge/DeviceLog.h"
#include "devices/bridge/DeviceSearchable.h"
#include "devices/control/LimitChecker.h"
#include "devices/control/SlopeTransMan.h"
#include "devices/control/TrainerRide.h"
#include "devices/network/MDNSManager.h"
#include "devices/parsers/HexUtil.h"
#include "engine/Log.h"
#include "engine/MainLoop.h"

namespace quorin {
namespace {

// Low byte first: 250 is 0x00FA and gives the bytes FA 00.
std::string Le16Hex(uint32_t v) {
  return HexUtil::ByteArrayToString({static_cast<uint8_t>(v & 0xFF), static_cast<uint8_t>((v >> 8) & 0xFF)});
}

// Truncates towards zero after a nudge of 0.0001 away from it, because float products fall just
// short: 2.3f times 100 is about 229.999995, which would otherwise become 229 instead of 230. The
// clamp keeps the result within a signed 16-bit field, and NaN becomes 0 because casting it to int
// is undefined.
int TruncUnits(double v) {
  if (std::isnan(v)) return 0;
  return static_cast<int>(std::clamp(v + std::copysign(1e-4, v), -32768.0, 32767.0));
}

std::shared_ptr<DeviceStatus> Record(const std::string& uuid) {
  return BLEBridge::manager ? BLEBridge::manager->GetDeviceStatusByUUID(uuid) : nullptr;
}

// Waits for a non-blocking connect in 100 ms slices, so a cancel is noticed soon. False means
// cancelled, timed out or failed.
bool WaitConnected(int fd, const std::atomic<bool>& cancel, int timeoutMs) {
  for (int waited = 0; waited < timeoutMs && !cancel; waited += 100) {
    pollfd p{fd, POLLOUT, 0};
    int n = ::poll(&p, 1, 100);
    if (n < 0 && errno != EINTR) return false;
    if (n > 0) {
      int err = 0;
      socklen_t len = sizeof err;
      ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
      // A socket also turns writable when its connect fails, so only SO_ERROR tells the two
      // outcomes apart.
      return err == 0;
    }
  }
  return false;
}

}  // namespace

// ---------------------------------------------------------------- frames

std::optional<std::vector<std::vector<uint8_t>>> WahooNetManager::FrameReader::Push(const uint8_t* data, size_t size) {
  if (failed_) return std::nullopt;
  buffer_.insert(buffer_.end(), data, data + size);
  std::vector<std::vector<uint8_t>> frames;
  size_t at = 0;
  while (buffer_.size() - at >= kHeaderSize) {
    if (buffer_[at] != 0x01) {
      failed_ = true;
      // Frames already cut during this call are dropped along with the error.
      return std::nullopt;
    }
    // The payload length is big-endian in bytes 4 and 5: 01 F4 means 500, for a frame of 506 bytes
    // with its header.
    size_t len = (static_cast<size_t>(buffer_[at + 4]) << 8) | buffer_[at + 5];
    if (len > kMaxPayload) {
      failed_ = true;
      return std::nullopt;
    }
    // An incomplete frame stays in the buffer until a later Push brings the rest. With 12 bytes
    // held and a payload length of 4, one 10-byte frame is returned and 2 bytes remain.
    if (buffer_.size() - at < kHeaderSize + len) break;
    frames.emplace_back(buffer_.begin() + static_cast<long>(at), buffer_.begin() + static_cast<long>(at + kHeaderSize + len));
    at += kHeaderSize + len;
  }
  buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<long>(at));
  return frames;
}

int WahooNetManager::GetMsgId(const std::vector<uint8_t>& f) { return f.size() > 1 ? f[1] : -1; }

int WahooNetManager::GetMsgLangth(const std::vector<uint8_t>& f) {
  return f.size() >= kHeaderSize ? static_cast<int>(BE16(f, 4)) : -1;
}

// Returns an empty vector when the length is negative or reaches past the end of the frame.
std::vector<uint8_t> WahooNetManager::GetMsgData(const std::vector<uint8_t>& f, int length) {
  if (length < 0 || f.size() < kHeaderSize + static_cast<size_t>(length)) return {};
  return std::vector<uint8_t>(f.begin() + kHeaderSize, f.begin() + static_cast<long>(kHeaderSize + length));
}

std::string WahooNetManager::SlopeFrame(float slope) {
  int grade = TruncUnits(static_cast<double>(slope) * 100.0);
  return std::string("0104ee000017") + kControlPointCharacteristic + "110000" +
         Le16Hex(static_cast<uint16_t>(static_cast<int16_t>(grade))) + "282d";
}

// Whole watts, low byte first: 200 is written as C8 00. Negative power is sent as 0. The payload
// length here is 0x0013, or 19 bytes.
std::string WahooNetManager::TargetPowerFrame(int power) {
  return std::string("0104ee000013") + kControlPointCharacteristic + "05" +
         Le16Hex(static_cast<uint32_t>(std::clamp(power, 0, 0xFFFF)));
}

// ---------------------------------------------------------------- discovery

WahooNetManager::~WahooNetManager() {
  // Joining while holding tables_ cannot deadlock, because Run does not take that lock itself; its
  // generation checks sit in tasks posted to the main thread. A thread still joinable when
  // destroyed would terminate the process.
  std::lock_guard lock(tables_);
  for (auto& [uuid, c] : connections_) {
    c->cancel = true;
    if (int fd = c->fd.load(); fd >= 0) ::shutdown(fd, SHUT_RDWR);
    if (c->task.joinable()) c->task.join();
    if (int fd = c->fd.exchange(-1); fd >= 0) ::close(fd);
  }
}

WahooNetManager& WahooNetManager::Instance() {
  static WahooNetManager manager;
  return manager;
}

void WahooNetManager::StartWahooScanDevice() {
  try {
    MDNSManager::Ensure()->StartDiscovery();
  } catch (const std::exception& e) {
    engine::Log::Error("StartWahooScanDevice error : ", e.what());
  }
}

void WahooNetManager::StopWahooScanDevice() {
  try {
    engine::Log::Info("StopWahooScanDevice");
    // Uses the existing instance rather than Ensure, so stopping a scan does not create the scene
    // object.
    if (MDNSManager::Instance) MDNSManager::Instance->StopDiscovery();
  } catch (const std::exception& e) {
    engine::Log::Error("StopWahooScanDevice error : ", e.what());
  }
}

void WahooNetManager::OnScanedDevice(const MDNSData& data) {
  BLEBriefInfo info;
  info.isNetDevice = true;
  // This key is also the connection target: Run splits it again at the last colon, so its form
  // must stay "address:port".
  info.uuid = data.Address + ":" + std::to_string(data.Prot);
  info.name = data.Name;
  auto entity = DeviceWahooNetEntity::From(data.Address, data.Prot, data.SN, data.Uuids);
  info.deviceBit = DeviceSearchable::TransformDeviceBit(entity.DeviceServiceBit, info.name, info.manuId, info.model);
  scanDeviceDic[info.uuid] = info;
  netEntities[info.uuid] = entity;
}

// ---------------------------------------------------------------- connecting

bool WahooNetManager::IsConnectedDevice(const std::string& uuid) const {
  // Asks the hub's record, not connections_. A stream can therefore be open while this is still
  // false, until the success task has run on the main thread.
  auto d = Record(uuid);
  return d && d->connectStatus == 1;
}

bool WahooNetManager::IsConnectingDevice(const std::string& uuid) const {
  return std::find(connectingDeviceList.begin(), connectingDeviceList.end(), uuid) != connectingDeviceList.end();
}

std::vector<std::string> WahooNetManager::GetConnectedDeviceList() const {
  std::lock_guard lock(tables_);
  std::vector<std::string> out;
  for (auto& [uuid, c] : connections_)
    if (c->streamReady) out.push_back(uuid);
  // The result is a copy, so callers can loop over it while connections are removed, and can call
  // WriteBytes, which takes tables_ itself.
  return out;
}

// Tells whether a posted task still belongs to the live connection. After a reconnect the same
// uuid has a new generation, so late frames or failures of the old link are ignored.
bool WahooNetManager::Current(const std::string& uuid, uint64_t generation) const {
  std::lock_guard lock(tables_);
  auto it = connections_.find(uuid);
  return it != connections_.end() && it->second->generation == generation;
}

void WahooNetManager::ConnectDevice(const std::string& uuid) {
  engine::Log::Info("Wahoo net ConnectDevice : ", uuid);
  bool connected = IsConnectedDevice(uuid), connecting = IsConnectingDevice(uuid);
  if (connected || connecting) {
    engine::Log::Info("connected ", connected, " connecting ", connecting);
    SendDataMsg(std::string("Connected-") + (connected ? "True" : "False") + "-Connecting-" +
                (connecting ? "True" : "False"));
    return;
  }
  // Listed before the thread starts, so a second call in the meantime is turned away. The entry
  // goes when the connection succeeds or DisconnectDevice runs.
  connectingDeviceList.push_back(uuid);
  std::shared_ptr<Connection> old;
  {
    std::lock_guard lock(tables_);
    auto it = connections_.find(uuid);
    if (it != connections_.end()) {
      old = it->second;
      connections_.erase(it);
    }
  }
  // A connection may remain in the map although the hub does not count the trainer as connected.
  // It is ended completely, outside the tables_ lock, before its replacement starts.
  if (old) {
    old->cancel = true;
    if (int fd = old->fd.load(); fd >= 0) ::shutdown(fd, SHUT_RDWR);
    if (old->task.joinable()) old->task.join();
    if (int fd = old->fd.exchange(-1); fd >= 0) ::close(fd);
  }
  auto c = std::make_shared<Connection>();
  {
    std::lock_guard lock(tables_);
    // Set before the thread starts, so Run can read it without the lock.
    c->generation = nextGeneration_++;
    connections_[uuid] = c;
  }
  // The thread holds its own shared pointer, so the Connection outlives its removal from the map.
  c->task = std::thread([this, uuid, c] { Run(uuid, c); });
}

// The worker cannot disconnect itself, since DisconnectDevice joins the worker's thread. The
// request is posted instead, and dropped if a newer connection has taken over.
void WahooNetManager::PostUnlink(const std::string& uuid, uint64_t generation) {
  engine::MainLoop::Post([uuid, generation] {
    auto& m = Instance();
    if (m.Current(uuid, generation)) m.StartDisconnectDevice(uuid);
  });
}

// The connection task (worker thread): connect, then cut the stream into frames and post each
// (a copy) to the main thread until cancelled or the link fails.
void WahooNetManager::Run(std::string uuid, std::shared_ptr<Connection> c) {
  const uint64_t gen = c->generation;
  size_t colon = uuid.rfind(':');
  std::string address = colon == std::string::npos ? uuid : uuid.substr(0, colon);
  // Without a colon the port is 0, which fails the check below and ends as an ordinary connection
  // failure.
  int port = colon == std::string::npos ? 0 : std::atoi(uuid.c_str() + colon + 1);
  engine::Log::Info("正在连接 : ", uuid);
  SendDataMsg("onnecting-" + uuid);

  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  int fd = -1;
  // inet_pton accepts only a numeric IPv4 address here; host names are not resolved.
  bool ok = port > 0 && port <= 65535 && ::inet_pton(AF_INET, address.c_str(), &addr.sin_addr) == 1;
  if (ok) {
    fd = ::socket(AF_INET, SOCK_STREAM, 0);
    ok = fd >= 0;
  }
  if (ok) {
    // Published before connecting, so another thread can shut the socket down and the final owner
    // can close it.
    c->fd = fd;
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    // The socket is non-blocking at this point, so connect returns at once with EINPROGRESS and
    // the wait can watch the cancel flag.
    int r = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ok = r == 0 || (errno == EINPROGRESS && WaitConnected(fd, c->cancel, kTimeoutMs));
  }
  // The worker leaves the descriptor open on every exit. Whoever cancelled it joins the thread and
  // then closes the socket; after a failure the posted unlink leads there.
  if (c->cancel) {
    engine::Log::Info("任务已取消：", uuid);
    return;
  }
  if (!ok) {
    engine::Log::Warning("连接失败 ", uuid);
    PostUnlink(uuid, gen);
    return;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  // The socket is blocking again from here on, so these timeouts keep one send or receive from
  // waiting longer than 10 seconds.
  timeval tv{kTimeoutMs / 1000, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
  // WriteBytes and the keep-alive skip a connection until this is set.
  c->streamReady = true;
  engine::MainLoop::Post([uuid, gen] {
    auto& m = Instance();
    if (!m.Current(uuid, gen)) return;
    // Must come before OpenNotification: it sets the connected status and the Fitness Machine
    // flag, without which the subscription is not sent.
    m.OnDeviceConnectionStatusSuccess(uuid);
    engine::Log::Info("连接成功");
    SendDataMsg("Connect," + uuid);
    m.OpenNotification(uuid);
    engine::Log::Info("开启订阅通知");
  });

  FrameReader reader;
  uint8_t buffer[kBufferSize];
  std::string error;
  while (!c->cancel) {
    pollfd p{fd, POLLIN, 0};
    // The 100 ms limit lets the loop check the cancel flag even when the trainer sends nothing.
    int n = ::poll(&p, 1, 100);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = std::strerror(errno);
      break;
    }
    if (n == 0 || c->cancel) continue;
    ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
    if (got < 0) {
      // An interrupted or timed-out read is not a link failure; the loop simply polls again.
      if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
      error = std::strerror(errno);
      break;
    }
    if (got == 0) {  // the trainer closed the connection
      error = "connection closed by the trainer";
      break;
    }
    auto frames = reader.Push(buffer, static_cast<size_t>(got));
    if (!frames) {
      error = "malformed frame in the stream";
      break;
    }
    // Each task owns its frame's bytes, because the local list is gone by the time the main thread
    // runs it.
    for (auto& frame : *frames)
      engine::MainLoop::Post([uuid, gen, frame = std::move(frame)] {
        auto& m = Instance();
        if (m.Current(uuid, gen)) m.OnReceivedMessage(uuid, frame);
      });
  }
  // A cancelling thread shuts the socket down, which looks like a closed connection here. Checking
  // the flag first avoids reporting an error and posting a needless unlink.
  if (c->cancel) {
    engine::Log::Info("任务已取消：", uuid);
    return;
  }
  engine::Log::Warning("从wahoo net 接收数据 error: ", error);
  SendDataMsg("msgError-" + uuid);
  PostUnlink(uuid, gen);
}

void WahooNetManager::OnDeviceConnectionStatusSuccess(const std::string& uuid) {
  // The connecting entry is removed even if the hub has no record of the trainer, so a later
  // ConnectDevice is not refused because of it.
  connectingDeviceList.erase(std::remove(connectingDeviceList.begin(), connectingDeviceList.end(), uuid),
                             connectingDeviceList.end());
  auto d = Record(uuid);
  if (!d) return;
  d->connectStatus = 1;
  // The trainer's Fitness Machine service is what the commands address; its other services are
  // kept with the discovery entry (marking power support would make the parser skip the power
  // of the only data the trainer sends here).
  auto it = netEntities.find(uuid);
  if (it != netEntities.end() && it->second.SupportFtms) d->supportFTMS = true;
}

// ---------------------------------------------------------------- disconnecting

void WahooNetManager::StartDisconnectDevice(const std::string& address) {
  auto* hub = BLEBridge::manager;
  if (hub) {
    for (int i = 0; i < kBLETypeCount; ++i)
      if (auto d = hub->GetDeviceInfoByType(i); d && d->UUID == address) {
        hub->UnlinkDevice(i);  // ends in DisconnectDevice through the hub's network hook
        break;
      }
  }
  // Looked up after the unlink, which may already have removed the connection through the hub's
  // hook. The lock is released before DisconnectDevice, which takes it again.
  bool open;
  {
    std::lock_guard lock(tables_);
    open = connections_.count(address) > 0;
  }
  if (open) DisconnectDevice(address);
}

void WahooNetManager::DisconnectDevice(const std::string& address) {
  std::shared_ptr<Connection> c;
  {
    std::lock_guard lock(tables_);
    auto it = connections_.find(address);
    if (it != connections_.end()) {
      c = it->second;
      // Taking the entry out first makes Current false for tasks this connection has already
      // queued, so its remaining frames are ignored.
      connections_.erase(it);
    }
  }
  if (c) {
    // Set before the shutdown, so the worker treats the end of the stream as a cancel.
    c->cancel = true;
    SendDataMsg("Disconnect," + address);
    engine::Log::Info("任务已取消: ", address);
    {
      std::lock_guard write(sign);  // no write is under way on this stream when it closes
      if (int fd = c->fd.load(); fd >= 0) ::shutdown(fd, SHUT_RDWR);
    }
    if (c->task.joinable()) c->task.join();
    // Closed only after the join; otherwise the system could give the same descriptor number to
    // another socket while the worker still used it. The exchange with -1 prevents a second close.
    if (int fd = c->fd.exchange(-1); fd >= 0) ::close(fd);
  }
  // The discovery data goes too, even without a connection, so the tables list the trainer again
  // only after a new scan result.
  scanDeviceDic.erase(address);
  netEntities.erase(address);
  connectingDeviceList.erase(std::remove(connectingDeviceList.begin(), connectingDeviceList.end(), address),
                             connectingDeviceList.end());
}

void WahooNetManager::Shutdown() {
  std::vector<std::string> all;
  {
    std::lock_guard lock(tables_);
    // The keys are copied because DisconnectDevice erases from the map and takes tables_ itself.
    for (auto& [uuid, c] : connections_) all.push_back(uuid);
  }
  for (auto& uuid : all) DisconnectDevice(uuid);
  scanDeviceDic.clear();
  netEntities.clear();
  connectingDeviceList.clear();
  // Half the minimum makes the next reading count as a sample at once, while subtracting it from
  // the current time cannot overflow as INT64_MIN would.
  powerCheckerTimer = INT64_MIN / 2;
  framesReceived = 0;
}

// ---------------------------------------------------------------- writing

bool WahooNetManager::WriteBytes(const std::string& uuid, const std::vector<uint8_t>& bytes) {
  // The shared pointer keeps the connection alive once tables_ is released, so a slow send does
  // not hold up the map.
  std::shared_ptr<Connection> c;
  {
    std::lock_guard lock(tables_);
    auto it = connections_.find(uuid);
    if (it != connections_.end() && it->second->streamReady) c = it->second;
  }
  if (!c) return false;
  bool socketError = false;
  {
    std::lock_guard write(sign);
    int fd = c->fd.load();
    // Checked under the write lock, because the connection may have been cancelled while this call
    // waited for it.
    if (fd < 0 || c->cancel) {
      engine::Log::Warning("SendMessageException：socket not connected (10057)");
      return false;
    }
    size_t off = 0;
    while (off < bytes.size()) {
      // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE that
      // would end the process. A send may accept only part of the bytes, hence the loop.
      ssize_t n = ::send(fd, bytes.data() + off, bytes.size() - off, MSG_NOSIGNAL);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        engine::Log::Warning("SendMessageException：", std::strerror(errno));
        socketError = true;
        break;
      }
      off += static_cast<size_t>(n);
    }
  }
  // Disconnecting waits until sign is released, because DisconnectDevice locks it too and a
  // std::mutex cannot be taken twice by one thread.
  if (socketError) {
    StartDisconnectDevice(uuid);
    return false;
  }
  return true;
}

bool WahooNetManager::SendMessage(const std::string& uuid, const std::string& hex) {
  // Commands need a connected hub record as well as an open stream; the keep-alive calls
  // WriteBytes directly and needs only the stream.
  if (!IsConnectedDevice(uuid)) return false;
  auto bytes = HexUtil::StringToByteArray(hex);
  if (!bytes) {
    engine::Log::Warning("SendMessageException：not hex text");
    return false;
  }
  return WriteBytes(uuid, *bytes);
}

void WahooNetManager::OpenNotification(const std::string& uuid) {
  auto d = Record(uuid);
  if (d && d->supportFTMS) SendMessage(uuid, kSubscription);
}

void WahooNetManager::SendSlope(const std::string& uuid, float slope) {
  auto d = Record(uuid);
  if (!d || !d->supportFTMS) return;
  SendMessage(uuid, SlopeFrame(slope));
}

void WahooNetManager::SendTargetPower(const std::string& uuid, int power, int) {
  auto d = Record(uuid);
  if (!d || !d->supportFTMS) return;
  std::string hex = TargetPowerFrame(power);
  engine::Log::Info("---------------------------        SendTargetPower  FTMS msg ", hex);
  SendMessage(uuid, hex);
}

void WahooNetManager::SendHeaeHeart() {
  // Every open stream gets its keep-alive on every interval, whether or not a slot holds the
  // trainer, and one failing stream does not cost the others theirs.
  for (const auto& uuid : GetConnectedDeviceList())
    if (!WriteBytes(uuid, {0x00, 0x00})) engine::Log::Warning(" SendWahooNetHeaeHeart 被动断开设备 ", uuid);
}

// ---------------------------------------------------------------- receiving

void WahooNetManager::OnReceivedMessage(const std::string& address, const std::vector<uint8_t>& frame) {
  // Frames with another message id are ignored and not counted.
  if (GetMsgId(frame) != 0x06) return;
  ++framesReceived;
  int length = GetMsgLangth(frame);
  // FrameReader already limits frames from the stream to 1018 bytes; this also covers a frame
  // passed in directly, where a header that is too short gives -1.
  if (length < 0 || static_cast<size_t>(length) > kMaxPayload) {
    engine::Log::Warning("从wahoo net 接收数据 error: frame length ", length);
    StartDisconnectDevice(address);
    return;
  }
  std::string hex = HexUtil::ByteArrayToString(GetMsgData(frame, length));
  // The payload is searched as hex text: what follows the characteristic is its value, passed to
  // the hub as "address,value".
  size_t at = hex.find(kIndoorBikeCharacteristic);
  if (at == std::string::npos) return;
  std::string value = hex.substr(at + std::strlen(kIndoorBikeCharacteristic));
  auto* hub = BLEBridge::manager;
  if (!hub) return;
  // Runs before the power is read below, so that the hub handles this notification first.
  hub->OnNotification("OnFTMSIndoorBike", address + "," + value);

  auto source = hub->GetDeviceInfoByType(hub->defaultPowerDevice);
  TrainerRide* ride = TrainerRide::Current();
  if (!source || !source->isNetDevice || !ride || !ride->HasBike()) return;
  float power = source->Power();
  // A negative reading leaves the ride's power as it was.
  if (power < 0) return;
  int64_t now = DeviceClock::NowMs();
  // CheckPowerLimit counts a sample, so it must not run for every notification. After a sample at
  // 5000 ms, a reading at 6000 is only capped; one at 6001 is the next sample.
  if (now - powerCheckerTimer > 1000) {
    powerCheckerTimer = now;
    ride->SetPower(static_cast<float>(ride->CheckPowerLimit(static_cast<int>(power))));
  } else {
    // Between the once-a-second samples a reading is capped as the last sample was.
    LimitChecker* limits = ride->Limits();
    ride->SetPower(limits ? static_cast<float>(limits->CapNow(static_cast<int>(power))) : power);
  }
}

void WahooNetManager::SendDataMsg(const std::string& msg) {
  // The text is captured by value, since the caller's string may be gone when the main thread logs
  // it.
  engine::MainLoop::Post([msg] { DeviceLog::Event("WahooNet", msg, nlohmann::ordered_json::object()); });
}

void WahooNetManager::InstallHooks() {
  auto& h = BLEBridge::hooks;
  h.netConnect = [](const std::string& uuid) { Instance().ConnectDevice(uuid); };
  // Unlinking a slot in StartDisconnectDevice comes back through this hook, so DisconnectDevice
  // must not call StartDisconnectDevice in turn.
  h.netDisconnect = [](const std::string& uuid) { Instance().DisconnectDevice(uuid); };
  h.netStartScan = [] { Instance().StartWahooScanDevice(); };
  h.netStopScan = [] { Instance().StopWahooScanDevice(); };
  h.netKeepAlive = [] { Instance().SendHeaeHeart(); };
  SlopeTransMan::hooks.netSendSlope = [](const std::string& uuid, float slope) { Instance().SendSlope(uuid, slope); };
  SlopeTransMan::hooks.netSendTargetPower = [](const std::string& uuid, int power, int cadence) {
    Instance().SendTargetPower(uuid, power, cadence);
  };
}

}  // namespace quorin
