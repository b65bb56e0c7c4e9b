// The callback types every module hands results back through, as std::function values in the
// Util namespace. An empty function is "none": helpers skip it unless they say otherwise.
//
//   void Load(Util::NoneParamFunction ok = {}, Util::IntParamFunction fail = {});
//   Load([] { Show(); }, [](int code) { Warn(code); });
//
// Values only; any thread may hold them, the helpers call them on the main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace quorin::Util {

using NoneParamFunction = std::function<void()>;
using IntParamFunction = std::function<void(int param)>;
using LongParamFunction = std::function<void(int64_t param)>;
using StringParamFunction = std::function<void(const std::string& text)>;
using JsonDataParamFunction = std::function<void(const nlohmann::json& param)>;
using ByteParamFunction = std::function<void(const std::vector<uint8_t>& bytes)>;
using NoneParamReturnBoolFunction = std::function<bool()>;
using NoneParamReturnFloatFunction = std::function<float()>;
using DownloadCallback = std::function<void(float downloadSize, float totalSize)>;
template <typename T>
using NoReturnGenericityFunction = std::function<void(T t)>;
template <typename T>
using PredicateFunction = std::function<bool(T t)>;
template <typename P, typename T>
using RenderItemListCallback = std::function<void(P item, T data, int index)>;

}  // namespace quorin::Util
