// Public. The error of the launcher's HTTP clients: a request that did not deliver its body,
// with the address and the reason in the message.
#pragma once

#include <stdexcept>

namespace torvane {

class EHttpError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace torvane
