/*
 * Makes the challenge and the keyed hash that answers it, and checks an answer by computing the
 * same hash again and comparing.
 */
#include "engine/voice/VoiceGreeting.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include "engine/RandomHex.h"

namespace quorin::engine {

std::string NewVoiceChallenge() {
  return RandomHex(32);
}

std::string VoiceGreetingProof(const std::string& appKey, const std::string& appId, const std::string& openId,
                               const std::string& challenge) {
  // Each field is framed by a separator no field may hold, so that no two greetings hash alike.
  std::string message = "quorin-voice-greeting\n" + appId + "\n" + openId + "\n" + challenge;
  unsigned char mac[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  if (!HMAC(EVP_sha256(), appKey.data(), static_cast<int>(appKey.size()),
            reinterpret_cast<const unsigned char*>(message.data()), message.size(), mac, &len))
    return "";
  return Hex(mac, len);
}

bool VoiceGreetingValid(const std::string& appKey, const std::string& appId, const std::string& openId,
                        const std::string& challenge, const std::string& proof) {
  // NewVoiceChallenge gives "" when it has no randomness; a greeting on that is refused.
  if (challenge.empty()) return false;
  std::string expected = VoiceGreetingProof(appKey, appId, openId, challenge);
  // An empty `expected` means the hash failed, and must not match an empty proof. The sizes are
  // compared first because CRYPTO_memcmp reads expected.size() bytes from both.
  return !expected.empty() && proof.size() == expected.size() &&
         CRYPTO_memcmp(proof.data(), expected.data(), expected.size()) == 0;
}

}  // namespace quorin::engine
