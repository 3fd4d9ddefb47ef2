#include "tests/forwarding/SystemProbe.h"

#include <dirent.h>

#include <fstream>
#include <string>

namespace morvex {

int connectionResetError() {
    return ECONNRESET;
}

int connectionRefusedError() {
    return ECONNREFUSED;
}

std::optional<std::pair<int, int>> keepAliveSeconds(SocketHandle socket) {
    int idle = 0, probe = 0;
    socklen_t size = sizeof(int);
    if (getsockopt(socket, IPPROTO_TCP, TCP_KEEPIDLE, &idle, &size) != 0 ||
        getsockopt(socket, IPPROTO_TCP, TCP_KEEPINTVL, &probe, &size) != 0)
        return std::nullopt;
    return std::make_pair(idle, probe);
}

size_t threadCount() {
    size_t count = 0;
    if (DIR* tasks = opendir("/proc/self/task")) {
        while (dirent* entry = readdir(tasks))
            if (entry->d_name[0] != '.') ++count;
        closedir(tasks);
    }
    return count;
}

long residentKiB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

}  // namespace morvex
