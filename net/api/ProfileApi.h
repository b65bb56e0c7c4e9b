#pragma once

namespace quorin {

class ProfileApi {
 public:
};

}  // namespace quorin
