// Small helpers the activity pages share: language texts with their arguments, blank tests,
// picture downloads into an image, the toast and the single-button dialog, page changes and
// the two-colour pairs of active and inactive texts.
//
//   text->SetText(ActivityKit::Text("UserActivityApply", {info.name}));
//
// Main thread only.
#pragma once

#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "foundation/TextUtil.h"
#include "shell/UIManager.h"

namespace quorin::ActivityKit {

// The language text of `key` (the key itself when the language has none) with {0}, {1}, …
std::string Text(const std::string& key, const std::vector<FormatArg>& args = {});
// Empty or white space only.
bool Blank(const std::string& s);
// Downloads `url` into `image` (nothing for a blank address; a failure keeps the picture).
void Download(const std::string& url, engine::ui::Image* image);
// Queues the toast.
void Toast(const std::string& text);
// The single-button dialog with language texts; the button only closes it.
void InfoDialog(const std::string& titleKey, const std::string& contentKey);
void ShowPage(UIPageType page, bool closeOther = false);
void DestroyPage(UIPageType page);
// The home page hiding all others, with the home refresh message.
void BackHome();
// Local time "yyyy.MM.dd HH:mm" of Unix seconds.
std::string LocalTime(int64_t seconds);
// A text cut to `units` of its font ("..." appended when cut).
std::string Limit(const engine::ui::Text* text, const std::string& value, int units);
// Active (0) and inactive (1) text colours.
inline const engine::Color kActive{1, 1, 1, 1}, kInactive{0.55f, 0.55f, 0.58f, 1};

}  // namespace quorin::ActivityKit
