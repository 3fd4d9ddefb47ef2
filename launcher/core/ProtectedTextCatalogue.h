// Internal to the build: reads the protected-text catalogue (ProtectedTexts.txt,
// whose format is documented at its top). Pure functions.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace torvane {

class TCatalogueError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct TProtectedTextEntry {
    std::string Name;  // a C++ identifier
    std::string Text;  // UTF-8, escapes resolved
    int Line = 0;
};

// Throws TCatalogueError naming the line for a malformed line, a bad name, a bad
// escape or a name given twice.
std::vector<TProtectedTextEntry> ParseProtectedTextCatalogue(std::string_view content);

}  // namespace torvane
