// Internal. An MD5 digest computed on a thread of its own while the data still arrives, so
// hashing a download overlaps its transfer instead of following it. Whichever thread is free
// hashes the next chunk, in order: the producer never waits for the hashing thread to be
// scheduled (the machine may be busy), only for a chunk being hashed.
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

#include "common/MD5.h"

namespace torvane {

class TBackgroundMD5 {
public:
    // Bytes are handed over in chunks of this size; at most kMaxQueuedChunks wait, so a
    // producer faster than the hashing thread hashes a chunk itself instead of queueing
    // without bound.
    static constexpr std::size_t kChunkSize = 256 * 1024;
    static constexpr std::size_t kMaxQueuedChunks = 8;

    // Throws std::runtime_error when the library offers no MD5.
    TBackgroundMD5();
    // Stops the hashing thread, also when FinalText was never called.
    ~TBackgroundMD5();
    TBackgroundMD5(const TBackgroundMD5&) = delete;
    TBackgroundMD5& operator=(const TBackgroundMD5&) = delete;

    void Update(std::span<const std::uint8_t> bytes);
    // The digest of every byte given, as 32 upper-case hexadecimal digits. What the hashing
    // thread has not taken yet is hashed here, so the caller never waits for that thread to
    // be scheduled. Throws std::runtime_error when hashing failed. Once.
    std::string FinalText();

private:
    void HandOver();
    void Run();
    // REQUIRES: lock holds mutex_, a chunk is queued and none is being hashed. Hashes the
    // first chunk with the lock released meanwhile.
    void HashNextChunk(std::unique_lock<std::mutex>& lock);

    std::mutex mutex_;
    std::condition_variable changed_;
    TMD5Context context_;                           // used by whoever set hashing_
    std::deque<std::vector<std::uint8_t>> queued_;  // guarded by mutex_
    std::vector<std::vector<std::uint8_t>> spare_;  // emptied chunks for reuse; mutex_
    bool hashing_ = false;                          // a chunk is being hashed; mutex_
    bool finishing_ = false;                        // mutex_
    std::string error_;                             // mutex_
    std::vector<std::uint8_t> filling_;             // producer only
    std::thread thread_;
};

}  // namespace torvane
