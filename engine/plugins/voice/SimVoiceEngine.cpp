/*
 * Implements the voice service as a client of a line-based TCP server, or offline when no server
 * is set. Init does the greeting; afterwards Pump, run by a ticker object and by Poll, reads
 * server lines, sends microphone frames and reports the microphone level. Most completions are
 * queued in due_ and reach the caller's callbacks only from Poll, never from inside the call that
 * caused them. Scripted levels, recognised texts and the key result are process-wide, guarded by
 * scriptMutex and keyed by open id where they belong to one user. Background music is timed by the
 * main loop's clock and rendered by a mixer input.
 */
#include "engine/plugins/voice/SimVoiceEngine.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/media/AudioClip.h"
#include "engine/media/AudioProbe.h"
#include "engine/media/SoundMixer.h"
#include "engine/voice/VoiceGreeting.h"

namespace quorin::engine {
namespace {
std::mutex scriptMutex;
std::map<std::string, int> talking;
// An entry holding no text differs from no entry only in that it is there to be taken: neither
// gives a streamed result, and both make SpeechToText report kErrNoFile. An entry is erased when
// used, so it serves one recognition.
std::map<std::string, std::optional<std::string>> speech;
int applyKeyResult = 0;

// Voice flows every frame whether or not a page polls the engine for its completions.
class VoiceTicker : public Component {
 public:
  std::function<void()> tick;
  void Update() override {
    if (tick) tick();
  }
};

// Waits up to `ms` for `fd` to be readable (or writable); true when it is.
bool WaitFd(int fd, short events, int ms) {
  pollfd p{fd, events, 0};
  // An error or hang-up alone also wakes poll but sets other bits, so it counts as not ready here.
  return ::poll(&p, 1, ms) > 0 && (p.revents & events);
}
}  // namespace

void SimVoiceEngine::Install() {
  {
    std::lock_guard lock(scriptMutex);
    talking.clear();
    speech.clear();
    applyKeyResult = 0;
  }
  // The factory makes a fresh engine each time it is called, yet all of them read the same script,
  // so the script is reset here and not in the constructor.
  VoiceService::Install([] { return std::make_unique<SimVoiceEngine>(); });
}

void SimVoiceEngine::Uninstall() { VoiceService::Install(nullptr); }

void SimVoiceEngine::ScriptTalking(const std::string& openId, int level) {
  std::lock_guard lock(scriptMutex);
  talking[openId] = std::clamp(level, 0, 100);
}

void SimVoiceEngine::ScriptSpeech(const std::string& openId, std::optional<std::string> text) {
  std::lock_guard lock(scriptMutex);
  speech[openId] = std::move(text);
}

void SimVoiceEngine::ScriptApplyKeyResult(int code) {
  std::lock_guard lock(scriptMutex);
  applyKeyResult = code;
}

// The background music as the rider hears it: the decoded file at the play time, through the
// mixer's music group, at the background music volume (kBgmFullVolume: the file's own level).
class SimVoiceEngine::BgmTrack : public MixerInput {
 public:
  // The track attaches itself to the mixer and keeps a plain reference to its engine, so it must
  // be destroyed before the engine's members are.
  BgmTrack(const SimVoiceEngine& owner, std::shared_ptr<const PcmBuffer> pcm) : owner_(owner), pcm_(std::move(pcm)) {
    SoundMixer::Get().Attach(this);
  }
  ~BgmTrack() override { SoundMixer::Get().Detach(this); }
  AudioMixerGroup* MixGroup() const override { return SoundMixer::Get().NamedGroup("Music"); }
  float MixGain() const override {
    if (owner_.bgmState_ != Bgm::Playing) return 0;
    // The gain stops at 1: a volume of twice kBgmFullVolume sounds no louder than kBgmFullVolume
    // itself.
    return std::clamp(static_cast<float>(owner_.bgmVolume_) / kBgmFullVolume, 0.0f, 1.0f);
  }
  bool MixRender(float* out, int frames, float scale) override {
    if (owner_.bgmState_ != Bgm::Playing) return false;
    // The position is taken from the play clock for each block instead of a cursor kept here, so a
    // pause, resume or seek needs no call to the track.
    return RenderPcmSpan(*pcm_, owner_.BgmMs() / 1000.0, 0, false, scale, out, frames);
  }

 private:
  const SimVoiceEngine& owner_;
  std::shared_ptr<const PcmBuffer> pcm_;
};

// The ticker's callback holds a copy of this shared pointer, which lets it find out that the
// engine is gone.
SimVoiceEngine::SimVoiceEngine() : self_(std::make_shared<SimVoiceEngine*>(this)) {}

SimVoiceEngine::~SimVoiceEngine() {
  *self_ = nullptr;
  // Detaches the music from the mixer while the state it reads still exists.
  bgmTrack_.reset();
  if (auto t = ticker_.lock()) GameObject::Destroy(t.get());
  ForgetMembers();
  if (fd_ >= 0) ::close(fd_);
}

// The values are only stored; Init uses all three to build the greeting, so they must be set
// before it. The key itself is kept out of the log.
int SimVoiceEngine::SetAppInfo(const std::string& appId, const std::string& appKey, const std::string& openId) {
  appId_ = appId;
  appKey_ = appKey;
  openId_ = openId;
  Log::Info("[GVoice] app info: app id ", appId, ", key ***, open id ", openId);
  return kSuccess;
}

int SimVoiceEngine::SetServerInfo(const std::string& server, const std::string& second) {
  server_ = server;
  (void)second;
  return kSuccess;
}

// Resolves "host:port", connects, and then waits up to three seconds for a two-step greeting: the
// server's CHALLENGE line is answered with HELLO and a proof, and the server's own HELLO line
// carries the result code. With no server set it succeeds without a socket, and joining a room
// then fails with kErrNoServer.
int SimVoiceEngine::Init() {
  if (server_.empty()) {  // the service's default: offline
    inited_ = true;
    return kSuccess;
  }
  auto colon = server_.rfind(':');
  if (colon == std::string::npos) return kErrNoServer;
  std::string host = server_.substr(0, colon);
  int port = std::atoi(server_.c_str() + colon + 1);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  if (port <= 0 || port > 65535 || ::inet_pton(AF_INET, host.c_str(), &addr.sin_addr) != 1) return kErrNoServer;
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd_ < 0) return kErrNoServer;
  if (::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd_);
    fd_ = -1;
    return kErrNoServer;
  }
  // TCP_NODELAY sends small voice lines without holding them back to be merged. The socket turns
  // non-blocking only after connect, which should wait; ReadLines depends on it, because its recv
  // loop would otherwise hang once the data runs out.
  int one = 1;
  ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
  // The server opens with a challenge; the answer proves the key without sending it. The
  // answer to the greeting is awaited (local servers answer at once).
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  // False while the challenge is awaited, true while the server's verdict is. A line of the wrong
  // kind in either step ends the attempt.
  bool answered = false;
  while (std::chrono::steady_clock::now() < deadline) {
    if (!WaitFd(fd_, POLLIN, 50)) continue;
    char buf[512];
    ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
    if (n <= 0) break;
    inbuf_.append(buf, static_cast<size_t>(n));
    auto nl = inbuf_.find('\n');
    if (nl == std::string::npos && inbuf_.size() > kMaxLineBytes) break;
    if (nl == std::string::npos) continue;
    std::string line = inbuf_.substr(0, nl);
    inbuf_.erase(0, nl + 1);
    if (!answered) {
      std::string challenge = line.rfind("CHALLENGE ", 0) == 0 ? line.substr(10) : "";
      // A blank inside the challenge would not fit a protocol whose fields are split at blanks, so
      // it is refused like a missing one.
      if (challenge.empty() || challenge.find_first_of(" \t\r") != std::string::npos) {
        Log::Warning("[GVoice] the voice server did not open with a challenge");
        break;
      }
      std::string proof = VoiceGreetingProof(appKey_, appId_, openId_, challenge);
      if (proof.empty() || !Send("HELLO " + appId_ + " " + openId_ + " " + proof)) break;
      answered = true;
      continue;
    }
    if (line.rfind("HELLO ", 0) != 0) break;
    // The code follows the six characters of "HELLO ": "HELLO 0" means accepted, and another
    // number gives kErrRefused. Bytes received after this line stay in inbuf_ for ReadLines.
    int code = std::atoi(line.c_str() + 6);
    inited_ = code == 0;
    return code == 0 ? kSuccess : kErrRefused;
  }
  ::close(fd_);
  fd_ = -1;
  return kErrNoServer;
}

int SimVoiceEngine::SetMode(int mode) {
  if (mode != kModeRealTime && mode != kModeStreamSpeechToText) return kErrMode;
  mode_ = mode;
  return kSuccess;
}

// Adds the line end and repeats send until the whole line is out, as a non-blocking socket may
// take only part of it. When the socket's buffer is full it waits up to a second for space and
// then gives up. MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE that
// would end the process.
bool SimVoiceEngine::Send(const std::string& line) {
  if (fd_ < 0) return false;
  std::string out = line + "\n";
  size_t off = 0;
  while (off < out.size()) {
    ssize_t n = ::send(fd_, out.data() + off, out.size() - off, MSG_NOSIGNAL);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!WaitFd(fd_, POLLOUT, 1000)) return false;
      continue;
    }
    if (n <= 0) return false;
    off += static_cast<size_t>(n);
  }
  return true;
}

// Drains the socket first and then handles the complete lines. A partial line stays in inbuf_ for
// the next call: after "GONE a\nPLA", GONE is handled and "PLA" waits for its rest.
void SimVoiceEngine::ReadLines() {
  if (fd_ < 0) return;
  char buf[4096];
  for (;;) {
    ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
    if (n > 0) {
      inbuf_.append(buf, static_cast<size_t>(n));
      continue;
    }
    if (n == 0) LoseLink();  // the server went away: every room is left
    break;
  }
  size_t nl;
  while ((nl = inbuf_.find('\n')) != std::string::npos) {
    std::string line = inbuf_.substr(0, nl);
    inbuf_.erase(0, nl + 1);
    Handle(line);
  }
  // No line of the voice protocol comes near this: a server that sends more without ending
  // its line speaks something else, and the link is dropped before it fills the memory.
  if (inbuf_.size() > kMaxLineBytes) {
    Log::Warning("[GVoice] the voice server sent ", inbuf_.size(), " bytes without a line end; the link is dropped");
    LoseLink();
  }
}

// Drops the socket together with all that was known through it: rooms, talkers and their streams.
// inited_ stays set, so a later join reports kErrNoServer rather than kErrNotInit. The event is
// queued because this can run from the ticker, outside Poll.
void SimVoiceEngine::LoseLink() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  inbuf_.clear();
  rooms_.clear();
  heard_.clear();
  ForgetMembers();
  due_.push_back([this] {
    if (onEvent) onEvent("Disconnected", server_);
  });
}

void SimVoiceEngine::Handle(const std::string& line) {
  std::istringstream in(line);
  std::string verb, a;
  // Stays 0 when the line has no number, so "QUITED room" counts as success. FRAME lines do not
  // use these fields; ParseVoiceFrame reads the whole line again.
  int code = 0;
  in >> verb >> a >> code;
  if (verb == "JOINED") {
    // The reply does not carry the role, so it comes from the join request. An unexpected reply
    // gives the audience role, with which no voice is sent.
    int role = pendingJoins_.count(a) ? pendingJoins_[a] : kRoleAudience;
    pendingJoins_.erase(a);
    if (code == 0) rooms_[a] = role;
    // Makes the next ReportLevel see a change, so the level is sent again after a join even if it
    // is still 0.
    reportedLevel_ = -1;
    due_.push_back([this, code, a] {
      if (onJoinRoom) onJoinRoom(code, a, 0);
    });
  } else if (verb == "QUITED") {
    rooms_.erase(a);
    // Members are not tied to a room here, so leaving one of two rooms keeps them all; single ones
    // go with GONE.
    if (rooms_.empty()) ForgetMembers();
    due_.push_back([this, code, a] {
      if (onQuitRoom) onQuitRoom(code, a, 0);
    });
  } else if (verb == "FRAME") {
    VoiceFrame frame;
    std::string error;
    if (!ParseVoiceFrame(line, &frame, &error)) {
      Log::Warning("[GVoice] voice frame dropped: ", error);
      return;
    }
    // Looked up with find because operator[] would insert the unknown member before the limit is
    // checked.
    auto found = members_.find(frame.from);
    if (found == members_.end() && members_.size() >= kMaxMembers) {
      // More talkers than a room holds: a server that makes up members is not followed into
      // unbounded memory and decoders. Those already heard stay.
      if (!memberLimitLogged_)
        Log::Warning("[GVoice] more than ", kMaxMembers, " members talk; the voice of further members is dropped");
      memberLimitLogged_ = true;
      return;
    }
    auto& member = found != members_.end() ? found->second : members_[frame.from];
    if (!member) {
      member = std::make_shared<MemberVoice>(frame.from);
      // Speaker calls reach only members that exist at the time, so a new one takes over the
      // current state here; volume 50 becomes gain 0.5. This comes before Notify, so listeners get
      // a stream that is already set up.
      member->SetEnabled(speakerOn_);
      member->SetGain(speakerVolume_ / 100.0f);
      VoiceStreams::Notify(frame.from, member);
    }
    member->Push(frame);
    ++framesReceived_;
  } else if (verb == "GONE") {
    auto it = members_.find(a);
    if (it != members_.end()) {
      members_.erase(it);
      // A place is free again, so the next time the limit is hit it may be logged once more.
      memberLimitLogged_ = false;
      VoiceStreams::Notify(a, nullptr);
    }
    heard_.erase(a);
  } else if (verb == "PLAY") {
    // A level of 0 or less ends the talker's entry. With the map full, a known talker can still
    // change level, but a new one is ignored.
    if (code <= 0)
      heard_.erase(a);
    else if (heard_.count(a) || heard_.size() < kMaxMembers)
      heard_[a] = code;
  } else {
    Log::Warning("[GVoice] unknown line from the voice server: ", verb);
  }
}

// Unscaled loop time, so a slowed or paused game time does not stretch microphone pacing or music.
double SimVoiceEngine::NowMs() const { return MainLoop::Get().UnscaledTime() * 1000.0; }

// Sends the level only when it differs from the last one sent. It is 0 unless the microphone is
// open, the mode is real time and some joined room has the anchor role. reportedLevel_ changes
// only after a successful Send, so a failed report is tried again on the next pump.
void SimVoiceEngine::ReportLevel() {
  if (fd_ < 0) return;
  int level = 0;
  bool anchor = std::any_of(rooms_.begin(), rooms_.end(), [](auto& r) { return r.second == kRoleAnchor; });
  if (micOn_ && anchor && mode_ == kModeRealTime) level = GetMicLevel(false);
  if (level != reportedLevel_ && Send("LEVEL " + std::to_string(level))) reportedLevel_ = level;
}

void SimVoiceEngine::ForgetMembers() {
  // Listeners told below may ask the engine for a member, so the map is emptied first and Heard
  // already returns null for them.
  auto gone = std::move(members_);
  members_.clear();
  memberLimitLogged_ = false;
  for (auto& [who, member] : gone) VoiceStreams::Notify(who, nullptr);
}

// The order matters: a JOINED line read first lets this pump's frames go out, and the level is
// reported after the frames that set it. Running twice in one loop frame repeats nothing, since
// each step handles only what is new.
void SimVoiceEngine::Pump() {
  ReadLines();
  PumpMic();
  ReportLevel();
}

void SimVoiceEngine::EnsureTicker() {
  // ticker_ does not own the object, so if the object has been destroyed the lock fails and a new
  // one is made.
  if (ticker_.lock()) return;
  auto go = GameObject::Create("__VoiceEngine");
  // The object goes at the end of a frame; an engine gone before that is not pumped.
  go->AddComponent<VoiceTicker>()->tick = [self = self_] {
    if (*self) (*self)->Pump();
  };
  go->DontDestroyOnLoad();
  ticker_ = go;
}

// A microphone given here outlives CloseMic and StopRecording, which release only one the engine
// opened itself. Passing null returns to opening the device on demand.
void SimVoiceEngine::SetMicrophone(std::unique_ptr<Microphone> mic) {
  mic_ = std::move(mic);
  micGiven_ = mic_ != nullptr;
  micStartMs_ = NowMs();
  micFrames_ = 0;
}

std::shared_ptr<MemberVoice> SimVoiceEngine::Heard(const std::string& openId) const {
  auto it = members_.find(openId);
  return it == members_.end() ? nullptr : it->second;
}

// Takes one frame of kVoiceFrameSamples samples. The level is measured before any early return, so
// it also works offline and while recording.
void SimVoiceEngine::Captured(const float* pcm) {
  micLevel_ = VoiceLevel(pcm, kVoiceFrameSamples);
  if (recording_) {  // speech to text takes the microphone while it records
    recorded_.insert(recorded_.end(), pcm, pcm + kVoiceFrameSamples);
    return;
  }
  bool anchor = std::any_of(rooms_.begin(), rooms_.end(), [](auto& r) { return r.second == kRoleAnchor; });
  if (fd_ < 0 || !anchor || mode_ != kModeRealTime) return;
  if (!encoder_) encoder_ = std::make_unique<VoiceEncoder>();
  VoiceFrame frame;
  frame.from = openId_;
  // The sequence counts frames and the timestamp counts samples. Both advance even if encoding or
  // sending then fails, so receivers see a gap where the frame is missing.
  frame.sequence = sequence_++;
  frame.timestamp = timestamp_;
  timestamp_ += kVoiceFrameSamples;
  frame.payload = encoder_->Encode(pcm);
  if (frame.payload.empty()) return;
  if (Send(FormatVoiceFrame(frame))) ++framesSent_;
}

void SimVoiceEngine::PumpMic() {
  if (!mic_ || (!micOn_ && !recording_)) return;
  float pcm[kVoiceFrameSamples];
  if (mic_->Paced()) {
    // A file speaks at the pace of the loop's clock, however fast the loop runs.
    const auto due = static_cast<int64_t>((NowMs() - micStartMs_) / 20.0 + 1e-6);
    // One frame is due per 20 ms since the start: at 50 ms two are due, and if one was already
    // taken, one is read now. The small addend keeps a quotient such as 2.9999999 from being cut
    // to 2. After a slow loop frame, all overdue frames are read at once.
    for (; micFrames_ < due; ++micFrames_) {
      mic_->ReadFrame(pcm);
      Captured(pcm);
    }
  } else {
    while (mic_->ReadFrame(pcm)) Captured(pcm);
  }
}

int SimVoiceEngine::Poll() {
  Pump();
  // The queue is moved out before the calls, because a callback may start another operation that
  // adds to due_. Such additions run on the next Poll and do not disturb this loop.
  auto due = std::move(due_);
  due_.clear();
  for (auto& f : due) f();
  // Recognition: the scripted text of a finished recording arrives on the poll after it.
  if (recordedSinceText_ && !recording_) {
    std::optional<std::string> text;
    bool scripted = false;
    {
      std::lock_guard lock(scriptMutex);
      auto it = speech.find(openId_);
      if (it != speech.end()) {
        scripted = true;
        text = it->second;
        speech.erase(it);
      }
    }
    // Cleared whether or not a text was scripted, so one recording asks for a text once. The
    // script lock is already released, so the callback may script the next text.
    recordedSinceText_ = false;
    if (scripted && text && onStreamSpeechToText) onStreamSpeechToText(0, 0, *text, "");
  }
  return kSuccess;
}

int SimVoiceEngine::EnableLog(bool on) {
  log_ = on;
  return kSuccess;
}

// Success only means that the request was sent; the room counts as joined when a JOINED line with
// code 0 arrives, and onJoinRoom reports the outcome.
int SimVoiceEngine::JoinNationalRoom(const std::string& room, int role, int timeoutMs) {
  (void)timeoutMs;
  if (!inited_) return kErrNotInit;
  if (fd_ < 0) return kErrNoServer;
  // Fields are split at blanks and commands at line ends, so such a character in the name would
  // shift the role or start a second command.
  if (room.empty() || room.find_first_of(" \t\r\n") != std::string::npos) return kErrMode;
  if (role != kRoleAnchor && role != kRoleAudience) return kErrMode;
  if (!Send("JOIN " + room + " " + std::to_string(role))) return kErrNoServer;
  EnsureTicker();
  pendingJoins_[room] = role;
  return kSuccess;
}

// The room stays in rooms_, and voice keeps flowing, until the server's QUITED line arrives.
int SimVoiceEngine::QuitRoom(const std::string& room, int timeoutMs) {
  (void)timeoutMs;
  if (!inited_) return kErrNotInit;
  if (room.empty() || room.find_first_of(" \t\r\n") != std::string::npos) return kErrMode;
  if (!Send("QUIT " + room)) return kErrNoServer;
  return kSuccess;
}

// Succeeds even when no device can be opened; GetMicLevel then falls back to the scripted level.
int SimVoiceEngine::OpenMic() {
  if (micOn_) return kSuccess;
  micOn_ = true;
  EnsureTicker();
  if (!mic_) {
    std::string error;
    mic_ = Microphone::Open(&error);
    if (!mic_) Log::Info("[GVoice] microphone: ", error);
  }
  // Restarts the pacing, or a file microphone would have to catch up on the time it was closed:
  // five seconds would make 250 frames due at once.
  micStartMs_ = NowMs();
  micFrames_ = 0;
  // A new talk spurt: receivers start it afresh rather than take it for late frames.
  sequence_ += 1000;
  return kSuccess;
}
int SimVoiceEngine::CloseMic() {
  micOn_ = false;
  micLevel_ = 0;
  // A running recording still needs the device, so StopRecording releases it in that case.
  if (!micGiven_ && !recording_) mic_.reset();  // capture stops with the microphone
  return kSuccess;
}
int SimVoiceEngine::OpenSpeaker() {
  // Kept as well as applied, because members heard later take their state from it.
  speakerOn_ = true;
  for (auto& [who, m] : members_) m->SetEnabled(true);
  return kSuccess;
}
int SimVoiceEngine::CloseSpeaker() {
  speakerOn_ = false;
  for (auto& [who, m] : members_) m->SetEnabled(false);
  return kSuccess;
}
int SimVoiceEngine::SetSpeakerVolume(int volume) {
  speakerVolume_ = std::clamp(volume, 0, 100);
  for (auto& [who, m] : members_) m->SetGain(speakerVolume_ / 100.0f);
  return kSuccess;
}

// The loudest of the levels stated by PLAY lines and those of the members' own streams, not their
// sum: 30 and 50 give 50.
int SimVoiceEngine::GetSpeakerLevel() {
  if (!speakerOn_ || mode_ != kModeRealTime) return 0;
  int level = 0;
  for (auto& [who, l] : heard_) level = std::max(level, l);
  for (auto& [who, m] : members_) level = std::max(level, m->Level());
  return level;
}

int SimVoiceEngine::GetMicLevel(bool fadeOut) {
  (void)fadeOut;
  if (!micOn_) return 0;
  // With a microphone, this is the level of the last captured frame, and the script is not
  // consulted.
  if (mic_) return micLevel_;
  std::lock_guard lock(scriptMutex);
  auto it = talking.find(openId_);
  return it == talking.end() ? 0 : it->second;
}

int SimVoiceEngine::ApplyMessageKey(int timeoutMs) {
  (void)timeoutMs;
  if (!inited_) return kErrNotInit;
  int code;
  {
    std::lock_guard lock(scriptMutex);
    code = applyKeyResult;
  }
  // Only a result of 0 leads to a callback, on a later Poll; another scripted code is returned
  // directly and nothing is queued.
  if (code == 0) due_.push_back([this] {
    if (onApplyMessageKey) onApplyMessageKey(0, 32);
  });
  return code;
}

int SimVoiceEngine::StartRecording(const std::string& filePath) {
  if (!inited_) return kErrNotInit;
  if (mode_ != kModeStreamSpeechToText) return kErrMode;
  // Creates or empties the file now, so a path that cannot be written fails here and not when the
  // recording stops.
  if (!std::ofstream(filePath, std::ios::binary | std::ios::trunc)) return kErrNoFile;
  if (!mic_) {
    std::string error;
    mic_ = Microphone::Open(&error);
    if (!mic_) Log::Info("[GVoice] microphone: ", error);
    micStartMs_ = NowMs();
    micFrames_ = 0;
  }
  EnsureTicker();
  recordPath_ = filePath;
  recorded_.clear();
  recording_ = true;
  // Makes Poll look for a scripted text once recording has stopped.
  recordedSinceText_ = true;
  return kSuccess;
}

int SimVoiceEngine::StopRecording() {
  if (!recording_) return kErrNotPlaying;
  // Frames due up to this moment are taken while recording_ is still set, since Captured stores
  // them only then; otherwise the end of the speech would be missing.
  PumpMic();
  recording_ = false;
  // The recording is what the microphone took, as a 48 kHz mono 16-bit WAV file.
  std::string wav = WavMono16(recorded_, kVoiceRate);
  std::ofstream out(recordPath_, std::ios::binary | std::ios::trunc);
  out.write(wav.data(), static_cast<std::streamsize>(wav.size()));
  recorded_.clear();
  // The device is released only if neither an open microphone nor a caller still has a claim to
  // it.
  if (!micOn_ && !micGiven_) mic_.reset();
  return kSuccess;
}

// Checks only that the file can be opened and then makes up an id from a counter, the first being
// "sim-file-1".
int SimVoiceEngine::UploadRecordedFile(const std::string& filePath, int timeoutMs) {
  (void)timeoutMs;
  if (!inited_) return kErrNotInit;
  if (!std::ifstream(filePath)) return kErrNoFile;
  std::string fileId = "sim-file-" + std::to_string(++uploads_);
  due_.push_back([this, filePath, fileId] {
    if (onUploadFile) onUploadFile(0, filePath, fileId);
  });
  return kSuccess;
}

int SimVoiceEngine::SpeechToText(const std::string& fileId, int timeoutMs, int language) {
  (void)timeoutMs;
  (void)language;
  if (!inited_) return kErrNotInit;
  std::optional<std::string> text;
  {
    std::lock_guard lock(scriptMutex);
    // The text is chosen by this engine's open id, not by the file id. It is taken at the call,
    // though the callback runs on a later Poll.
    auto it = speech.find(openId_);
    if (it != speech.end()) {
      text = it->second;
      speech.erase(it);
    }
  }
  due_.push_back([this, fileId, text] {
    if (onSpeechToText) onSpeechToText(text ? 0 : kErrNoFile, fileId, text.value_or(""));
  });
  return kSuccess;
}

// Switching off unloads the music, so SetBGMPath is needed again after switching back on.
int SimVoiceEngine::EnableNativeBGMPlay(bool on) {
  bgmNative_ = on;
  if (!on) {
    bgmState_ = Bgm::None;
    bgmTrack_.reset();
  }
  return kSuccess;
}

int SimVoiceEngine::SetBGMPath(const std::string& path) {
  if (!bgmNative_) return kErrMode;
  std::string error;
  // Decoded before anything is changed, so an unreadable file leaves the earlier music loaded and
  // in its state.
  auto pcm = DecodeAudioFile(path, &error);
  if (!pcm || pcm->frames() == 0) {
    Log::Warning("[GVoice] music file unreadable: ", error.empty() ? "no sound in it" : error);
    return kErrNoFile;
  }
  bgmTrack_ = std::make_unique<BgmTrack>(*this, pcm);
  // The file's own length where it states one (its decoded sound may differ by a few samples).
  const double length = AudioFileLength(path);
  // The small addend keeps rounding from losing a millisecond: 2999.9999999 becomes 3000, not
  // 2999. This length is also the upper limit for the play time.
  bgmFileMs_ = static_cast<int>((length > 0 ? length : pcm->seconds()) * 1000.0 + 1e-6);
  bgmState_ = Bgm::Loaded;
  bgmPausedAt_ = 0;
  return kSuccess;
}

int SimVoiceEngine::StartBGMPlay() {
  if (!bgmNative_ || bgmState_ == Bgm::None) return kErrNoFile;
  bgmState_ = Bgm::Playing;
  // Play begins at 0, also when the music was paused; ResumeBGMPlay is the call that continues.
  bgmStartedAt_ = NowMs();
  return kSuccess;
}

int SimVoiceEngine::StopBGMPlay() {
  if (bgmState_ == Bgm::None) return kErrNotPlaying;
  bgmState_ = Bgm::Loaded;
  bgmPausedAt_ = 0;
  return kSuccess;
}

int SimVoiceEngine::PauseBGMPlay() {
  if (bgmState_ != Bgm::Playing) return kErrNotPlaying;
  // Read before the state changes, because in the Paused state the play time is bgmPausedAt_
  // itself.
  bgmPausedAt_ = GetBGMPlayTime();
  bgmState_ = Bgm::Paused;
  return kSuccess;
}

int SimVoiceEngine::ResumeBGMPlay() {
  if (bgmState_ != Bgm::Paused) return kErrNotPlaying;
  // Moves the start back by the time already played: paused at 4000 and resumed at clock 10000,
  // the start is 6000, so at 10500 the play time is 4500.
  bgmStartedAt_ = NowMs() - bgmPausedAt_;
  bgmState_ = Bgm::Playing;
  return kSuccess;
}

int SimVoiceEngine::SetBGMVol(int volume) {
  if (volume < 0) return kErrMode;
  bgmVolume_ = volume;
  return kSuccess;
}

int SimVoiceEngine::GetBGMFileTime() { return bgmState_ == Bgm::None ? 0 : bgmFileMs_; }

int SimVoiceEngine::GetBGMPlayTime() { return static_cast<int>(BgmMs()); }

// While playing, the time is the clock's distance from the start, held between 0 and the file's
// length. The state stays Playing at the end of the file, with the time resting at that length.
// Loaded and None give 0.
double SimVoiceEngine::BgmMs() const {
  switch (bgmState_) {
    case Bgm::Playing:
      return std::min<double>(bgmFileMs_, std::max(0.0, NowMs() - bgmStartedAt_));
    case Bgm::Paused:
      return bgmPausedAt_;
    default:
      return 0;
  }
}

int SimVoiceEngine::SetBGMPlayTime(int ms) {
  if (bgmState_ == Bgm::None || ms < 0 || ms > bgmFileMs_) return kErrMode;
  // While playing, the position exists only as a start time, so a seek moves that: to 3000 at
  // clock 10000 sets the start to 7000.
  if (bgmState_ == Bgm::Playing)
    bgmStartedAt_ = NowMs() - ms;
  else
    bgmPausedAt_ = ms;
  return kSuccess;
}

}  // namespace quorin::engine
