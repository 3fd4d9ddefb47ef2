// Internal: a bounds-checked little-endian reader over a byte buffer, used by the version
// package loader. Every read past the end throws TMiniVerError naming what was read.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace torvane {

class TMiniVerError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TByteReader {
public:
    explicit TByteReader(std::span<const std::uint8_t> bytes) : m_Bytes(bytes) {}

    std::span<const std::uint8_t> Take(std::size_t count, std::string_view what) {
        if (count > m_Bytes.size() - m_Pos) {
            throw TMiniVerError("Version package ends early: " + std::string(what));
        }
        const auto out = m_Bytes.subspan(m_Pos, count);
        m_Pos += count;
        return out;
    }
    template <typename T>
    T Read(std::string_view what) {
        T value;
        std::memcpy(&value, Take(sizeof(T), what).data(), sizeof(T));
        return value;
    }
    // A signed 32-bit length that must not be negative.
    std::size_t ReadLength(std::string_view what) {
        const auto value = Read<std::int32_t>(what);
        if (value < 0) throw TMiniVerError("Version package: negative " + std::string(what));
        return static_cast<std::size_t>(value);
    }
    std::string ReadText(std::size_t count, std::string_view what) {
        const auto bytes = Take(count, what);
        return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    std::size_t Remaining() const { return m_Bytes.size() - m_Pos; }

private:
    std::span<const std::uint8_t> m_Bytes;
    std::size_t m_Pos = 0;
};

}  // namespace torvane
