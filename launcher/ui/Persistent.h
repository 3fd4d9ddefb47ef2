// Public. Base of every object that describes its published properties once, so that one
// description serves both the XML writer and the XML reader (ObjectXml.h).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace torvane {

class TuCollection;
class TuPersistent;

// Visits the published properties of one object. `defaultValue` is the declared default:
// ordinals equal to it carry no information and are not written.
class TuPropertyVisitor {
public:
    virtual ~TuPropertyVisitor() = default;
    virtual void Text(std::string_view name, std::string& value) = 0;
    virtual void Integer(std::string_view name, std::int32_t& value, std::int32_t defaultValue) = 0;
    virtual void Boolean(std::string_view name, bool& value, bool defaultValue) = 0;
    // `value` indexes `valueNames`, which lists the enumeration's value names in order.
    virtual void Enumeration(std::string_view name, int& value, int defaultValue,
                             std::span<const std::string_view> valueNames) = 0;
    virtual void Collection(std::string_view name, TuCollection& value) = 0;
};

// Typed front for enumerations stored as their ordinal.
template <typename E>
void PublishEnumeration(TuPropertyVisitor& visitor, std::string_view name, E& value, E defaultValue,
                        std::span<const std::string_view> valueNames) {
    int ordinal = static_cast<int>(value);
    visitor.Enumeration(name, ordinal, static_cast<int>(defaultValue), valueNames);
    value = static_cast<E>(ordinal);
}

class TuPersistent {
public:
    virtual ~TuPersistent() = default;
    // The class name names the object's XML element.
    virtual std::string_view ClassName() const = 0;
    virtual void PublishProperties(TuPropertyVisitor& visitor) = 0;
};

}  // namespace torvane
