// The greeting on the voice room link proves the application key without sending it: the
// server opens with a random challenge, the client answers with a keyed hash (HMAC-SHA256 under
// the key) over the application id, its open id and the challenge.
//
//   server: CHALLENGE <64 hex digits>
//   client: HELLO <app id> <open id> <proof, 64 hex digits>
//   server: HELLO 0 (welcome) or HELLO 1 (refused)
//
// Any thread.
#pragma once

#include <string>

namespace quorin::engine {

// A fresh challenge: 32 random bytes as lowercase hex ("" when no randomness is available).
std::string NewVoiceChallenge();
// The client's proof for `challenge`, lowercase hex.
std::string VoiceGreetingProof(const std::string& appKey, const std::string& appId, const std::string& openId,
                               const std::string& challenge);
// True when `proof` is the right one (compared in constant time).
bool VoiceGreetingValid(const std::string& appKey, const std::string& appId, const std::string& openId,
                        const std::string& challenge, const std::string& proof);

}  // namespace quorin::engine
