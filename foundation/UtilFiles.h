// Files, hashes and ids of the Util family: the authenticated download to a file, reading and
// deleting files, MD5 digests of files, poster file names, and the device, session and show
// ids every request carries.
//
//   Util::StartOnRoot(Util::DownLoadFile(url, path, [] { Share(path); }, [] { Warn(); }));
//   if (Util::Md5SumOfFile(path) == serverMd5) Install(path);
//   headers.push_back({"SessionId", Util::GetSessionUUID()});
//
// Main thread only.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/Task.h"
#include "foundation/UtilCallbacks.h"

namespace quorin::Util {

// Downloads `url` into `desFilePath` (an existing file is deleted first) with the headers
// "Authorization" (the rider's token, sent only to the API's own host) and "Version". Only a 2xx
// reply is written and reported complete; a transport error, an error status or a failed write
// calls `failCallBack` and leaves no file. A routine: start it (usually on the root).
engine::Task<void> DownLoadFile(std::string url, std::string desFilePath, NoneParamFunction completeCallback = {},
                                NoneParamFunction failCallBack = {});
// True when `url` has the scheme, host and port of the API base address (see RequestIdentity).
bool IsApiHost(std::string_view url);

// The text of the file's first 2 MiB, read as UTF-8; a missing file is created empty and gives
// "". nullopt when the file cannot be read or created.
std::optional<std::string> ReadFile(const std::string& path);
// Deletes the file when it exists; a failure logs "delete error<path>" as a warning.
void DeleteFile(const std::string& path);
// MD5 of the whole file as 32 lower-case hex digits; "" with a warning on any error.
std::string Md5SumOfFile(const std::string& path);
// MD5 over 1 MiB blocks as 32 upper-case hex digits; nullopt when the file cannot be read.
std::optional<std::string> GetFileMD5(const std::string& path);
// Whether two hex digests are the same, whatever the case of their letters; "" matches only "".
bool SameDigest(std::string_view a, std::string_view b);

// A new random GUID: 36 characters, lower-case hex in groups 8-4-4-4-12.
std::string GenerateGlobalUUID();
// The install's id, kept in the key-value store under kDeviceIdKey (created on first use).
std::string GetDeviceUUID();
inline constexpr const char* kDeviceIdKey = "__GUUID_QUORIN";
// The run's session id, created on first use.
std::string GetSessionUUID();
// The show id, created on first use and renewed by FreshShowID.
std::string GetShowID();
void FreshShowID();
// The two ids as kept, without a copy (created on first use as above); main thread, for reads
// that run every frame.
const std::string& SessionUUIDRef();
const std::string& ShowIDRef();

// [name, extension] of a poster address: the last "/" segment split at "."; name = the part
// before the last, extension = the last lower-cased when jpg, jpeg, png or gif, else "jpg";
// otherwise the whole input and "jpg"; nullopt for an empty input.
std::optional<std::pair<std::string, std::string>> HandlePosterName(std::string_view inPosterName);

}  // namespace quorin::Util
