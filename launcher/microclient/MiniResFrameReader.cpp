#include "launcher/microclient/MiniResFrameReader.h"

#include "launcher/microclient/MiniResProtocol.h"

namespace torvane {

namespace {
// "#", the encoded record, "!".
constexpr std::size_t kFrameSize = kMiniResEncodedSize + 2;
}  // namespace

void TMiniResFrameReader::Append(std::string_view bytes) {
    frames_.Append(bytes);
    KeepOnlyAPossibleFrameStart();
}

// Without a "!" the buffer can only hold the start of one frame: keep it from its last "#"
// when that could still be a whole frame, so a peer that never sends "!" costs no memory.
void TMiniResFrameReader::KeepOnlyAPossibleFrameStart() {
    const std::string_view pending = frames_.Pending();
    if (pending.size() < kFrameSize || pending.find('!') != std::string_view::npos) return;
    const std::size_t start = pending.rfind('#');
    if (start == std::string_view::npos || pending.size() - start >= kFrameSize) {
        frames_.Clear();
        ++dropped_;
    } else {
        frames_.Discard(start);
    }
}

bool TMiniResFrameReader::Next(std::string& message) {
    std::string frame;
    while (frames_.Next(frame)) {
        if (frame.size() == kMiniResEncodedSize) {
            message.swap(frame);
            return true;
        }
        ++dropped_;  // wrong length: the messages after it are still read
    }
    KeepOnlyAPossibleFrameStart();
    return false;
}

}  // namespace torvane
