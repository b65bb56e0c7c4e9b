// The upload of a picked picture to the object storage: an upload token for the object key from
// the API ("/api/v2/stuffs/file/uptoken", proven with the settings "picture_proof_prefix" and
// "picture_proof_suffix"), then the picture as JPEG of quality 22 put under the key. The key is
// "uploads/quorin/" + the rider's nickname (percent-encoded) + the time as a Windows file time.
//
//   PictureUpload::SaveImageToServer([this] { return preview; }, nickname, serverToken,
//       [](const std::string& key) { Send(key); }, [] { ShowError(); });
//
// Exactly one of succ and fail runs, on the main thread: fail when no token arrives within 5 s,
// the put fails, or 60 s pass since the start. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/Task.h"
#include "engine/image/Texture2D.h"
#include "foundation/UtilCallbacks.h"

namespace quorin {

class PictureUpload {
 public:
  using TextureSource = std::function<std::shared_ptr<engine::Texture2D>()>;

  static constexpr double kTokenWaitSeconds = 5;
  static constexpr double kUploadLimitSeconds = 60;
  static constexpr int kJpegQuality = 22;

  // Starts the upload of the texture that `texture` gives when the picture is encoded (after the
  // token has arrived); nullptr there means nothing is put and the upload times out.
  static void SaveImageToServer(TextureSource texture, std::string nickname, std::string serverToken,
                                Util::StringParamFunction succ, Util::NoneParamFunction fail);
  // As SaveImageToServer, for the signed-in rider (nickname and token of the root object).
  static void SaveForSignedInRider(TextureSource texture, Util::StringParamFunction succ, Util::NoneParamFunction fail);
  // "uploads/quorin/" + EncodeNickname(nickname) + fileTime.
  static std::string ObjectKey(const std::string& nickname, int64_t fileTime);
  // The nickname with every byte but letters, digits, '-', '_', '.' and '~' percent-encoded.
  static std::string EncodeNickname(const std::string& nickname);
  // 100-nanosecond intervals since 1601-01-01 UTC of a Unix time in milliseconds.
  static int64_t ToFileTime(int64_t unixMs);
  // MD5 of prefix + key + suffix, 32 lower-case hex digits.
  static std::string ProofCode(const std::string& key);

 private:
  static engine::Task<void> Run(TextureSource texture, std::string nickname, std::string serverToken,
                                Util::StringParamFunction succ, Util::NoneParamFunction fail);
};

}  // namespace quorin
