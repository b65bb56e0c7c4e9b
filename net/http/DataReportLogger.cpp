/*
 * Collects members in a JSON builder and hands the finished body to Telemetry. The factory called
 * fixes the type, which decides in Send between the event route and the button-click route.
 */
#include "net/http/DataReportLogger.h"

#include "engine/Log.h"
#include "net/http/Telemetry.h"

namespace quorin {

DataReportLogger::DataReportLogger(TypeOfLog type, std::string page, std::string name)
    : t(type), url1(std::move(page)), url2(std::move(name)) {}

DataReportLogger DataReportLogger::NewEventLogger(const std::string& page, const std::string& name) {
  return DataReportLogger(TypeOfLog::Event, page, name);
}

DataReportLogger DataReportLogger::NewBtnClickLogger(const std::string& page, const std::string& name) {
  return DataReportLogger(TypeOfLog::BtnClick, page, name);
}

void DataReportLogger::Send() {
  // An invalid writer ends here without a log line; a body that fails to build is reported below.
  if (!writer.Valid()) return;
  auto body = writer.Build();
  if (!body) {
    engine::Log::Warning("DataReportLogger ", url1, "/", url2, ": no body, nothing sent");
    return;
  }
  if (t == TypeOfLog::Event)
    Telemetry::SendEventToDataCollection(url1, url2, *body);
  else
    Telemetry::SendButtonClickEvent(url1, url2, *body);
}

}  // namespace quorin
