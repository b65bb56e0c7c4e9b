/*
 * Parses a reply in stages and returns at the first that fails, with the reason in error and code
 * still at -1.
 */
#include "net/http/ReplyEnvelope.h"

namespace quorin {

ReplyEnvelope ReplyEnvelope::Parse(std::string_view text) {
  ReplyEnvelope env;
  try {
    env.reply = nlohmann::json::parse(text.begin(), text.end());
  } catch (const std::exception& e) {
    env.reply = nlohmann::json();
    env.error = std::string("reply is not JSON: ") + e.what();
    return env;
  }
  if (!env.reply.is_object()) {
    env.error = "reply is not a JSON object";
    return env;
  }
  auto it = env.reply.find("code");
  if (it == env.reply.end()) {
    env.error = "reply has no \"code\"";
    return env;
  }
  // Unsigned values also count as integers here; 18446744073709551615 would turn into -1 through
  // get<int64_t>, so anything above INT64_MAX is refused.
  if (it->is_number_integer() && !(it->is_number_unsigned() && it->get<uint64_t>() > INT64_MAX)) {
    env.code = it->get<int64_t>();
  } else {
    env.error = "reply \"code\" is not an integer: " + it->dump();
    return env;
  }
  env.readable = true;
  auto data = env.reply.find("data");
  if (data != env.reply.end()) {
    env.hasData = true;
    // Copied, so reply stays whole.
    env.data = *data;
  }
  return env;
}

}  // namespace quorin
