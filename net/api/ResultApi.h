#pragma once

namespace quorin {

class ResultApi {
 public:
};

}  // namespace quorin
