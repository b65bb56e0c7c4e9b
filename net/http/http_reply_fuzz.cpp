// Fuzzes what the HTTP pipeline reads from outside: reply envelopes (both readers), and the
// filters and escaping that request bodies and values pass through before they leave.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/Log.h"
#include "net/http/CredentialFilter.h"
#include "net/http/ReplyEnvelope.h"
#include "net/http/RequestSigning.h"
#include "net/http/RequestUrl.h"
#include "net/http/TaskableHTTP.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (quorin::engine::Log::SetEcho(false), true);
  (void)quiet;
  std::string text(reinterpret_cast<const char*>(data), size);
  auto env = quorin::ReplyEnvelope::Parse(text);
  if (env.Succeeded() && !env.hasData) __builtin_trap();
  quorin::TaskableAccessResult r(text, 200, std::nullopt);
  if (r.hasError() && r.code() != -1) __builtin_trap();  // an unreadable reply never reads as success
  if (env.readable && !r.hasError() && r.serverCode != env.code) __builtin_trap();
  std::string scrubbed = quorin::CredentialFilter::ScrubBody(text, "tok");
  if (scrubbed.find("tok") != std::string::npos) __builtin_trap();  // every occurrence of the token is masked
  std::string escaped = quorin::RequestUrl::EscapePathText(text, true);
  for (char c : escaped)
    if (c == '?' || c == '#' || c == ' ' || static_cast<unsigned char>(c) >= 0x80) __builtin_trap();
  (void)quorin::RequestSigning::Escape(text);
  return 0;
}
