// Builds the JSON body of one data-collection event or button click and sends it through
// Telemetry. A value that cannot be written makes the logger invalid: it then sends nothing.
//
//   DataReportLogger::NewBtnClickLogger("GameResultUI", "shareBtn").SetValue("eid", 42).Send();
//
// Main thread only.
#pragma once

#include <string>

#include "net/http/JsonStringBuilder.h"

namespace quorin {

class DataReportLogger {
 public:
  enum class TypeOfLog { Event = 0, BtnClick = 1 };

  // A logger for the event url1 / url2 ("/quorin/event/").
  static DataReportLogger NewEventLogger(const std::string& url1, const std::string& url2);
  // A logger for the button click url1 / url2 ("/quorin/btn-click/").
  static DataReportLogger NewBtnClickLogger(const std::string& url1, const std::string& url2);

  // Adds a member while valid; returns the logger.
  template <typename T>
  DataReportLogger& SetValue(std::string_view key, const T& value) {
    writer.SetValue(key, value);
    return *this;
  }
  // Closes the body and sends it; does nothing when invalid.
  void Send();
  bool valid() const { return writer.Valid(); }
  TypeOfLog type() const { return t; }

 private:
  DataReportLogger(TypeOfLog type, std::string page, std::string name);

  TypeOfLog t;
  JsonStringBuilder writer{engine::LogLevel::Warning};
  std::string url1, url2;
};

}  // namespace quorin
