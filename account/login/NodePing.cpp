#include "account/login/NodePing.h"
#include "engine/SettleChecks.h"

#include <netdb.h>
#include <arpa/inet.h>
#include <netinet/in.h>

#include <chrono>
#include <thread>

#include "account/login/LoginData.h"
#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "net/session/NetworkController.h"

namespace quorin {

bool IcmpEchoForSession(const std::string& domain, double timeoutSeconds);

namespace {

std::vector<std::string> SystemResolve(const std::string& host) {
  std::vector<std::string> out;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  addrinfo* res = nullptr;
  if (getaddrinfo(host.c_str(), nullptr, &hints, &res) != 0 || !res) return out;
  for (auto* p = res; p; p = p->ai_next) {
    char buf[INET_ADDRSTRLEN] = {};
    auto* sin = reinterpret_cast<sockaddr_in*>(p->ai_addr);
    if (inet_ntop(AF_INET, &sin->sin_addr, buf, sizeof buf)) out.emplace_back(buf);
  }
  freeaddrinfo(res);
  return out;
}

std::optional<int> TimedEcho(const std::string& ip, double timeout) {
  auto ping = NetworkController::pinger ? NetworkController::pinger : &IcmpEchoForSession;
  auto start = std::chrono::steady_clock::now();
  if (!ping(ip, timeout)) return std::nullopt;
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  return static_cast<int>(ms);
}

}  // namespace

void NodePing::PingAllIp(engine::GameObject* host) {
  std::vector<std::pair<std::string, std::string>> nodes;  // name, domain
  for (auto& s : LoginData::status().serverList) nodes.emplace_back(s.name, s.domain);
  auto resolve = resolver ? resolver : &SystemResolve;
  std::weak_ptr<engine::GameObject> weak = host ? host->weak_from_this() : std::weak_ptr<engine::GameObject>{};
  engine::SettleChecks::BeginWork();
  std::thread([nodes = std::move(nodes), resolve, weak] {
    struct Done {
      ~Done() { engine::SettleChecks::EndWork(); }
    } done;
    for (auto& node : nodes) {
      const std::string& name = node.first;
      const std::string& domain = node.second;
      std::vector<std::string> addresses;
      try {
        addresses = resolve(domain);
      } catch (const std::exception& e) {
        addresses.clear();
        engine::Log::Warning("[Account] resolving ", domain, ": ", e.what());
      }
      if (addresses.empty()) {
        engine::Log::Warning("[Account] node ", name, ": ", domain, " does not resolve");
        continue;
      }
      engine::MainLoop::Get().Post([weak, ip = addresses.front(), name] {
        if (auto h = weak.lock()) PingCertainIP(h.get(), ip, name);
      });
    }
  }).detach();
}

void NodePing::PingCertainIP(engine::GameObject* host, const std::string& ip, const std::string& name) {
  engine::StartRoutine(PingRoutine(ip, name), host ? host->weak_from_this() : std::weak_ptr<engine::GameObject>{});
}

engine::Task<void> NodePing::PingRoutine(std::string ip, std::string name) {
  engine::Completion<std::optional<int>> answer;
  auto run = echo ? echo : &TimedEcho;
  engine::SettleChecks::BeginWork();
  std::thread([answer, run, ip] {
    std::optional<int> rtt;
    try {
      rtt = run(ip, 2.0);
    } catch (...) {
      rtt.reset();
    }
    answer.Set(rtt);
    engine::SettleChecks::EndWork();
  }).detach();
  // The echo itself gives up after 2 seconds, so the answer always comes; an answer slower than
  // that counts as none.
  std::optional<int> rtt = co_await answer;
  float delay = rtt && *rtt <= 2000 ? static_cast<float>(*rtt) : 99999.0f;
  LoginData::UpdateServerDelayStatus(name, delay);
}

}  // namespace quorin
