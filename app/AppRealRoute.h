// Real-route rides joined to the app: the route profile's slot, the fit-line flags, and each
// real-route ride's grade, elevation, record positions and restore on the profile.
//
//   InstallAppRealRoute();
//   if (auto err = realroute::LoadRouteFile(bytes); !err.empty()) Refuse(err);
//
// Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quorin {

void InstallAppRealRoute();

namespace realroute {
// The route file of the ride being entered (kept for the crash restore).
inline std::vector<uint8_t> lastRouteFile;
// Loads a route file into the profile with a fresh cursor; empty on success, else why not.
std::string LoadRouteFile(const std::vector<uint8_t>& bytes);
}  // namespace realroute

}  // namespace quorin
