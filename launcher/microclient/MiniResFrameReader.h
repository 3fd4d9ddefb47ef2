#pragma once
// Public. Cuts the "#" ... "!" messages of the micro-client protocol out of a byte stream
// that arrives in pieces. Owned by one thread.

#include <cstddef>
#include <string>
#include <string_view>

#include "launcher/account/FrameReader.h"

namespace torvane {

class TMiniResFrameReader {
public:
    // Adds received bytes.
    void Append(std::string_view bytes);
    // Takes the next complete message of exactly 284 characters (without "#" and "!").
    // Messages of another length are dropped and counted; bytes before a "#" are discarded.
    bool Next(std::string& message);

    std::size_t Dropped() const { return dropped_; }
    // Bytes held for a message not complete yet; never more than one frame.
    std::size_t Buffered() const { return frames_.Pending().size(); }

private:
    void KeepOnlyAPossibleFrameStart();

    TFrameReader frames_;
    std::size_t dropped_ = 0;
};

}  // namespace torvane
