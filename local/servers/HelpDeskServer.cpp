/*
 * Answers the help desk's routes: the question topics, a new question, and the rider's
 * conversation, read in pages or added to. The constructor reloads what riders sent earlier from
 * the store, then registers handlers that capture this object, so it must outlive their use by the
 * server. A handler that needs a rider resolves the token first, then locks mu_, which guards the
 * topics, questions, messages and clock_. Messages stay in time order per rider, which the paging
 * relies on.
 */
#include "local/servers/HelpDeskServer.h"

#include <algorithm>
#include <chrono>
#include <optional>

#include "local/servers/ContentLanguage.h"

#include "local/servers/LocalStore.h"

namespace quorin::testing {

using json = nlohmann::json;

namespace {
LocalHttpServer::Reply Envelope(const json& data) { return LocalHttpServer::Reply::Json(json({{"code", 200}, {"data", data}}).dump()); }
}  // namespace

HelpDeskServer::HelpDeskServer(LocalHttpServer& api, int batch) : batch_(batch), store_(api.Store()) {
  // What each rider sent, with its rider (one kept without a rider, by an earlier build or
  // before the riders were told apart, is the local rider's: 0 until SetRiderOf names it).
  if (store_)
    for (auto& [key, kept] : store_->ListJson("help-desk")) {
      // Counts unreadable entries too, since the count numbers the next key: after 3 kept entries
      // the next one is stored as "4".
      ++kept_;
      if (!kept.is_object()) continue;
      const uint32_t uid = kept.value("uid", 0u);
      if (kept.contains("question")) questions_.emplace_back(uid, kept["question"]);
      if (kept.contains("message")) {
        messages_[uid].push_back({kept["message"].value("content", ""), kept["message"].value("timestamp", int64_t{0}), 0});
        clock_ = std::max(clock_, messages_[uid].back().timestamp);
      }
    }
  // What the rider sends (mu_ held).
  auto keep = [this](uint32_t uid, const char* kind, const json& what) {
    if (store_) store_->PutJson("help-desk", std::to_string(++kept_), {{kind, what}, {"uid", uid}});
  };
  api.Route("GET", "/api/v2/customer/faq/list", [this](const LocalHttpServer::Request& r) {
    std::lock_guard lock(mu_);
    json list = json::array();
    auto topics = topics_.find(ContentLanguage(r));
    // A language without topics of its own gets the English ones; if those are not set either, the
    // list is empty.
    if (topics == topics_.end()) topics = topics_.find("en");
    if (topics != topics_.end())
      for (const auto& [id, name] : topics->second) list.push_back({{"id", id}, {"name", name}});
    return Envelope(list);
  });
  api.Route("POST", "/api/v2/customer/faq/new", [this, keep](const LocalHttpServer::Request& r) {
    const std::optional<uint32_t> rider = RiderOf(r);
    if (!rider) return LocalHttpServer::Reply::Json(R"({"code":401,"error":"token expired"})");
    // With exceptions off, a malformed body parses to a discarded value, which is not an object
    // and so ends in the 422 below.
    auto body = json::parse(r.body, nullptr, false);
    if (!body.is_object() || !body.contains("qid") || !body["qid"].is_number_integer() || !body.contains("pics") ||
        !body["pics"].is_array())
      return LocalHttpServer::Reply::Json(R"({"code":422,"msg":"question unreadable"})");
    std::lock_guard lock(mu_);
    questions_.emplace_back(Own(*rider), body);
    keep(Own(*rider), "question", body);
    return Envelope(nullptr);
  });
  api.Route("GET", "/api/v2/customer/service", [this](const LocalHttpServer::Request& r) {
    const std::optional<uint32_t> rider = RiderOf(r);
    if (!rider) return LocalHttpServer::Reply::Json(R"({"code":401,"error":"token expired"})");
    return Conversation(*rider, r);
  });
  api.Route("POST", "/api/v2/customer/service", [this, keep](const LocalHttpServer::Request& r) {
    const std::optional<uint32_t> rider = RiderOf(r);
    if (!rider) return LocalHttpServer::Reply::Json(R"({"code":401,"error":"token expired"})");
    auto body = json::parse(r.body, nullptr, false);
    if (!body.is_object() || !body.contains("content") || !body["content"].is_string())
      return LocalHttpServer::Reply::Json(R"({"code":422,"msg":"message unreadable"})");
    std::lock_guard lock(mu_);
    // Stamped with the time it came in (seconds), after every message already held.
    const int64_t now = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    // Stamps strictly rise even within one second: with clock_ and now both 100 the message gets
    // 101. Conversation pages by timestamp, so two messages with equal stamps could be split by a
    // page end and the second never shown.
    clock_ = std::max(clock_ + 1, now);
    Message m{body["content"].get<std::string>(), clock_, 0};
    const uint32_t uid = Own(*rider);
    messages_[uid].push_back(m);
    keep(uid, "message", {{"content", m.content}, {"timestamp", m.timestamp}});
    return Envelope({{"uid", uid}, {"content", m.content}, {"timestamp", m.timestamp}, {"replyer", 0}, {"from", "app"}});
  });
}

// Nothing returned means a refused token, while 0 is a valid result, so callers test the optional
// and not the number. It takes mu_ itself, which is why the handlers call it before locking.
std::optional<uint32_t> HelpDeskServer::RiderOf(const LocalHttpServer::Request& r) const {
  std::function<uint32_t(const std::string&)> of;
  {
    // Copies the callback out so that it runs without mu_ held and cannot hold up or deadlock the
    // other handlers.
    std::lock_guard lock(mu_);
    of = riderOf_;
  }
  // Before the riders are told apart every request is the local rider's (0).
  if (!of) return 0u;
  if (uint32_t uid = of(r.Header("Authorization"))) return uid;
  return std::nullopt;
}

// Moves everything held under rider 0 to localRider. Only memory changes: entries stored with uid
// 0 load as 0 again at the next start and need this call once more.
void HelpDeskServer::SetRiderOf(std::function<uint32_t(const std::string& token)> riderOf, uint32_t localRider) {
  std::lock_guard lock(mu_);
  riderOf_ = std::move(riderOf);
  localRider_ = localRider;
  // What was the local rider's before it had an id is its own.
  for (auto& [uid, question] : questions_)
    if (uid == 0) uid = localRider;
  if (auto it = messages_.find(0); it != messages_.end() && localRider != 0) {
    std::vector<Message> earlier = std::move(it->second);
    messages_.erase(it);
    std::vector<Message>& own = messages_[localRider];
    // The rider's own messages come first, so the stable sort leaves them ahead of earlier ones
    // with the same timestamp.
    own.insert(own.end(), earlier.begin(), earlier.end());
    std::stable_sort(own.begin(), own.end(), [](const Message& a, const Message& b) { return a.timestamp < b.timestamp; });
  }
}

// Returns up to batch_ messages, newest first, that are older than the "timestamp" parameter; 0 or
// an empty one starts at the newest. With a batch of 2 and stamps 10, 20, 30, the first call gives
// 30 and 20, and asking with 20 gives 10.
LocalHttpServer::Reply HelpDeskServer::Conversation(uint32_t rider, const LocalHttpServer::Request& r) {
  int64_t before = 0;
  try {
    // stoll throws on text without a leading number and on overflow; both end in the 422.
    before = std::stoll(r.Param("timestamp").empty() ? "0" : r.Param("timestamp"));
  } catch (const std::exception&) {
    return LocalHttpServer::Reply::Json(R"({"code":422,"msg":"timestamp unreadable"})");
  }
  std::lock_guard lock(mu_);
  const uint32_t uid = Own(rider);
  json list = json::array();
  auto own = messages_.find(uid);
  if (own != messages_.end())
    for (auto it = own->second.rbegin(); it != own->second.rend() && static_cast<int>(list.size()) < batch_; ++it) {
      if (before != 0 && it->timestamp >= before) continue;
      list.push_back({{"uid", it->replyer ? 0u : uid}, {"content", it->content}, {"timestamp", it->timestamp}, {"replyer", it->replyer}});
    }
  return Envelope(list);
}

void HelpDeskServer::SetTopics(std::vector<std::pair<int, std::string>> topics, const std::string& language) {
  std::lock_guard lock(mu_);
  topics_[language] = std::move(topics);
}

// Places the message by its timestamp, after held ones with the same stamp. Raising clock_ makes
// whatever a rider sends next sort behind it. It is not written to the store, so it is gone after
// a restart.
void HelpDeskServer::AddMessage(Message m, uint32_t uid) {
  std::lock_guard lock(mu_);
  clock_ = std::max(clock_, m.timestamp);
  std::vector<Message>& own = messages_[Own(uid)];
  own.push_back(std::move(m));
  std::stable_sort(own.begin(), own.end(), [](const Message& a, const Message& b) { return a.timestamp < b.timestamp; });
}

// A uid of 0 selects the questions of every rider, unlike in Messages, where the uid goes through
// Own and picks one conversation.
std::vector<json> HelpDeskServer::Questions(uint32_t uid) const {
  std::lock_guard lock(mu_);
  std::vector<json> out;
  for (const auto& [rider, question] : questions_)
    if (uid == 0 || rider == uid) out.push_back(question);
  return out;
}

std::vector<HelpDeskServer::Message> HelpDeskServer::Messages(uint32_t uid) const {
  std::lock_guard lock(mu_);
  // Uses find because operator[] would add an empty conversation and cannot be called in a const
  // method; the result is a copy made under the lock.
  auto it = messages_.find(Own(uid));
  return it == messages_.end() ? std::vector<Message>{} : it->second;
}

}  // namespace quorin::testing
