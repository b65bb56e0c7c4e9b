#pragma once

namespace quorin {

class ContentApi {
 public:
};

}  // namespace quorin
