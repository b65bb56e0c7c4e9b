// Writes a file only its owner may read (0600, also when it existed before), whole or not at
// all reported as written: the exported logs leave the device through the share sheet.
//
//   if (WriteOwnerOnlyFile(path, text) != OwnerFileWrite::Written) ...
#pragma once

#include <filesystem>
#include <string>

namespace quorin {

enum class OwnerFileWrite { Written, CannotOpen, Incomplete };

OwnerFileWrite WriteOwnerOnlyFile(const std::filesystem::path& path, const std::string& text);

}  // namespace quorin
