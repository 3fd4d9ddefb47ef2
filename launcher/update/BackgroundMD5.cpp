#include "launcher/update/BackgroundMD5.h"

#include <stdexcept>

#include "common/MD5.h"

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
    // A hashing thread that failed takes nothing more; FinalText reports its error.
    changed_.wait(lock, [this] { return queued_.size() < kMaxQueuedChunks || finished_; });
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

std::string TBackgroundMD5::FinalText() {
    if (!filling_.empty()) HandOver();
    std::unique_lock lock(mutex_);
    finishing_ = true;
    changed_.notify_all();
    changed_.wait(lock, [this] { return finished_; });
    if (!error_.empty()) throw std::runtime_error(error_);
    return digest_;
}

void TBackgroundMD5::Run() {
    try {
        TMD5Context context;
        std::unique_lock lock(mutex_);
        for (;;) {
            changed_.wait(lock, [this] { return finishing_ || !queued_.empty(); });
            if (queued_.empty()) break;
            std::vector<std::uint8_t> chunk = std::move(queued_.front());
            queued_.pop_front();
            lock.unlock();
            changed_.notify_all();
            context.Update(chunk);
            lock.lock();
            if (spare_.size() < 2) spare_.push_back(std::move(chunk));
        }
        digest_ = context.FinalText();
    } catch (const std::exception& error) {
        std::lock_guard lock(mutex_);
        error_ = error.what();
    }
    std::lock_guard lock(mutex_);
    finished_ = true;
    changed_.notify_all();
}

}  // namespace torvane
