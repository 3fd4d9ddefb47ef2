#include "launcher/account/FrameReader.h"

namespace torvane {

void TFrameReader::Append(std::string_view bytes) {
    // Erasing only once the consumed part outweighs the rest keeps appends between the frames
    // of a large read linear as well.
    if (pos_ >= buffer_.size() - pos_) Compact();
    buffer_.append(bytes);
}

bool TFrameReader::Next(std::string& content) {
    const std::size_t start = buffer_.find('#', pos_);
    if (start == std::string::npos) {
        Clear();
        return false;
    }
    const std::size_t end = buffer_.find('!', start + 1);
    if (end == std::string::npos) {
        pos_ = start;
        Compact();
        return false;
    }
    content.assign(buffer_, start + 1, end - start - 1);
    pos_ = end + 1;
    return true;
}

void TFrameReader::Clear() {
    buffer_.clear();
    pos_ = 0;
}

void TFrameReader::Compact() {
    buffer_.erase(0, pos_);
    pos_ = 0;
}

}  // namespace torvane
