/*
 * A constexpr table names each field of TLauncherConfig with its kind, its byte offset in the
 * record and, for text, its capacity, and every accessor below reaches a field by adding that
 * offset to the record's address. A text field is stored as one length byte followed by Capacity
 * bytes, which is why a text capacity is the member's size less one. Setting text rejects overlong
 * input and zero-fills the tail, while reading clamps the length byte. FindOverlongTextField lets
 * the record reader refuse a deciphered record whose length byte would run past its field.
 */
#include "launcher/core/LauncherConfigFields.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace torvane {
namespace {

using enum TConfigFieldKind;

// The first byte of a text member holds the length, so a member of 256 bytes would give capacity
// 255.
#define TORVANE_TEXT(name) \
    { #name, kText, offsetof(TLauncherConfig, name), sizeof(TLauncherConfig::name) - 1 }
// Non-text fields get capacity 0, as TConfigField documents.
#define TORVANE_FIELD(name, kind) \
    { #name, kind, offsetof(TLauncherConfig, name), 0 }

// Entries stay in record order; ClientRunner is spelled out so it can set Optional, which is true
// for no other entry.
constexpr TConfigField kFields[] = {
    TORVANE_TEXT(Title),
    TORVANE_TEXT(ListUrl),
    TORVANE_TEXT(ListUrlBackup),
    TORVANE_FIELD(ShieldEnabled, kBoolean),
    TORVANE_TEXT(ShieldUrl),
    TORVANE_TEXT(ShieldUrlBackup),
    TORVANE_FIELD(SkinSize, kFileSpan),
    TORVANE_FIELD(SkinOffset, kFileSpan),
    TORVANE_TEXT(ClientFile),
    TORVANE_TEXT(ResDir),
    TORVANE_FIELD(ClientOpt, kByte),
    TORVANE_TEXT(ClientCfgName),
    TORVANE_FIELD(Def3D, kBoolean),
    TORVANE_FIELD(DefWindow, kBoolean),
    TORVANE_FIELD(DefVSync, kBoolean),
    TORVANE_FIELD(DefResolution, kByte),
    TORVANE_FIELD(ClientLimit, kByte),
    TORVANE_TEXT(HomePage),
    TORVANE_TEXT(PayPage),
    TORVANE_TEXT(ContactPage),
    TORVANE_TEXT(NewsPage),
    {"ClientRunner", kText, offsetof(TLauncherConfig, ClientRunner),
     sizeof(TLauncherConfig::ClientRunner) - 1, true},
};

#undef TORVANE_TEXT
#undef TORVANE_FIELD

// ASCII-only folding: bytes outside A..Z must match exactly, and texts of different lengths never
// compare equal.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return std::ranges::equal(a, b, [&](char x, char y) { return lower(x) == lower(y); });
}

// Offset comes from offsetof, so the pointer lands on the field's first byte inside the record.
const std::uint8_t* At(const TLauncherConfig& config, const TConfigField& field) {
    return reinterpret_cast<const std::uint8_t*>(&config) + field.Offset;
}

std::uint8_t* At(TLauncherConfig& config, const TConfigField& field) {
    return reinterpret_cast<std::uint8_t*>(&config) + field.Offset;
}

}  // namespace

// kFields is static, so the returned span stays valid for the whole program.
std::span<const TConfigField> LauncherConfigFields() {
    return kFields;
}

// Linear search in table order; the pointer returned refers into the static table.
const TConfigField* FindLauncherConfigField(std::string_view name) {
    const auto found = std::ranges::find_if(
        kFields, [&](const TConfigField& field) { return EqualsIgnoringCase(field.Name, name); });
    return found == std::end(kFields) ? nullptr : &*found;
}

std::string_view TextField(const TLauncherConfig& config, const TConfigField& field) {
    const std::uint8_t* text = At(config, field);
    // Clamping keeps a corrupt length byte from reading past the field: a length byte of 200 in a
    // field of capacity 63 yields only 63 bytes.
    const std::size_t length = std::min<std::size_t>(text[0], field.Capacity);
    return {reinterpret_cast<const char*>(text + 1), length};
}

void SetTextField(TLauncherConfig& config, const TConfigField& field, std::string_view ansi) {
    // Checked before any write, so the record is unchanged when this throws.
    if (ansi.size() > field.Capacity)
        throw std::length_error(std::string(field.Name) + " takes at most " +
                                std::to_string(field.Capacity) + " bytes, got " +
                                std::to_string(ansi.size()));
    std::uint8_t* text = At(config, field);
    text[0] = static_cast<std::uint8_t>(ansi.size());
    std::memcpy(text + 1, ansi.data(), ansi.size());
    // Zero-fills the unused tail so no bytes of an earlier, longer value remain: writing "ab" at
    // capacity 5 leaves 3 zero bytes.
    std::memset(text + 1 + ansi.size(), 0, field.Capacity - ansi.size());
}

// Raw byte; for a kBoolean field any nonzero value means true.
std::uint8_t ByteField(const TLauncherConfig& config, const TConfigField& field) {
    return *At(config, field);
}

void SetByteField(TLauncherConfig& config, const TConfigField& field, std::uint8_t value) {
    *At(config, field) = value;
}

// Only text fields are checked, in table order; nullptr means every length byte fits its field.
const TConfigField* FindOverlongTextField(const TLauncherConfig& config) {
    for (const TConfigField& field : kFields)
        if (field.Kind == kText && *At(config, field) > field.Capacity) return &field;
    return nullptr;
}

}  // namespace torvane
