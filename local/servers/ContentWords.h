// The local services' own content in Chinese: the names and lines of their classes, camps,
// medals, equipment, series and the rest, written once in English where the content is made and
// given in Chinese to an app that asks for Chinese (its "App-Language" or "Language" header).
// Names of riders and anything not in the table stay as they are.
//
//   http.SetReplyFilter(ContentWords::Filter());   // every JSON reply in the language asked
//   ContentWords::Chinese("Spring camp");           // "春季训练营"
//
// Thread-safe (the table is read-only).
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "local/servers/LocalHttpServer.h"

namespace quorin::testing {

class ContentWords {
 public:
  // The Chinese of a content text, empty when the table has none.
  static std::string Chinese(const std::string& english);
  // Gives every string of `value` (at any depth, object keys excepted) that the table has in
  // Chinese; the count of strings given.
  static int Translate(nlohmann::json& value);
  // The reply filter: a JSON reply to a request that asks for Chinese, with its content in Chinese.
  static LocalHttpServer::ReplyFilter Filter();
};

}  // namespace quorin::testing
