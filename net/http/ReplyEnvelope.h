// The API reply envelope {"code": <integer>, "data": <payload>}: reads a reply text into what the
// request pipeline routes on.
//
//   auto env = ReplyEnvelope::Parse(reply.body);
//   if (!env.readable) Fail(-1);
//   else if (env.Succeeded()) Use(env.data);
//   else FailWith(env.code);
//
// Any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace quorin {

struct ReplyEnvelope {
  bool readable = false;  // the text is a JSON object with an integer "code"
  std::string error;      // why it is not readable
  nlohmann::json reply;   // the whole parsed reply (empty when the text is not JSON)
  int64_t code = -1;      // "code" when readable
  bool hasData = false;   // "data" is present (a null value counts)
  nlohmann::json data;

  // True for "code" 200 with "data" present.
  bool Succeeded() const { return readable && code == 200 && hasData; }

  // Parses a reply text (UTF-8). Never throws.
  static ReplyEnvelope Parse(std::string_view text);
};

}  // namespace quorin
