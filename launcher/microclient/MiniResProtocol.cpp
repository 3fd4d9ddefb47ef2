/*
 * Builds, encodes and decodes the fixed-size request and notice records of the micro-client
 * protocol. Both records are 213 bytes. One framing path wraps either of them in "#" and "!"
 * around EncodeMsgBlock's text, and one template decodes either after checking its length and
 * alphabet. Names are stored length-prefixed and cut to capacity.
 */
#include "launcher/microclient/MiniResProtocol.h"

#include <algorithm>
#include <cstring>

#include "launcher/account/EDcode.h"

namespace torvane {

namespace {

std::string EncodeRecord(const void* record) {
    return "#" + EncodeMsgBlock(record, kMiniResRecordSize) + "!";
}

// Checked before decoding, so DecodeMsgBlock only sees full-length text made of code characters;
// anything else gives an empty optional.
bool IsEncodedRecord(std::string_view message) {
    return message.size() == kMiniResEncodedSize &&
           std::all_of(message.begin(), message.end(),
                       [](char c) { return c >= kFirstCodeChar && c <= kLastCodeChar; });
}

template <class Record>
std::optional<Record> DecodeRecord(std::string_view message) {
    if (!IsEncodedRecord(message)) return std::nullopt;
    // Value-initialised, so any byte DecodeMsgBlock leaves unwritten stays zero.
    Record record{};
    DecodeMsgBlock(message, &record, sizeof record);
    return record;
}

}  // namespace

// Ties the record size to the length the frame reader expects: 213 bytes are 1704 bits, which make
// 284 six-bit characters.
static_assert(Encoded6BitLength(kMiniResRecordSize) == kMiniResEncodedSize);

void SetMiniResName(TMiniResName& name, std::string_view ansiText) {
    // A 250-byte text gives Length 200 and its first 200 bytes. Zeroing first makes the unused
    // Text bytes go out as 0.
    const std::size_t length = std::min(ansiText.size(), kMiniResNameCapacity);
    std::memset(&name, 0, sizeof name);
    name.Length = static_cast<std::uint8_t>(length);
    std::memcpy(name.Text, ansiText.data(), length);
}

std::string GetMiniResName(const TMiniResName& name) {
    // Length comes from the peer; a byte of 255 yields the 200 stored characters instead of
    // reading past Text.
    return std::string(name.Text, std::min<std::size_t>(name.Length, kMiniResNameCapacity));
}

TMiniResRequest MakeMiniResRequest(TMiniResRequestType type, std::string_view ansiFileName,
                                   std::int32_t index, bool important) {
    // Zero-initialised, so FailCount and Data go out as 0.
    TMiniResRequest request{};
    request._Type = type;
    request.Important = important ? 1 : 0;
    SetMiniResName(request.FileName, ansiFileName);
    request.Index = index;
    return request;
}

TMiniResNotice MakeMiniResNotice(std::int32_t ident, std::string_view ansiFileName) {
    TMiniResNotice notice{};
    notice.Ident = ident;
    SetMiniResName(notice.FileName, ansiFileName);
    return notice;
}

std::string EncodeMiniResFrame(const TMiniResRequest& request) {
    return EncodeRecord(&request);
}
std::string EncodeMiniResFrame(const TMiniResNotice& notice) {
    return EncodeRecord(&notice);
}

std::optional<TMiniResRequest> DecodeMiniResRequest(std::string_view message) {
    return DecodeRecord<TMiniResRequest>(message);
}

std::optional<TMiniResNotice> DecodeMiniResNotice(std::string_view message) {
    return DecodeRecord<TMiniResNotice>(message);
}

}  // namespace torvane
