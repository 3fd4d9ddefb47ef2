#pragma once
// Command line of torvane-resd.

#include <cstdint>
#include <string>
#include <vector>

namespace torvane::resd {

struct TResdOptions {
    std::string GameDir;
    std::string Site;      // resource site address, ending with "/"
    std::string Password;  // micro-client password
    std::string Package;   // version package file; empty: the site's "MiniVer.dat"
    std::string ListenAddress = "127.0.0.128";
    std::uint16_t ListenPort = 10555;
    std::string PakList;     // "pak.txt" list
    std::string KeyLibrary;  // image key library; empty: none (PAK libraries fail)
    int Workers = 12;
    int UrgentWorkers = 4;
    bool Log = false;  // write the daily log beside the program
};

extern const char* const kResdUsage;

// Throws std::invalid_argument with the reason.
TResdOptions ParseResdOptions(const std::vector<std::string>& arguments);

}  // namespace torvane::resd
