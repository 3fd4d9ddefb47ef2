// Public. XML form of persistent objects: the root element is named after the object's class,
// each published property is a child element named after the property, written only when it
// carries information; a collection property holds its class name in parentheses and one
// element per item named after the item class. A collection serialised by itself writes its
// items directly under the root. Texts are UTF-8.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "launcher/ui/Persistent.h"

namespace torvane {

// Malformed XML, a root of another class or a property value that does not convert.
class XmlStorageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::string ObjectToXml(TuPersistent& object);
// Reads the properties present in `xml` into `object`; collections are refilled.
void ObjectFromXml(TuPersistent& object, std::string_view xml);

}  // namespace torvane
