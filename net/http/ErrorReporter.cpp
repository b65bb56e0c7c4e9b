/*
 * Builds a report of a failed request and posts it to the API server's error log. Values from the
 * environment are read through a guard, so a getter that throws costs one field and not the
 * report. The address, error text and body are masked before they are joined and cut to length.
 * The report goes straight to the engine's WebRequest, so its own failure leads to a toast and a
 * log line, not to another report.
 */
#include "net/http/ErrorReporter.h"

#include "engine/Log.h"
#include "engine/WebRequest.h"
#include "engine/text/Texts.h"
#include "net/http/CredentialFilter.h"
#include "net/http/HttpEnvironment.h"
#include "net/http/HttpSettings.h"

namespace quorin {

namespace {

// Callers name T explicitly, so the result of `fn` is converted to it, for example a plain value
// to an optional.
template <typename T, typename Fn>
T ReadOr(Fn&& fn, T fallback) {
  try {
    return fn();
  } catch (...) {
    return fallback;
  }
}

}  // namespace

std::string ErrorReporter::CutUtf16(const std::string& text, size_t limit) {
  size_t units = 0;
  size_t i = 0;
  while (i < text.size()) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    // The lead byte gives the length of the sequence: 0xE5 >> 4 is 14, so three bytes. A stray
    // continuation byte counts as one, so the loop always moves on.
    size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    // Four-byte characters need a surrogate pair. With limit 2, "a" plus such a character would
    // take 1 + 2 = 3 units, so only "a" is kept.
    size_t add = len == 4 ? 2 : 1;
    if (units + add > limit) break;
    units += add;
    // The clamp keeps the index inside the text when its last sequence is incomplete.
    i = std::min(text.size(), i + len);
  }
  return text.substr(0, i);
}

void CrashJsonBuilder::InitBasicStruct(nlohmann::ordered_json& object) {
  auto env = HttpEnvironment::Get();
  // A consent value that cannot be read counts as no consent, and the object stays untouched.
  if (!ReadOr<bool>([&] { return env->PrivacyAgreed(); }, false)) return;
  DeviceFacts d = ReadOr<DeviceFacts>([&] { return env->Device(); }, DeviceFacts{});
  auto uid = ReadOr<std::optional<uint32_t>>([&] { return env->SignedInUserId(); }, std::nullopt);
  object["uid"] = uid.value_or(0);
  object["version"] = (ReadOr<std::string>([&] { return env->AppVersion(); }, ""));
  object["os"] = (d.os);
  object["graphics"] = ("graphicsDeviceName:" + d.graphicsDeviceName +
                                 ";graphicsDeviceVersion:" + d.graphicsDeviceVersion + ";");
  object["processer"] = ("processorType:" + d.processorType + ";processorFrequency:" +
                                  std::to_string(d.processorFrequencyMHz) +
                                  ";processorCount:" + std::to_string(d.processorCount));
  object["systemMem"] = d.systemMemoryMB;
  object["graphicsMem"] = d.graphicsMemoryMB;
}

nlohmann::ordered_json ErrorReporter::BuildReport(const std::string& rUrl, const std::string& rMethod,
                                                  const std::string& rException, const std::string& rBody, int type) {
  auto env = HttpEnvironment::Get();
  std::string token = ReadOr<std::string>([&] { return env->ServerToken(); }, "");
  nlohmann::ordered_json report = nlohmann::ordered_json::object();
  CrashJsonBuilder::InitBasicStruct(report);
  report["type"] = type;
  report["addr"] = (CredentialFilter::MaskToken(rUrl, token));
  // Masking must come before the cut: a shortened JSON body would no longer parse, so its members
  // would go unmasked, and a token cut in half would not be found.
  std::string content = rMethod + "|" + CredentialFilter::MaskToken(rException, token) + "|" +
                        CredentialFilter::ScrubBody(rBody, token);
  report["content"] = (CutUtf16(content, kContentLimit));
  return report;
}

void ErrorReporter::SendReport(const std::string& rUrl, const std::string& rMethod, const std::string& rException,
                               const std::string& rBody, int type) {
  std::string body;
  try {
    // Bytes that are not UTF-8 are replaced rather than failing the report.
    body = BuildReport(rUrl, rMethod, rException, rBody, type).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  } catch (const std::exception& e) {
    engine::Log::Error("Error building API error report: ", e.what());
    return;
  }
  auto env = HttpEnvironment::Get();
  std::string token = ReadOr<std::string>([&] { return env->ServerToken(); }, "");
  engine::WebRequest::Request req;
  req.method = "POST";
  req.url = ServerConfig::HttpReqUrl() + "/api/v2/stuffs/error/log";
  req.body = std::move(body);
  req.timeoutSeconds = HttpSettings::RequestTimeoutSeconds();
  req.headers.emplace_back("Content-type", "application/json");
  // Without a token the header is left out, not sent empty.
  if (!token.empty()) req.headers.emplace_back("Authorization", token);
  engine::WebRequest::Send(std::move(req), [](const engine::WebRequest::Response& r) {
    if (r.error.empty()) return;  // an HTTP status and the reply are ignored
    // The reply arrives after SendReport has returned, so the environment is fetched again and may
    // differ from the one used for sending.
    auto env = HttpEnvironment::Get();
    try {
      // The login scene takes its text from Tr, other scenes from the environment's language
      // texts.
      if (env->CurrentSceneName() == "Login")
        env->ShowWarning(Tr("Network Error"));
      else
        env->ShowWarning(env->GetText("NetworkError"));
    } catch (const std::exception& e) {
      engine::Log::Error("Error showing the network error toast: ", e.what());
    }
    engine::Log::Error("Error Sending API Error to Server!");
  });
}

}  // namespace quorin
