/*
 * Uploads one picture in two network steps that share one object key: the API is asked for a token
 * for that key, then a worker thread puts the JPEG bytes under it. Run is a coroutine that drives
 * both steps and waits for each by polling a condition against the time the upload started. The
 * reply callbacks and the worker never touch the coroutine's frame; they write to shared heap
 * objects that outlive it if it gives up first. Each way out of Run ends in one callback, and an
 * empty callback is skipped.
 */
#include "net/pictures/PictureUpload.h"

#include <atomic>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/AppConfig.h"
#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/SettleChecks.h"
#include "foundation/StringExtension.h"
#include "net/http/RequestUrl.h"
#include "net/http/ServerConfig.h"
#include "net/http/SmartHTTP.h"
#include "net/pictures/PictureStorageClient.h"
#include "net/realtime/NetManager.h"
#include "shell/GameController.h"

namespace quorin {

namespace {
const engine::AppConfig::Setting kProofPrefix{"picture_proof_prefix", "qrn#st7", engine::AppConfig::kSecret,
                                              "prefix of the picture upload proof code"};
const engine::AppConfig::Setting kProofSuffix{"picture_proof_suffix", "up!25", engine::AppConfig::kSecret,
                                              "suffix of the picture upload proof code"};

// Shared by Run and the worker through a shared_ptr, because after a timeout Run ends while the
// worker may still be inside its put. The string is not atomic, so it may be read only once
// `finished` has been seen true.
struct PutState {
  std::atomic<bool> finished{false};
  std::atomic<bool> success{false};
  std::atomic<bool> stop{false};
  std::string error;  // written before `finished`
};

void Fail(const Util::NoneParamFunction& fail, const std::string& why) {
  engine::Log::Error("upload workout file FAILED ... OOPs.." + why);
  if (fail) fail();
}
}  // namespace

std::string PictureUpload::EncodeNickname(const std::string& nickname) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : nickname) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      // Works on bytes, so a multi-byte character gives several escapes. '/' is 0x2F: the high
      // half 2 and the low half 15 pick '2' and 'F', giving "%2F", and "Ann / B" becomes
      // "Ann%20%2F%20B".
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

std::string PictureUpload::ObjectKey(const std::string& nickname, int64_t fileTime) {
  // Nothing separates nickname and time: "Ann" with file time 116444736010000000 gives
  // "uploads/quorin/Ann116444736010000000".
  return "uploads/quorin/" + EncodeNickname(nickname) + std::to_string(fileTime);
}

// A millisecond holds 10,000 intervals, and the constant is the distance from 1601 to 1970 in the
// same unit. 1000 ms becomes 10,000,000 + 116444736000000000 = 116444736010000000.
int64_t PictureUpload::ToFileTime(int64_t unixMs) { return unixMs * 10000 + 116444736000000000LL; }

std::string PictureUpload::ProofCode(const std::string& key) {
  // The three parts are joined without separators, and the server must build the same string from
  // the key it receives. The settings are read at each call, so a changed value applies to the
  // next upload.
  return StringExtension::ConvertToMD5(kProofPrefix.Get() + key + kProofSuffix.Get());
}

void PictureUpload::SaveForSignedInRider(TextureSource texture, Util::StringParamFunction succ,
                                         Util::NoneParamFunction fail) {
  std::string nickname, token;
  // Without a root object both strings stay empty and the upload is started with them all the
  // same.
  if (auto* gc = GameController::manager) {
    nickname = gc->userInfo.nickname;
    token = gc->serverToken;
  }
  SaveImageToServer(std::move(texture), nickname, token, std::move(succ), std::move(fail));
}

void PictureUpload::SaveImageToServer(TextureSource texture, std::string nickname, std::string serverToken,
                                      Util::StringParamFunction succ, Util::NoneParamFunction fail) {
  engine::StartDetached(Run(std::move(texture), std::move(nickname), std::move(serverToken), std::move(succ),
                            std::move(fail)));
}

// Parameters are taken by value so that the coroutine frame owns them; references to the caller's
// objects could dangle after the first co_await.
engine::Task<void> PictureUpload::Run(TextureSource texture, std::string nickname, std::string serverToken,
                                      Util::StringParamFunction succ, Util::NoneParamFunction fail) {
  // Both limits count from here, so a token that arrives after 4 s leaves 56 s for encoding and
  // the put.
  const double start = engine::Time::unscaledTime();
  // Computed once: the proof, the token, the put and the value given to succ must all concern the
  // same key, and a second call would see a later time.
  const std::string key = ObjectKey(nickname, ToFileTime(NetManager::GetTime()));
  nlohmann::json body = {{"key", key}, {"code", ProofCode(key)}};

  auto token = std::make_shared<std::string>();
  auto answered = std::make_shared<bool>(false);
  // A failed request sets only `answered`, which ends the wait early with an empty token. A reply
  // whose data is not a string ends the same way.
  SmartHTTP::POST(ServerConfig::HttpReqUrl() + std::string(RequestUrl::getUptokenUrl), serverToken, body.dump(),
                  [token, answered](const nlohmann::json& data) {
                    *token = data.is_string() ? data.get<std::string>() : std::string();
                    *answered = true;
                  },
                  [answered](int64_t) { *answered = true; });
  engine::WaitUntil tokenWait([&] { return *answered || engine::Time::unscaledTime() - start >= kTokenWaitSeconds; });
  co_await tokenWait;
  // A token that arrives later than the wait is not used.
  const std::string upToken = *answered ? *token : std::string();
  if (upToken.empty()) {
    Fail(fail, "Get Up token Failed.. yeah,baby");
    co_return;
  }

  auto state = std::make_shared<PutState>();
  auto tex = texture ? texture() : nullptr;
  if (tex && !tex->image().Empty()) {
    // Encoded before the thread starts, so the worker owns plain bytes and never touches the
    // texture.
    std::string jpeg = tex->EncodeToJPG(kJpegQuality);
    std::thread([state, upToken, key, jpeg = std::move(jpeg), work = engine::SettleChecks::Work()]() mutable {
      PictureStorageClient::PutExtra extra;
      extra.stop = &state->stop;
      auto ret = PictureStorageClient::Put(upToken, jpeg, key, extra);
      state->error = ret.error;
      state->success = ret.ok;
      // Must stay the last store: Run reads `success` and `error` as soon as it sees this flag.
      state->finished = true;
      work.Done();
    }).detach();
  }
  engine::WaitUntil putWait(
      [&] { return state->finished.load() || engine::Time::unscaledTime() - start > kUploadLimitSeconds; });
  co_await putWait;
  // The wait ends for either reason, so the flag is asked again; a put that finished by now counts
  // even if the limit has passed too. Otherwise `stop`, which the put was given a pointer to, is
  // raised for the worker that is still running.
  if (!state->finished.load()) {
    state->stop = true;
    engine::Log::Error("Upload Time out");
    if (fail) fail();
    co_return;
  }
  if (!state->success.load()) {
    Fail(fail, "put into the object storage failed: " + state->error);
    co_return;
  }
  if (succ) succ(key);
}

}  // namespace quorin
