#include "launcher/ui/ObjectXml.h"

#include <charconv>
#include <pugixml.hpp>
#include <sstream>

#include "launcher/ui/Collection.h"

namespace torvane {
namespace {

void WriteItems(pugi::xml_node parent, TuCollection& collection);

class XmlWriter : public TuPropertyVisitor {
public:
    explicit XmlWriter(pugi::xml_node node) : node_(node) {}

    void Text(std::string_view name, std::string& value) override {
        if (!value.empty()) Write(name, value);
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
        if (value < 0 || value >= static_cast<int>(valueNames.size())) {
            Write(name, std::to_string(value));
        } else {
            Write(name, valueNames[value]);
        }
    }
    void Collection(std::string_view name, TuCollection& value) override {
        pugi::xml_node child = node_.append_child(std::string(name).c_str());
        child.text().set(("(" + std::string(value.ClassName()) + ")").c_str());
        WriteItems(child, value);
    }

private:
    void Write(std::string_view name, std::string_view text) {
        node_.append_child(std::string(name).c_str()).text().set(std::string(text).c_str());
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
        if (auto child = Find(name)) value = child.child_value();
    }
    void Integer(std::string_view name, std::int32_t& value, std::int32_t) override {
        auto child = Find(name);
        if (!child) return;
        std::string_view text = child.child_value();
        std::int32_t parsed = 0;
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
        if (error != std::errc() || end != text.data() + text.size() || text.empty()) {
            Fail(name, text);
        }
        value = parsed;
    }
    void Boolean(std::string_view name, bool& value, bool) override {
        auto child = Find(name);
        if (!child) return;
        std::string_view text = child.child_value();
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
        for (std::size_t i = 0; i < valueNames.size(); ++i) {
            if (valueNames[i] == text) {
                value = static_cast<int>(i);
                return;
            }
        }
        Fail(name, text);
    }
    void Collection(std::string_view name, TuCollection& value) override {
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
    if (auto* collection = dynamic_cast<TuCollection*>(&object)) {
        WriteItems(root, *collection);
    } else {
        XmlWriter writer(root);
        object.PublishProperties(writer);
    }
    std::ostringstream out;
    document.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
    return out.str();
}

void ObjectFromXml(TuPersistent& object, std::string_view xml) {
    pugi::xml_document document;
    pugi::xml_parse_result parsed =
        document.load_buffer(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!parsed) {
        throw XmlStorageError(std::string("malformed XML at offset ") +
                              std::to_string(parsed.offset) + ": " + parsed.description());
    }
    pugi::xml_node root = document.document_element();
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
