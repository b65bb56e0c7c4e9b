// The simulated sign-in services of the platform joined to the local account server: the app's
// activity hands out WeChat codes and Sign in with Apple identity tokens that the server minted
// for the local rider's device ("wx-local-rider", "000001.local-rider").
//
//   LinkLocalSignIn(services.Accounts());   // when the local services start
//
// Main thread only.
#pragma once

namespace quorin::testing {
class AccountServer;
}

namespace quorin::app {

void LinkLocalSignIn(testing::AccountServer& accounts);

}  // namespace quorin::app
