// The one desktop of the desktop tests' process (GTK opens one display a process): a
// testing::DesktopSession started on first use and let go, with GTK, when the tests end. The
// desktop module is the one the build made beside the app (these tests do not lie next to it).
//
//   testing::DesktopSession* desk = DesktopForTests(&why);
//   if (!desk) GTEST_SKIP() << why;
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/AppConfig.h"
#include "engine/desktop/Desktop.h"
#include "engine/desktop/DesktopModule.h"
#include "engine/desktop/GtkMain.h"
#include "testing/DesktopSession.h"

namespace quorin::engine {

inline std::unique_ptr<testing::DesktopSession>& DesktopTestSession() {
  static std::unique_ptr<testing::DesktopSession> s;
  return s;
}

inline testing::DesktopSession* DesktopForTests(std::string* why) {
  static std::string failed;
  static bool tried = false;
#if defined(QUORIN_DESKTOP_MODULE)
  AppConfig::Set(DesktopModule::kSetting, QUORIN_DESKTOP_MODULE);
#endif
  if (!tried) {
    tried = true;
    struct Ending : ::testing::Environment {
      void TearDown() override {
        Desktop::Uninstall();
        GtkMain::Stop();
        DesktopTestSession().reset();
      }
    };
    ::testing::AddGlobalTestEnvironment(new Ending);
    auto s = std::make_unique<testing::DesktopSession>();
    if (s->Start(&failed)) DesktopTestSession() = std::move(s);
  }
  if (!DesktopTestSession()) *why = failed;
  return DesktopTestSession().get();
}

}  // namespace quorin::engine
