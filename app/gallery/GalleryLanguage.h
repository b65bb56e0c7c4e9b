// The gallery's language check: every drawn text is held to the chosen language (no Chinese of
// the app's own with English chosen, no English of the app's own where Chinese has its text,
// no key shown raw, no name of the code shown as a text). The texts the local services sent
// (names, titles, broadcasts) stand as they come: the check records every string of their
// replies.
//
//   GalleryLanguage::Watch(services);   // before the walk
//   GalleryLanguage::Install();          // before each picture's check
//
// Install on the main thread; the recording runs on the servers' threads.
#pragma once

#include <string>

#include "engine/render/LayoutCheck.h"

namespace quorin::app {
class LocalServices;
}

namespace quorin::app::gallery::GalleryLanguage {

// Records the strings of every JSON reply the local services' API server sends from now on.
void Watch(LocalServices& services);
// Records the strings of one reply body (JSON; anything else is left out).
void Record(const std::string& body);
// The chosen language's tables as the check reads them, with the strings recorded so far.
engine::render::LanguageTables Tables();
// The chosen language ("en" before the language tables are read).
std::string Language();
// Gives the layout check its language rule for the pictures to come (from the tables now).
void Install();
// How many texts with Chinese in them the last check saw.
int ChineseTextsSeen();

}  // namespace quorin::app::gallery::GalleryLanguage
