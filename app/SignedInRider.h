// The app tests' rider on the local services: the services started, then a scripted ride run on
// them as the tests run it (no per-second lines), most often "signin; connect": the rider signed
// in with the simulated devices connected. It lives in the test's body, so the services go when
// the body ends, as a test's own services would; a fixture whose helpers share the services
// holds it as a member instead (started in SetUp, gone with the fixture after TearDown). Either
// way the test's data folder is its own (a DataDirTest fixture or a TempDataDir in the body).
//
//   SignedInRider rider;
//   ASSERT_NO_FATAL_FAILURE(rider.SignIn());            // started, "signin; connect" ridden
//   LocalServices& services = rider.services;
//
//   ASSERT_NO_FATAL_FAILURE(rider.Start());             // the services only, to set them up first
//   RideScriptOptions opt = rider.Script("signin; connect; freeride; start; ride 2; finish", kAlone);
//   ASSERT_NO_FATAL_FAILURE(rider.Ride(opt));           // rider.result, rider.out
//   ASSERT_NO_FATAL_FAILURE(rider.Ride("signin", kAlone));  // a script on the started services
//
// Main thread only.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "app/RideScript.h"
#include "foundation/UtilTables.h"
#include "local/LocalServices.h"
#include "net/api/EventApi.h"
#include "net/api/ResultApi.h"

namespace quorin::app {

// Script(…, kAlone): without the two scripted riders and the free ride's bot.
inline constexpr bool kAlone = true;

class SignedInRider {
 public:
  LocalServices services;
  RideResult result;      // the last ride's
  std::ostringstream out;  // the rides' lines

  // Starts the local services (a fatal failure when they do not start). Fresh servers have
  // taken no result yet: what an earlier test's servers accepted is forgotten.
  void Start() {
    // Nor are the platform's page addresses an earlier test's app read from its servers, nor
    // the events, classes and results it kept from them.
    Util::protocolInfo = {};
    EventApi::raceData = {};
    ResultApi::ResetAccepted();
    std::string error;
    ASSERT_TRUE(services.Start(&error)) << error;
  }

  // The scripted ride of `actions` without per-second lines; `alone`: without the two scripted
  // riders and the free ride's bot. A script that does not parse fails the test.
  RideScriptOptions Script(const std::string& actions, bool alone = false) {
    RideScriptOptions opt;
    std::string error;
    EXPECT_TRUE(RideScript::Parse(actions, &opt.actions, &error)) << error;
    opt.printSeconds = false;
    if (alone) {
      opt.peers = false;
      opt.bots = false;
    }
    return opt;
  }

  // Rides `opt` on the services (a fatal failure when a step fails).
  void Ride(const RideScriptOptions& opt) {
    result = RideScript::Run(services, opt, out);
    ASSERT_TRUE(result.ok) << result.failedStep << ": " << result.error << "\n" << out.str();
  }

  // Rides `actions` on the started services, as Script makes them.
  void Ride(const std::string& actions, bool alone = false) { Ride(Script(actions, alone)); }

  // Starts the services and rides `actions` (by default the sign-in with the devices connected).
  void SignIn(const std::string& actions = "signin; connect", bool alone = false) {
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(Ride(actions, alone));
  }
};

}  // namespace quorin::app
