// Public: the settings of the configuration record by name, for the record reader's
// checks and for operator tools that fill a record from named settings. Pure
// functions over a record's bytes, safe from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "launcher/core/LauncherConfig.h"

namespace torvane {

enum class TConfigFieldKind {
    kText,     // length-prefixed ANSI string of at most Capacity bytes
    kBoolean,  // one byte, nonzero is true
    kByte,     // one byte, 0..255
    kFileSpan  // 32-bit offset or size of appended data, filled by the packaging tool
};

struct TConfigField {
    std::string_view Name;  // the field's name in the record
    TConfigFieldKind Kind;
    std::size_t Offset;
    std::size_t Capacity;   // characters of a text field; 0 otherwise
    bool Optional = false;  // may be left out of an operator's settings (then empty)
};

// Every field in record order; padding, the check value and the reserved fill are not fields.
std::span<const TConfigField> LauncherConfigFields();

// Finds a field by name, ignoring ASCII case; nullptr when there is none.
const TConfigField* FindLauncherConfigField(std::string_view name);

// REQUIRES: field.Kind == kText.
std::string_view TextField(const TLauncherConfig& config, const TConfigField& field);
// REQUIRES: field.Kind == kText. Throws std::length_error when ansi exceeds the capacity.
void SetTextField(TLauncherConfig& config, const TConfigField& field, std::string_view ansi);

// REQUIRES: field.Kind is kBoolean or kByte.
std::uint8_t ByteField(const TLauncherConfig& config, const TConfigField& field);
void SetByteField(TLauncherConfig& config, const TConfigField& field, std::uint8_t value);

// Returns the first text field whose length byte exceeds its capacity, or nullptr.
const TConfigField* FindOverlongTextField(const TLauncherConfig& config);

}  // namespace torvane
