// The first start of the app as a rider runs it (through main's own command line, on the local
// services): the desktop's locale chooses the language of the login gate, Chinese for a
// Chinese locale and English for any other.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "account/login/LoginPageCtrl.h"
#include "account/pages/IndexLoginUI.h"
#include "app/AppCommandLine.h"
#include "engine/MainLoop.h"
#include "net/gate/LoginGate.h"
#include "shell/I18N.h"
#include "shell/update/UpdateProtoUI.h"
#include "testing/TempDataDir.h"

namespace quorin::app {
namespace {

// What the rider read on the consent page and on the login page's first choice.
struct GateTexts {
  std::string title, agree, refuse, login;
};

std::string ButtonText(engine::ui::Button* b) {
  auto* t = b ? b->gameObject()->GetComponentInChildren<engine::ui::Text>() : nullptr;
  return t ? t->text : "";
}

class FirstStartTest : public testing::EngineTest {
 protected:
  void TearDown() override {
    RestoreLocale();
    EngineTest::TearDown();
  }
  // The locale of the desktop session the app starts in.
  void SetLocale(const char* lang) {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
      const char* v = std::getenv(name);
      saved_.push_back({name, v ? std::optional<std::string>(v) : std::nullopt});
      unsetenv(name);
    }
    setenv("LANG", lang, 1);
  }
  void RestoreLocale() {
    for (auto& [name, value] : saved_) {
      if (value) setenv(name.c_str(), value->c_str(), 1);
      else unsetenv(name.c_str());
    }
    saved_.clear();
  }
  // `quorin --local-services --data-dir DIR --script signin` on a data folder of its own (the
  // app's first start), reading the pages on the way in.
  GateTexts Start(int* rc) {
    GateTexts seen;
    testing::TempDataDir data;
    std::vector<std::string> args = {"quorin", "--local-services", "--data-dir", data.Path(), "--quiet", "--script",
                                     "signin"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    CommandLineHooks hooks;
    hooks.adjust = [&seen](RideScriptOptions& opt) {
      opt.atPage = [&seen](const std::string& page) {
        auto* ctrl = LoginPageCtrl::manager;
        if (!ctrl) return;
        // The rider reads the page once the language tables are in (the texts shown before
        // take their words as the tables come).
        engine::MainLoop::Get().RunUntil([] { return I18N::manager && I18N::manager->current_dict.has_value(); }, 30);
        if (page == "consent") {
          auto* consent = ctrl->gate->updateProtoUI;
          for (auto* panel : {consent->enStartPanel, consent->cnStartPanel})
            if (panel->activeSelf())
              if (auto* title = panel->GetComponentInChildren<engine::ui::Text>()) seen.title = title->text;
          seen.agree = consent->agreeText->text;
          seen.refuse = consent->refuseText->text;
        } else if (page == "login") {
          seen.login = ButtonText(ctrl->indexLoginUI->loginBtn);
        }
      };
    };
    std::ostringstream out, err;
    *rc = AppCommandLine::Run(static_cast<int>(args.size()), argv.data(), out, err, hooks);
    EXPECT_EQ(*rc, 0) << out.str() << err.str();
    return seen;
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(FirstStartTest, TheLoginGateSpeaksTheDesktopsLanguage) {
  struct Case {
    const char* lang;
    GateTexts want;
  };
  const Case cases[] = {
      {"C.UTF-8", {"Privacy Policy", "Agree", "Disagree", "Log in"}},
      {"zh_CN.UTF-8", {"隐私政策", "同意", "不同意", "登录"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lang);
    SetLocale(c.lang);
    int rc = -1;
    GateTexts seen = Start(&rc);
    RestoreLocale();
    EXPECT_EQ(seen.title, c.want.title);
    EXPECT_EQ(seen.agree, c.want.agree);
    EXPECT_EQ(seen.refuse, c.want.refuse);
    EXPECT_EQ(seen.login, c.want.login);
  }
}

}  // namespace
}  // namespace quorin::app
