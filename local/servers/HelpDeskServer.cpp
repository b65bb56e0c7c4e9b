#include "local/servers/HelpDeskServer.h"
#include "local/servers/ContentLanguage.h"

#include <algorithm>

#include "local/servers/LocalStore.h"

namespace quorin::testing {

using json = nlohmann::json;

namespace {
LocalHttpServer::Reply Envelope(const json& data) { return LocalHttpServer::Reply::Json(json({{"code", 200}, {"data", data}}).dump()); }
}  // namespace

HelpDeskServer::HelpDeskServer(LocalHttpServer& api, int batch) : batch_(batch), store_(api.Store()) {
  if (store_)
    for (auto& [key, kept] : store_->ListJson("help-desk")) {
      ++kept_;
      if (!kept.is_object()) continue;
      if (kept.contains("question")) questions_.push_back(kept["question"]);
      if (kept.contains("message")) {
        messages_.push_back({kept["message"].value("content", ""), kept["message"].value("timestamp", int64_t{0}), 0});
        clock_ = std::max(clock_, messages_.back().timestamp);
      }
    }
  // What the rider sends (mu_ held).
  auto keep = [this](const char* kind, const json& what) {
    if (store_) store_->PutJson("help-desk", std::to_string(++kept_), {{kind, what}});
  };
  api.Route("GET", "/api/v2/customer/faq/list", [this](const LocalHttpServer::Request& r) {
    std::lock_guard lock(mu_);
    json list = json::array();
    auto topics = topics_.find(ContentLanguage(r));
    if (topics == topics_.end()) topics = topics_.find("en");
    if (topics != topics_.end())
      for (const auto& [id, name] : topics->second) list.push_back({{"id", id}, {"name", name}});
    return Envelope(list);
  });
  api.Route("POST", "/api/v2/customer/faq/new", [this, keep](const LocalHttpServer::Request& r) {
    auto body = json::parse(r.body, nullptr, false);
    if (!body.is_object() || !body.contains("qid") || !body["qid"].is_number_integer() || !body.contains("pics") ||
        !body["pics"].is_array())
      return LocalHttpServer::Reply::Json(R"({"code":422,"msg":"question unreadable"})");
    std::lock_guard lock(mu_);
    questions_.push_back(body);
    keep("question", body);
    return Envelope(nullptr);
  });
  api.Route("GET", "/api/v2/customer/service", [this](const LocalHttpServer::Request& r) { return Conversation(r); });
  api.Route("POST", "/api/v2/customer/service", [this, keep](const LocalHttpServer::Request& r) {
    auto body = json::parse(r.body, nullptr, false);
    if (!body.is_object() || !body.contains("content") || !body["content"].is_string())
      return LocalHttpServer::Reply::Json(R"({"code":422,"msg":"message unreadable"})");
    std::lock_guard lock(mu_);
    Message m{body["content"].get<std::string>(), ++clock_, 0};
    messages_.push_back(m);
    keep("message", {{"content", m.content}, {"timestamp", m.timestamp}});
    return Envelope({{"uid", 1001}, {"content", m.content}, {"timestamp", m.timestamp}, {"replyer", 0}, {"from", "app"}});
  });
}

LocalHttpServer::Reply HelpDeskServer::Conversation(const LocalHttpServer::Request& r) {
  int64_t before = 0;
  try {
    before = std::stoll(r.Param("timestamp").empty() ? "0" : r.Param("timestamp"));
  } catch (const std::exception&) {
    return LocalHttpServer::Reply::Json(R"({"code":422,"msg":"timestamp unreadable"})");
  }
  std::lock_guard lock(mu_);
  json list = json::array();
  for (auto it = messages_.rbegin(); it != messages_.rend() && static_cast<int>(list.size()) < batch_; ++it) {
    if (before != 0 && it->timestamp >= before) continue;
    list.push_back({{"uid", it->replyer ? 0 : 1001}, {"content", it->content}, {"timestamp", it->timestamp}, {"replyer", it->replyer}});
  }
  return Envelope(list);
}

void HelpDeskServer::SetTopics(std::vector<std::pair<int, std::string>> topics, const std::string& language) {
  std::lock_guard lock(mu_);
  topics_[language] = std::move(topics);
}

void HelpDeskServer::AddMessage(Message m) {
  std::lock_guard lock(mu_);
  clock_ = std::max(clock_, m.timestamp);
  messages_.push_back(std::move(m));
  std::stable_sort(messages_.begin(), messages_.end(), [](const Message& a, const Message& b) { return a.timestamp < b.timestamp; });
}

std::vector<json> HelpDeskServer::Questions() const {
  std::lock_guard lock(mu_);
  return questions_;
}

std::vector<HelpDeskServer::Message> HelpDeskServer::Messages() const {
  std::lock_guard lock(mu_);
  return messages_;
}

}  // namespace quorin::testing
