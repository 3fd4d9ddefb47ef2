/*
 * Converts a TuPersistent object to and from XML with pugixml, using one visitor per direction
 * over the object's PublishProperties. XmlWriter appends a child per property that carries
 * information, and XmlReader assigns only from the children present, so absent properties keep
 * their current values. Collections recurse through WriteItems and ReadItems, one element per
 * item. Reading throws XmlStorageError at the first value that does not convert, after earlier
 * properties have already been assigned.
 */
#include "launcher/ui/ObjectXml.h"

#include <charconv>
#include <optional>
#include <pugixml.hpp>
#include <sstream>

#include "launcher/ui/Collection.h"

namespace torvane {
namespace {

// XML cannot carry a NUL, and a CR is read back as a line end. A text holding either is
// stored as hexadecimal digits in an element marked with this attribute; every other text
// is stored as it is, so files without the mark read as they always did.
constexpr const char* kEncodingAttribute = "encoding";
constexpr const char* kHexEncoding = "hex";
constexpr std::string_view kHexDigits = "0123456789ABCDEF";

bool NeedsHex(std::string_view text) {
    // The view needs its explicit length of 2; built from the literal alone it would stop at the
    // NUL and be empty.
    return text.find_first_of(std::string_view("\0\r", 2)) != std::string_view::npos;
}

std::string ToHex(std::string_view text) {
    std::string hex;
    hex.reserve(2 * text.size());
    // Each byte becomes two uppercase digits, high nibble first. For example, 'A' followed by a
    // NUL gives "4100", and a CR gives "0D".
    for (unsigned char c : text) {
        hex.push_back(kHexDigits[c >> 4]);
        hex.push_back(kHexDigits[c & 0xF]);
    }
    return hex;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Digits of either case are accepted, so "4a" gives 'J'. An odd length or any non-hex character
// gives nullopt.
std::optional<std::string> FromHex(std::string_view hex) {
    if (hex.size() % 2 != 0) return std::nullopt;
    std::string text;
    text.reserve(hex.size() / 2);
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int high = HexValue(hex[i]);
        const int low = HexValue(hex[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        text.push_back(static_cast<char>(high << 4 | low));
    }
    return text;
}

// Declared ahead because XmlWriter::Collection recurses into it while it in turn uses XmlWriter.
void WriteItems(pugi::xml_node parent, TuCollection& collection);

class XmlWriter : public TuPropertyVisitor {
public:
    explicit XmlWriter(pugi::xml_node node) : node_(node) {}

    void Text(std::string_view name, std::string& value) override {
        // An empty text writes nothing, so reading leaves the property at whatever value it had.
        if (value.empty()) return;
        if (!NeedsHex(value)) {
            Write(name, value);
            return;
        }
        pugi::xml_node child = Write(name, ToHex(value));
        child.append_attribute(kEncodingAttribute).set_value(kHexEncoding);
    }
    void Integer(std::string_view name, std::int32_t& value, std::int32_t defaultValue) override {
        if (value != defaultValue) Write(name, std::to_string(value));
    }
    void Boolean(std::string_view name, bool& value, bool defaultValue) override {
        if (value != defaultValue) Write(name, value ? "True" : "False");
    }
    void Enumeration(std::string_view name, int& value, int defaultValue,
                     std::span<const std::string_view> valueNames) override {
        if (value == defaultValue) return;
        // An ordinal outside the name list is written as its number.
        if (value < 0 || value >= static_cast<int>(valueNames.size())) {
            Write(name, std::to_string(value));
        } else {
            Write(name, valueNames[value]);
        }
    }
    void Collection(std::string_view name, TuCollection& value) override {
        pugi::xml_node child = node_.append_child(std::string(name).c_str());
        // The element's text is the collection class in parentheses, so class X gives "(X)"; one
        // child element per item follows.
        child.text().set(("(" + std::string(value.ClassName()) + ")").c_str());
        WriteItems(child, value);
    }

private:
    pugi::xml_node Write(std::string_view name, std::string_view text) {
        pugi::xml_node child = node_.append_child(std::string(name).c_str());
        child.text().set(std::string(text).c_str());
        return child;
    }
    pugi::xml_node node_;
};

void WriteItems(pugi::xml_node parent, TuCollection& collection) {
    for (int i = 0; i < collection.Count(); ++i) {
        TuCollectionItem& item = collection.GetItem(i);
        XmlWriter writer(parent.append_child(std::string(item.ClassName()).c_str()));
        item.PublishProperties(writer);
    }
}

void ReadItems(pugi::xml_node parent, TuCollection& collection);

class XmlReader : public TuPropertyVisitor {
public:
    explicit XmlReader(pugi::xml_node node) : node_(node) {}

    void Text(std::string_view name, std::string& value) override {
        auto child = Find(name);
        if (!child) return;
        const std::string_view stored = child.child_value();
        const std::string_view encoding = child.attribute(kEncodingAttribute).value();
        // With no encoding attribute the text was stored as it is. "hex" is decoded, and any other
        // encoding throws, as does hex that does not decode.
        if (encoding.empty()) {
            value = stored;
            return;
        }
        std::optional<std::string> text;
        if (encoding == kHexEncoding) text = FromHex(stored);
        if (!text) Fail(name, stored);
        value = std::move(*text);
    }
    void Integer(std::string_view name, std::int32_t& value, std::int32_t) override {
        auto child = Find(name);
        if (!child) return;
        std::string_view text = child.child_value();
        std::int32_t parsed = 0;
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
        // The whole text must be one decimal number in int32 range; "12a", "", " 5" and "+5" all
        // throw.
        if (error != std::errc() || end != text.data() + text.size() || text.empty()) {
            Fail(name, text);
        }
        value = parsed;
    }
    void Boolean(std::string_view name, bool& value, bool) override {
        auto child = Find(name);
        if (!child) return;
        std::string_view text = child.child_value();
        // Only True, true, False and false are accepted; anything else throws.
        if (text == "True" || text == "true") {
            value = true;
        } else if (text == "False" || text == "false") {
            value = false;
        } else {
            Fail(name, text);
        }
    }
    void Enumeration(std::string_view name, int& value, int,
                     std::span<const std::string_view> valueNames) override {
        auto child = Find(name);
        if (!child) return;
        std::string_view text = child.child_value();
        // Names are matched exactly against the list. The matching index becomes the value, and
        // any other text throws.
        for (std::size_t i = 0; i < valueNames.size(); ++i) {
            if (valueNames[i] == text) {
                value = static_cast<int>(i);
                return;
            }
        }
        Fail(name, text);
    }
    void Collection(std::string_view name, TuCollection& value) override {
        // A missing element leaves the collection as it is; a present one refills it.
        if (auto child = Find(name)) ReadItems(child, value);
    }

private:
    pugi::xml_node Find(std::string_view name) const {
        return node_.child(std::string(name).c_str());
    }
    [[noreturn]] static void Fail(std::string_view name, std::string_view text) {
        throw XmlStorageError("invalid value '" + std::string(text) + "' for property " +
                              std::string(name));
    }
    pugi::xml_node node_;
};

void ReadItems(pugi::xml_node parent, TuCollection& collection) {
    // The collection is emptied first, then one item is added per child named after the item
    // class. Other children and the parenthesised text are ignored.
    collection.Clear();
    std::string itemClass(collection.ItemClassName());
    for (pugi::xml_node element : parent.children(itemClass.c_str())) {
        XmlReader reader(element);
        collection.Add().PublishProperties(reader);
    }
}

}  // namespace

std::string ObjectToXml(TuPersistent& object) {
    pugi::xml_document document;
    pugi::xml_node root = document.append_child(std::string(object.ClassName()).c_str());
    // A collection passed by itself puts its items straight under the root, without the
    // parenthesised class text.
    if (auto* collection = dynamic_cast<TuCollection*>(&object)) {
        WriteItems(root, *collection);
    } else {
        XmlWriter writer(root);
        object.PublishProperties(writer);
    }
    std::ostringstream out;
    // Indented with two spaces and written as UTF-8.
    document.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
    return out.str();
}

void ObjectFromXml(TuPersistent& object, std::string_view xml) {
    pugi::xml_document document;
    pugi::xml_parse_result parsed =
        // A text of blanks only is a value; the blanks between elements are not.
        document.load_buffer(xml.data(), xml.size(),
                             pugi::parse_default | pugi::parse_ws_pcdata_single,
                             pugi::encoding_utf8);
    if (!parsed) {
        throw XmlStorageError(std::string("malformed XML at offset ") +
                              std::to_string(parsed.offset) + ": " + parsed.description());
    }
    pugi::xml_node root = document.document_element();
    // The root must carry the object's class name, so XML of another class is refused before any
    // property is touched.
    if (std::string_view(root.name()) != object.ClassName()) {
        throw XmlStorageError("XML root element '" + std::string(root.name()) + "' is not " +
                              std::string(object.ClassName()));
    }
    if (auto* collection = dynamic_cast<TuCollection*>(&object)) {
        ReadItems(root, *collection);
    } else {
        XmlReader reader(root);
        object.PublishProperties(reader);
    }
}

}  // namespace torvane
