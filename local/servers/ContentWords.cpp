/*
 * Swaps English content texts for Chinese ones from a single table, for one text, a whole JSON
 * value or a reply's body.
 */
#include "local/servers/ContentWords.h"

#include <unordered_map>

#include "local/servers/ContentLanguage.h"

namespace quorin::testing {
namespace {

// English content text -> Chinese, for every text the services make in English only.
const std::unordered_map<std::string, std::string>& Table() {
  static const std::unordered_map<std::string, std::string> table = {
#include "local/servers/ContentWordsTable.inc"
  };
  return table;
}

}  // namespace

std::string ContentWords::Chinese(const std::string& english) {
  auto it = Table().find(english);
  return it == Table().end() ? std::string() : it->second;
}

int ContentWords::Translate(nlohmann::json& value) {
  if (value.is_string()) {
    // The whole string must equal a table entry; a text with a number or name joined to it is left
    // alone.
    auto it = Table().find(value.get_ref<const std::string&>());
    if (it == Table().end()) return 0;
    value = it->second;
    return 1;
  }
  int n = 0;
  if (value.is_array() || value.is_object())
    for (auto& item : value) n += Translate(item);
  return n;
}

LocalHttpServer::ReplyFilter ContentWords::Filter() {
  return [](const LocalHttpServer::Request& request, LocalHttpServer::Reply& reply) {
    if (ContentLanguage(request) != "zh-cn" || reply.contentType.find("json") == std::string::npos) return;
    // Parsed without exceptions, so a body that is not valid JSON goes out unchanged.
    nlohmann::json body = nlohmann::json::parse(reply.body, nullptr, false);
    if (body.is_discarded()) return;
    // Written back just when a string changed; otherwise the reply keeps its exact bytes.
    if (Translate(body) > 0) reply.body = body.dump();
  };
}

}  // namespace quorin::testing
