// The Quorin app, headless: starts the local services and walks the app's scenes as a scripted
// rider would (launcher, login gate and page, home page, devices, free ride from the home page's
// start button through room entry, loading, ride, finish, upload, result page,
// exit loading, home page), prints a line per scene, one line a second while riding and the
// result at the end. Exit code 1 names the step that could not be done.
#include <malloc.h>

#include <iostream>

#include "app/AppCommandLine.h"

int main(int argc, char** argv) {
  // The app's workers allocate little: two malloc arenas serve them all, instead of one for
  // each of the dozens of threads (each keeping its own freed memory), and memory freed at the
  // top of the heap goes back to the system beyond 128 kB instead of an adaptive threshold.
  mallopt(M_ARENA_MAX, 2);
  mallopt(M_TRIM_THRESHOLD, 128 * 1024);
  // Each printed line goes out as it is written, also into a pipe: whoever follows the ride's
  // lines sees every scene when it happens.
  std::cout << std::unitbuf;
  return quorin::app::AppCommandLine::Run(argc, argv, std::cout, std::cerr);
}
