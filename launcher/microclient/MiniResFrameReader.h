#pragma once
// Public. Cuts the "#" ... "!" messages of the micro-client protocol out of a byte stream
// that arrives in pieces. Owned by one thread.

#include <cstddef>
#include <string>
#include <string_view>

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
    std::size_t Buffered() const { return buffer_.size() - pos_; }

private:
    void KeepOnlyAPossibleFrameStart();

    std::string buffer_;
    std::size_t pos_ = 0;  // buffer_ before pos_ is consumed
    std::size_t dropped_ = 0;
};

}  // namespace torvane
