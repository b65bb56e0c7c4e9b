#pragma once

namespace quorin {

class SocialApi {
 public:
};

}  // namespace quorin
