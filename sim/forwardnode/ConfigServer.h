// The simulator's configuration server: answers each 10-byte request with
// the IP data it was given (wrapped form), then closes the connection.
#pragma once

#include <cstdint>
#include <thread>
#include <vector>

#include "forwarding/util/Result.h"

namespace torvane::sim {

class ConfigServer {
public:
    ConfigServer(uint32_t ip, uint16_t port, std::vector<uint8_t> answer);
    ~ConfigServer();
    ConfigServer(const ConfigServer&) = delete;
    ConfigServer& operator=(const ConfigServer&) = delete;

    morvex::Result start();
    uint16_t port() const { return port_; }

private:
    void serve();

    uint32_t ip_;
    uint16_t port_;
    std::vector<uint8_t> answer_;
    int fd_ = -1;
    std::thread thread_;
};

}  // namespace torvane::sim
