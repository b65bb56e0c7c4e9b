/*
 * Joins the simulated WeChat and Apple sign-ins to the account server by filling the simulators'
 * static hooks with its minters.
 */
#include "local/LocalAccountPages.h"

#include "engine/plugins/activity/SimMainActivity.h"
#include "engine/plugins/apple/SimAppleSignIn.h"
#include "local/servers/AccountServer.h"

namespace quorin::app {

void LinkLocalSignIn(testing::AccountServer& accounts) {
  auto wechat = accounts.WeChatCodeMinter();
  // Answers "0;" and the code, or "-1;" when the minter returns none; the lambda keeps its own
  // copy of the minter.
  engine::SimMainActivity::authorize = [wechat] {
    std::string code = wechat("wx-local-rider");
    return code.empty() ? std::string("-1;") : "0;" + code;
  };
  engine::SimAppleSignIn::deviceAppleId = "000001.local-rider";
  engine::SimAppleSignIn::deviceEmail = "local-rider@privaterelay.local";
  engine::SimAppleSignIn::sheet = engine::SimAppleSignIn::SheetAnswer::Approve;
  engine::SimAppleSignIn::mint = accounts.AppleTokenMinter();
}

}  // namespace quorin::app
