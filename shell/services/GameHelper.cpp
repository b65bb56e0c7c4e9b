/*
 * Gathers engine log lines for an on-device console and writes them to a file for sharing. While
 * the component is enabled, a listener pushes lines into a mutex-guarded queue, and Update drains
 * that queue into `logs`, where repeats fold into a count and old entries fall off. The row list
 * and the log file are both built from `logs`, so they show only what has been drained. One
 * component at a time is the Instance, and ShowLogUI reaches the console through it, subject to
 * the build and server check.
 */
#include "shell/services/GameHelper.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>

#include "engine/Log.h"
#include "engine/plugins/NativePlugin.h"
#include "engine/plugins/system/SimSystem.h"
#include "engine/storage/Paths.h"
#include "net/http/CredentialFilter.h"
#include "net/http/ServerConfig.h"
#include "shell/GameController.h"

namespace quorin {

GameHelper* GameHelper::Instance = nullptr;

const char* LogTypeName(LogType type) {
  switch (type) {
    case LogType::Error: return "Error";
    case LogType::Assert: return "Assert";
    case LogType::Warning: return "Warning";
    case LogType::Log: return "Log";
    case LogType::Exception: return "Exception";
  }
  // A value that matches no case is named as a plain log.
  return "Log";
}

// The limit counts bytes and applies to the returned copy only; the stored message stays whole, so
// WriteLogFile still writes it in full.
std::string LogInfo::GetTruncatedMessage() const {
  return message.size() > MaxMessageLength ? message.substr(0, MaxMessageLength) : message;
}

// Without NDEBUG the answer is yes on each server. With it, an unset server type is refused just
// like CN_FORMAL and US.
bool GameHelper::ConsoleAllowed() {
#ifdef NDEBUG
  auto type = ServerConfig::CurrentServerType();
  if (!type || *type == ServerType::CN_FORMAL || *type == ServerType::US) return false;
#endif
  return true;
}

// The first component to wake keeps the role. A later one removes only itself, not its game
// object, which may carry other components.
void GameHelper::Awake() {
  if (Instance && Instance != this) {
    gameObject()->DestroyComponent(this);
    return;
  }
  Instance = this;
}

// The check keeps a duplicate's destruction from clearing the pointer to the live console.
void GameHelper::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

bool GameHelper::Show() {
  if (!ConsoleAllowed()) {
    engine::Log::Warning("[Console] not in this build on this server");
    return false;
  }
  gameObject()->SetActive(true);
  return true;
}

bool GameHelper::Shown() const { return gameObject()->activeSelf(); }

// A `listener_` of 0 means none is registered; the guard stops a second registration, which would
// record each line twice. The callback holds the queue pointer instead of `this`, so logging never
// touches the component's own members.
void GameHelper::OnEnable() {
  if (Instance != this || listener_) return;
  auto queue = queue_;
  listener_ = engine::Log::AddListener([queue](engine::LogLevel level, const std::string& line) {
    LogInfo info;
    info.message = line;
    // Only three types can arise here: a level other than Error or Warning becomes Log, and Assert
    // and Exception are never produced.
    info.type = level == engine::LogLevel::Error ? LogType::Error
                : level == engine::LogLevel::Warning ? LogType::Warning
                                                     : LogType::Log;
    std::lock_guard lock(queue->mu);
    queue->items.push_back(std::move(info));
  });
}

void GameHelper::OnDisable() {
  if (!listener_) return;
  engine::Log::RemoveListener(listener_);
  listener_ = 0;
}

void GameHelper::Update() {
  if (Instance == this) Drain();
}

// The swap keeps the lock short: folding and trimming work on a private deque, so threads that log
// meanwhile are not held up by them.
void GameHelper::Drain() {
  std::deque<LogInfo> taken;
  {
    std::lock_guard lock(queue_->mu);
    taken.swap(queue_->items);
  }
  for (auto& entry : taken) {
    // Only neighbouring repeats merge. The lines A, A, B, A become three entries: A with its count
    // raised by one, B, and A again.
    if (!logs.empty() && logs.back() == entry) {
      logs.back().count += 1;
      continue;
    }
    logs.push_back(std::move(entry));
  }
  // Trimming drops the oldest entries first. A negative `maxLogCount` means no limit, and 0
  // empties the list.
  if (clampLogCount && maxLogCount >= 0)
    while (logs.size() > static_cast<size_t>(maxLogCount)) logs.pop_front();
}

std::vector<std::string> GameHelper::VisibleRows() const {
  std::vector<std::string> rows;
  for (const auto& e : logs) {
    // A type with no entry in the filters is shown; only an explicit false hides it.
    auto it = logTypeFilters.find(e.type);
    if (it != logTypeFilters.end() && !it->second) continue;
    std::string text = e.GetTruncatedMessage();
    // An entry with count 3 gives one row ending in " (3)" when collapsed, otherwise three equal
    // rows.
    if (isCollapsed) rows.push_back(text + " (" + std::to_string(e.count) + ")");
    else
      for (int i = 0; i < e.count; ++i) rows.push_back(text);
  }
  return rows;
}

// The name is stamped to the second, so two writes by one user within the same second share a path
// and the later replaces the earlier. Without a GameController the user id is "0".
bool GameHelper::WriteLogFile(std::string* outPath) {
  auto* gc = GameController::manager;
  const std::string uid = gc ? std::to_string(gc->userInfo.id) : "0";
  std::error_code ec;
  auto folder = std::filesystem::path(engine::Paths::PersistentDataPath()) / uid;
  std::filesystem::create_directories(folder, ec);
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d-%H-%M-%S", &local);
  auto path = folder / ("MATCH_LOG_FILE" + uid + "-" + stamp + ".txt");
  // The file leaves the device through the share sheet: tokens and passwords are masked, and
  // only the owner may read it while it is here.
  const std::string token = gc ? gc->serverToken : "", refresh = gc ? gc->refreshToken : "";
  std::string text;
  for (const auto& e : logs) {
    std::string message = CredentialFilter::MaskToken(CredentialFilter::MaskToken(
                              CredentialFilter::ScrubBody(e.message, ""), token), refresh);
    std::string stack = CredentialFilter::MaskToken(CredentialFilter::MaskToken(e.stackTrace, token), refresh);
    text += std::string(LogTypeName(e.type)) + "\n" + message + "\n" + stack + "\n";
  }
  // The mode given to open counts only when the file is created; the fchmod after it narrows a
  // file that already existed.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) {
    engine::Log::Error("[Console] cannot write the log file");
    return false;
  }
  ::fchmod(fd, 0600);
  size_t done = 0;
  bool ok = true;
  // write may take fewer bytes than asked, so the loop goes on from `done` until all are out.
  // Empty `logs` skip it and leave an empty file.
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n <= 0) {
      ok = false;
      break;
    }
    done += static_cast<size_t>(n);
  }
  // close stands first in the expression so that the descriptor is released even after a failed
  // write; an error from close also counts as failure.
  ok = ::close(fd) == 0 && ok;
  if (!ok) {
    engine::Log::Error("[Console] the log file was not written whole");
    return false;
  }
  engine::PluginObject(engine::SimSystem::kClassName).Call("shareFile", {path.string(), std::string("MATCH_LOG_FILE")});
  if (outPath) *outPath = path.string();
  return true;
}

// An unset or US server type passes this test, but Show still refuses it in an NDEBUG build.
void ShowLogUI::Start() {
  auto type = ServerConfig::CurrentServerType();
  if (type && *type == ServerType::CN_FORMAL) return;
  engine::Log::Error("++++++ ", type ? std::string(ServerConfig::ServerTypeName(*type)) : std::string("none"));
  if (GameHelper::Instance) GameHelper::Instance->Show();
}

// The 15th press is the first that can open the console. The count is not reset, so after a
// refusal each further press tries again.
void ShowLogUI::OkPressed() {
  okCount += 1;
  if (okCount > 14 && GameController::manager && GameHelper::Instance && GameHelper::Instance->Show())
    gameObject()->SetActive(false);
}

}  // namespace quorin
