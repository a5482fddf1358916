#pragma once
// An input no decoder can take (NotDecodable): either none reads it at all, or one opens it
// and not one sample comes out, or its header gives no rate. The detail holds each decoder's
// own reason.

#include <string>
#include <utility>

#include "failure/failure.h"

namespace sndconv {

// A Failure of the kind NotDecodable, its fault in its DecodeFacts.
class DecodeFailure : public Failure {
 public:
  DecodeFailure(DecodeFault fault, std::string reasons)
      : Failure(FailureKind::NotDecodable, std::move(reasons), DecodeFacts{fault}) {}
};

}  // namespace sndconv
