// The ways out of a ride that need the session: leaving a ride normally and the forced return
// to the login scene when the server ended the sign-in.
//
//   Util::ExitGame();        // exit loading (6) then home, or the launcher (0) without a session
//   Util::KickOffByHttp();   // the HTTP pipeline's answer to code 599
//
// Main thread only.
#pragma once

namespace quorin::Util {

// Leaves the ride: through the exit-loading scene while a real-time session exists, else ends
// the session and returns to the launcher.
void ExitGame();
// Ends the session as kicked, signs the rider out, returns to the launcher and says why.
void KickOffByHttp();

}  // namespace quorin::Util
