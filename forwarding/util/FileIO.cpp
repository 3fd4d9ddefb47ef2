/*
 * Reads a whole file by opening it at its end to learn its size, then reading everything in one
 * call. It writes a file by first creating any missing folders and then opening it to replace or
 * to append.
 */
#include "forwarding/util/FileIO.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace morvex {

std::vector<uint8_t> readWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return {};
    const std::streamoff size = in.tellg();
    // An open failure, a failed size query (-1) and an empty file all give an empty result, so
    // callers cannot tell them apart.
    if (size <= 0) return {};
    std::vector<uint8_t> data(static_cast<size_t>(size));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(data.data()), size)) return {};
    return data;
}

Result writeFile(const std::string& path, const uint8_t* data, size_t size, bool append) {
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    std::error_code error;
    // The error_code overloads report problems through `error` instead of throwing.
    if (!folder.empty() && !std::filesystem::is_directory(folder, error)) {
        std::filesystem::create_directories(folder, error);
        if (error)
            return Result::failure("创建目录\"" + folder.string() + "\"失败。", error.value());
    }
    std::ofstream out(path, std::ios::binary | (append ? std::ios::app : std::ios::trunc));
    // The reason carries errno as its code.
    if (!out) return Result::failure("创建文件\"" + path + "\"失败", errno);
    // Flushing here makes a write error show now instead of at the close.
    if (!out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size)).flush())
        return Result::failure("写文件\"" + path + "\"失败", errno);
    return Result::success();
}

}  // namespace morvex
