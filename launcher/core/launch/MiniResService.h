// Public. What the game launch needs of the micro-client service: start its workers and its
// local listener on first use, read its version package, and name its port. Main thread only.
#pragma once

#include <cstdint>
#include <filesystem>

namespace torvane {

class IMiniResService {
public:
    virtual ~IMiniResService() = default;
    virtual bool IsStartWork() const = 0;
    virtual void StartWork(int threadCount, int importantThreadCount) = 0;
    virtual bool IsSocketWork() const = 0;
    virtual void StartSocekt() = 0;
    virtual bool IsResVerFileRead() const = 0;
    // May throw; the launch then goes on without micro-client mode.
    virtual void LoadResVerPackFromFile(const std::filesystem::path& file) = 0;
    // The port the listener is bound to (the configured one unless that asks for any).
    virtual std::uint16_t ListenPort() const = 0;
};

// Adapts the micro-client manager (any class with these members of TDownLoaderManager).
template <class Manager>
class TMiniResServiceOf final : public IMiniResService {
public:
    explicit TMiniResServiceOf(Manager& manager) : manager_(manager) {}
    bool IsStartWork() const override { return manager_.IsStartWork(); }
    void StartWork(int threads, int important) override { manager_.StartWork(threads, important); }
    bool IsSocketWork() const override { return manager_.IsSocketWork(); }
    void StartSocekt() override { manager_.StartSocekt(); }
    bool IsResVerFileRead() const override { return manager_.IsResVerFileRead(); }
    void LoadResVerPackFromFile(const std::filesystem::path& file) override {
        manager_.LoadResVerPackFromFile(file);
    }
    std::uint16_t ListenPort() const override { return manager_.GetPort(); }

private:
    Manager& manager_;
};

}  // namespace torvane
