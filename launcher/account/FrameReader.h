#pragma once
// Public. Cuts "#" content "!" frames out of a byte stream that arrives in pieces, in time
// linear in the bytes received: consumed bytes are skipped by an offset and erased in bulk.
// Owned by one thread. Append may be called between two Next calls (a nested event loop
// delivering more bytes while a frame is handled); Next then goes on in order.

#include <cstddef>
#include <string>
#include <string_view>

namespace torvane {

class TFrameReader {
public:
    // Adds received bytes.
    void Append(std::string_view bytes);
    // Takes the content of the next complete frame; "#!" gives an empty content. Text before a
    // frame's "#" is dropped. Returns false when no complete frame is left: what remains is
    // then the start of an unfinished frame from its first "#", or nothing.
    bool Next(std::string& content);

    // Bytes received and not consumed yet.
    std::string_view Pending() const { return std::string_view(buffer_).substr(pos_); }
    // Drops the first count pending bytes. REQUIRES: count <= Pending().size().
    void Discard(std::size_t count) { pos_ += count; }
    void Clear();

private:
    void Compact();

    std::string buffer_;
    std::size_t pos_ = 0;  // Invariant: buffer_ before pos_ is consumed, pos_ <= buffer_.size().
};

}  // namespace torvane
