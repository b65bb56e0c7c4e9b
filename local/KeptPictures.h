// Pictures the local services draw at every start (the app's art, the equipment icons), kept as
// their PNG files in the cache folder between starts of one build of the program, as the start
// video is: a later start of the same program file reads them back instead of drawing and
// encoding them again. A program built anew, other pictures asked for, or a kept file that is
// short or damaged, and they are drawn again (and kept again where the cache folder is writable,
// in the place of what an earlier build of the program kept under the same tag).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/image/Image.h"

namespace quorin::app {

// What engine::Image::EncodeAllToPNG(names.size(), draw) gives, kept under `tag` (one file a tag)
// with the pictures' names.
std::vector<std::string> KeptPictures(const std::string& tag, const std::vector<std::string>& names,
                                      const std::function<engine::Image(size_t)>& draw);

// The file `tag`'s pictures are kept in for this program, one a tag and program file ("" where
// there is no cache folder or the program file cannot be read).
std::string KeptPicturesPath(const std::string& tag);

}  // namespace quorin::app
