#include "launcher/microclient/MiniResFrameReader.h"

#include "launcher/microclient/MiniResProtocol.h"

namespace torvane {

namespace {
// "#", the encoded record, "!".
constexpr std::size_t kFrameSize = kMiniResEncodedSize + 2;
}  // namespace

void TMiniResFrameReader::Append(std::string_view bytes) {
    buffer_.erase(0, pos_);
    pos_ = 0;
    buffer_.append(bytes);
    KeepOnlyAPossibleFrameStart();
}

// Without a "!" the buffer can only hold the start of one frame: keep it from its last "#"
// when that could still be a whole frame, so a peer that never sends "!" costs no memory.
void TMiniResFrameReader::KeepOnlyAPossibleFrameStart() {
    if (buffer_.size() < kFrameSize || buffer_.find('!') != std::string::npos) return;
    const std::size_t start = buffer_.rfind('#');
    if (start == std::string::npos || buffer_.size() - start >= kFrameSize) {
        buffer_.clear();
        ++dropped_;
    } else {
        buffer_.erase(0, start);
    }
}

bool TMiniResFrameReader::Next(std::string& message) {
    // Consumed bytes are only skipped here and erased when the messages run out, so a read
    // holding thousands of messages costs linear time.
    std::size_t consumed = pos_;
    bool found = false;
    for (;;) {
        const std::size_t start = buffer_.find('#', consumed);
        if (start == std::string::npos) {
            consumed = buffer_.size();
            break;
        }
        const std::size_t end = buffer_.find('!', start + 1);
        if (end == std::string::npos) {
            consumed = start;
            break;
        }
        const std::size_t length = end - start - 1;
        consumed = end + 1;
        if (length == kMiniResEncodedSize) {
            message.assign(buffer_, start + 1, length);
            found = true;
            break;
        }
        ++dropped_;  // wrong length: the messages after it are still read
    }
    pos_ = consumed;
    if (found) return true;
    buffer_.erase(0, pos_);
    pos_ = 0;
    KeepOnlyAPossibleFrameStart();
    return false;
}

}  // namespace torvane
