// Internal. An MD5 digest computed on a thread of its own while the data still arrives, so
// hashing a download overlaps its transfer instead of following it.
//
// One producer thread calls Update and FinalText; the hashing thread is private.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace torvane {

class TBackgroundMD5 {
public:
    // Bytes are handed over in chunks of this size; at most kMaxQueuedChunks wait, so a
    // producer faster than the hashing waits instead of queueing without bound.
    static constexpr std::size_t kChunkSize = 256 * 1024;
    static constexpr std::size_t kMaxQueuedChunks = 8;

    TBackgroundMD5();
    // Stops the hashing thread, also when FinalText was never called.
    ~TBackgroundMD5();
    TBackgroundMD5(const TBackgroundMD5&) = delete;
    TBackgroundMD5& operator=(const TBackgroundMD5&) = delete;

    void Update(std::span<const std::uint8_t> bytes);
    // The digest of every byte given, as 32 upper-case hexadecimal digits; waits for the
    // hashing to catch up. Throws std::runtime_error when the library offers no MD5. Once.
    std::string FinalText();

private:
    void HandOver();
    void Run();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::vector<std::uint8_t>> queued_;  // guarded by mutex_
    std::vector<std::vector<std::uint8_t>> spare_;  // emptied chunks for reuse; mutex_
    bool finishing_ = false;                        // mutex_
    bool finished_ = false;                         // mutex_
    std::string digest_;                            // mutex_, set when finished_
    std::string error_;                             // mutex_
    std::vector<std::uint8_t> filling_;             // producer only
    std::thread thread_;
};

}  // namespace torvane
