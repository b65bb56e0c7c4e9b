// The one list of what the gallery's layout check lets pass: the designed exceptions (each with
// the reason it is so by design) and the pictures whose findings are known and waiting for the
// page's mending (listed in the gallery as notes, not errors, until they go).
//
//   engine::render::LayoutCheck::SetExceptions(DesignedExceptions());
//   if (const KnownFailure* k = FindKnownFailure("page-device", finding.kind)) ...
//
// Main thread only.
#pragma once

#include <string>
#include <vector>

#include "engine/render/LayoutCheck.h"

namespace quorin::app::gallery {

// True for the pages of their own a person sees: those the page manager opens, the login
// scene's dialogs drawn over the login page, and the dialogs opened over any screen.
bool IsPage(const engine::GameObject* go);

// True for the pictures of a ride screen, its results and race day (the checks across the
// display's panels fail them).
bool RideScreen(const std::string& picture);

// Findings that are so by design, whatever picture they are in.
const std::vector<engine::render::LayoutException>& DesignedExceptions();

// A picture's findings of one kind that are known and not yet mended.
struct KnownFailure {
  const char* picture;
  engine::render::LayoutFinding::Kind kind;
  const char* why;  // what is wrong on the page
};
const std::vector<KnownFailure>& KnownFailures();
// The known failure of `picture` for findings of `kind`, or nullptr.
const KnownFailure* FindKnownFailure(const std::string& picture, engine::render::LayoutFinding::Kind kind);

}  // namespace quorin::app::gallery
