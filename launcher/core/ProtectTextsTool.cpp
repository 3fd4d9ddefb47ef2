// Build-time host tool: enciphers the protected-text catalogue into a C++ header.
//   torvane-protect-texts CATALOGUE HEADER
// Every text becomes `inline constexpr std::string_view kName = "<Base64>";` in
// namespace torvane::protected_text, so the program holds only ciphertext.
#include <fstream>
#include <iostream>
#include <sstream>

#include "launcher/core/ProtectedTextCatalogue.h"
#include "launcher/core/uEDCode.h"

namespace {

std::string ReadFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error(std::string("cannot open ") + path);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

std::string RenderHeader(const std::vector<torvane::TProtectedTextEntry>& entries) {
    std::ostringstream header;
    header << "// Generated from ProtectedTexts.txt by torvane-protect-texts. Do not edit.\n"
              "// Each text is Base64 ciphertext: read it with DecodeProtectedText().\n"
              "#pragma once\n\n#include <string_view>\n\nnamespace torvane::protected_text {\n\n";
    for (const auto& entry : entries)
        header << "inline constexpr std::string_view " << entry.Name << " =\n    \""
               << torvane::ProtectText(entry.Text) << "\";\n";
    header << "\n}  // namespace torvane::protected_text\n";
    return header.str();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: torvane-protect-texts CATALOGUE HEADER\n";
        return 2;
    }
    try {
        const std::string header =
            RenderHeader(torvane::ParseProtectedTextCatalogue(ReadFile(argv[1])));
        std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
        if (!(out << header) || !out.flush())
            throw std::runtime_error(std::string("cannot write ") + argv[2]);
    } catch (const std::exception& error) {
        std::cerr << "torvane-protect-texts: " << argv[1] << ": " << error.what() << "\n";
        return 1;
    }
    return 0;
}
