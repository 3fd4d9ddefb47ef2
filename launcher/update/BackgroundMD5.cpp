#include "launcher/update/BackgroundMD5.h"

#include <stdexcept>

namespace torvane {

TBackgroundMD5::TBackgroundMD5() : thread_([this] { Run(); }) {
    filling_.reserve(kChunkSize);
}

TBackgroundMD5::~TBackgroundMD5() {
    {
        std::lock_guard lock(mutex_);
        finishing_ = true;
        queued_.clear();
    }
    changed_.notify_all();
    thread_.join();
}

void TBackgroundMD5::Update(std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const std::size_t take = std::min(bytes.size(), kChunkSize - filling_.size());
        filling_.insert(filling_.end(), bytes.begin(), bytes.begin() + take);
        bytes = bytes.subspan(take);
        if (filling_.size() == kChunkSize) HandOver();
    }
}

void TBackgroundMD5::HandOver() {
    std::unique_lock lock(mutex_);
    // A full queue is worked off here rather than waited on; after a failure nothing more
    // is hashed and FinalText reports it.
    while (queued_.size() >= kMaxQueuedChunks && error_.empty()) {
        if (hashing_)
            changed_.wait(lock);
        else
            HashNextChunk(lock);
    }
    queued_.push_back(std::move(filling_));
    if (spare_.empty()) {
        filling_ = {};
    } else {
        filling_ = std::move(spare_.back());
        spare_.pop_back();
    }
    filling_.clear();
    filling_.reserve(kChunkSize);
    lock.unlock();
    changed_.notify_all();
}

void TBackgroundMD5::HashNextChunk(std::unique_lock<std::mutex>& lock) {
    std::vector<std::uint8_t> chunk = std::move(queued_.front());
    queued_.pop_front();
    hashing_ = true;
    lock.unlock();
    changed_.notify_all();
    std::string failure;
    try {
        context_.Update(chunk);
    } catch (const std::exception& error) {
        failure = error.what();
    }
    lock.lock();
    hashing_ = false;
    if (!failure.empty()) error_ = failure;
    if (spare_.size() < 2) spare_.push_back(std::move(chunk));
    changed_.notify_all();
}

std::string TBackgroundMD5::FinalText() {
    if (!filling_.empty()) HandOver();
    std::unique_lock lock(mutex_);
    finishing_ = true;
    changed_.notify_all();
    for (;;) {
        if (!error_.empty()) throw std::runtime_error(error_);
        if (hashing_) {
            changed_.wait(lock);
        } else if (!queued_.empty()) {
            HashNextChunk(lock);
        } else {
            return context_.FinalText();
        }
    }
}

void TBackgroundMD5::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return finishing_ || (!queued_.empty() && !hashing_); });
        // Once finishing, FinalText hashes what is left itself.
        if (finishing_ || !error_.empty()) return;
        HashNextChunk(lock);
    }
}

}  // namespace torvane
