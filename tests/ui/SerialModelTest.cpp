/*
 * Tests for the collection and serial-object model. TuTypedCollection items are mirrored into tree
 * nodes and list items, here the in-memory views. TuSerialObject subclasses publish their
 * properties to a visitor, and the XML, file and stream functions work from that. TSettings
 * publishes one property of each kind, and its defaults decide both what gets written and what a
 * load falls back to. The tests check which properties are written, that text survives a round
 * trip byte for byte, how existing files are read, and which errors damaged input raises.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "launcher/ui/Collection.h"
#include "launcher/ui/ObjectXml.h"
#include "launcher/ui/SerialObject.h"
#include "tests/ui/MemoryViews.h"

namespace torvane {
namespace {

using test::MemoryList;
using test::MemoryNode;

// ClassName gives the names that appear in the XML, as the "<TPlainItem />" and "(TPlainItems)"
// checks below show.
class TPlainItem : public TuCollectionItem {
public:
    std::string_view ClassName() const override { return "TPlainItem"; }
};

class TPlainItems : public TuTypedCollection<TPlainItem> {
public:
    using TuTypedCollection::TuTypedCollection;
    std::string_view ClassName() const override { return "TPlainItems"; }
};

enum TColour { ckRed, ckGreen, ckBlue };
// Names listed in enumerator order, so PublishEnumeration can write a value as its name and read a
// name back as its value.
constexpr std::array<std::string_view, 3> kColourNames{"ckRed", "ckGreen", "ckBlue"};

class TSettings : public TuSerialObject {
public:
    // A new object starts with Title set, Count 5, Visible true and ckGreen.
    TSettings() { LoadDefault(); }
    std::string_view ClassName() const override { return "TSettings"; }
    void LoadDefault() override {
        Title = "默认";
        Count = 5;
        Visible = true;
        Colour = ckGreen;
    }
    // A property equal to the value given after its name (0, false, ckRed) is left out of the XML,
    // and so is an empty Title.
    void PublishProperties(TuPropertyVisitor& visitor) override {
        visitor.Text("Title", Title);
        visitor.Integer("Count", Count, 0);
        visitor.Boolean("Visible", Visible, false);
        PublishEnumeration(visitor, "Colour", Colour, ckRed, kColourNames);
        visitor.Collection("Items", Items);
    }
    std::string Title;
    std::int32_t Count = 0;
    bool Visible = false;
    TColour Colour = ckRed;
    TPlainItems Items{this};
};

// A new item is enabled, has image index 8 and no views. The collection's own index 7 is what the
// tree node receives when the collection is attached.
TEST(CollectionItem, StartsEnabledWithImageEightAndNoViews) {
    TPlainItems items(nullptr);
    TPlainItem& item = items.Add();
    EXPECT_TRUE(item.Enable());
    EXPECT_EQ(item.ImageIndex(), 8);
    EXPECT_EQ(item.Node(), nullptr);
    EXPECT_EQ(item.ListItem(), nullptr);
    EXPECT_EQ(items.ImageIndex(), 7);
    EXPECT_EQ(item.Collection(), &items);
}

// One item mirrored into a tree node and a list item.
class MirroredItem : public ::testing::Test {
protected:
    // The node is set before Add, so the new item gets a node straight away. The list is attached
    // afterwards and is filled from the item that already exists.
    void SetUp() override {
        items.SetNode(&root);
        items.Add();
        items.SetListItems(&list);
    }
    TPlainItem& item() { return items.Items(0); }
    MemoryNode& node() { return *root.children[0]; }

    MemoryNode root;  // the tree outlives the collection that mirrors into it
    TPlainItems items{nullptr};
    MemoryList list;
};

// The index is already 8, so neither view is written to; changing it to 3 updates both views.
TEST_F(MirroredItem, SettingTheSameImageIndexTouchesNoView) {
    int nodeChanges = node().changes;
    int listChanges = list.items[0]->changes;
    item().SetImageIndex(8);
    EXPECT_EQ(node().changes, nodeChanges);
    EXPECT_EQ(list.items[0]->changes, listChanges);
    item().SetImageIndex(3);
    EXPECT_EQ(node().image, 3);
    EXPECT_EQ(list.items[0]->image, 3);
}

// Renaming updates the node text and the list caption, points the list item's data at the item,
// and leaves update calls balanced.
TEST_F(MirroredItem, RenamingFollowsIntoNodeAndListItem) {
    item().SetName("传奇");
    EXPECT_EQ(node().text, "传奇");
    EXPECT_EQ(list.items[0]->caption, "传奇");
    EXPECT_EQ(list.items[0]->data, &item());
    EXPECT_EQ(list.updates, 0);
}

// With no node, Add creates no node. With a node but filling off, the node gets no child. With
// filling on, a child is created whose data points back to the item, and the root takes the
// collection's image 7.
TEST(Collection, AddCreatesANodeOnlyUnderANodeWithFillingOn) {
    MemoryNode root;
    TPlainItems items(nullptr);
    items.Add();
    EXPECT_EQ(items.GetItem(0).Node(), nullptr);

    items.SetFillToTreeView(false);
    items.SetNode(&root);
    items.Add();
    EXPECT_TRUE(root.children.empty());

    items.SetFillToTreeView(true);
    TPlainItem& third = items.Add();
    ASSERT_EQ(root.children.size(), 1u);
    EXPECT_EQ(third.Node(), root.children[0].get());
    EXPECT_EQ(root.children[0]->data, &third);
    EXPECT_EQ(root.image, 7);
}

// Attaching a node to a filled collection creates a child for each item in order. Delete(1) then
// removes only the middle one.
TEST(Collection, DeletingAnItemRemovesOnlyItsNode) {
    MemoryNode root;
    TPlainItems items(nullptr);
    for (const char* name : {"a", "b", "c"}) items.Add().SetName(name);
    items.SetNode(&root);
    ASSERT_EQ(root.children.size(), 3u);
    items.Delete(1);
    ASSERT_EQ(root.children.size(), 2u);
    EXPECT_EQ(root.children[0]->text, "a");
    EXPECT_EQ(root.children[1]->text, "c");
}

// Detaching deletes every child node, marks the root deleted, and clears the items' node pointers.
TEST(Collection, ClearingTheNodeDeletesAllNodes) {
    MemoryNode root;
    TPlainItems items(nullptr);
    items.Add();
    items.Add();
    items.SetNode(&root);
    items.SetNode(nullptr);
    EXPECT_TRUE(root.children.empty());
    EXPECT_TRUE(root.deleted);
    EXPECT_EQ(items.Node(), nullptr);
    EXPECT_EQ(items.GetItem(0).Node(), nullptr);
}

// Every scalar is set to its unwritten value. Only the collection is written, tagged with its
// class in parentheses and holding one empty item element.
TEST(SerialObject, WritesOnlyPropertiesThatCarryInformation) {
    TSettings settings;
    settings.Title.clear();
    settings.Count = 0;
    settings.Visible = false;
    settings.Colour = ckRed;
    settings.Items.Add();
    std::string xml = ObjectToXml(settings);
    EXPECT_EQ(xml.find("<Title"), std::string::npos);
    EXPECT_EQ(xml.find("<Count"), std::string::npos);
    EXPECT_EQ(xml.find("<Visible"), std::string::npos);
    EXPECT_EQ(xml.find("<Colour"), std::string::npos);
    EXPECT_NE(xml.find("<Items>(TPlainItems)"), std::string::npos);
    EXPECT_NE(xml.find("<TPlainItem />"), std::string::npos) << xml;
}

// The title contains XML special characters that must survive escaping.
TEST(SerialObject, RoundTripsThroughAFile) {
    TSettings source;
    source.Title = "热血传奇 & <x>";
    source.Count = -42;
    source.Colour = ckBlue;
    source.Items.Add().SetName("one");
    source.Items.Add().SetName("two");
    auto path = std::filesystem::temp_directory_path() / "serial-roundtrip.xml";
    source.SaveToXMLFile(path);

    TSettings loaded;
    // The stale item shows that loading replaces the collection's contents rather than appending,
    // leaving exactly two items.
    loaded.Items.Add().SetName("stale");
    loaded.LoadFromXMLFile(path);
    EXPECT_EQ(loaded.Title, source.Title);
    EXPECT_EQ(loaded.Count, -42);
    EXPECT_EQ(loaded.Colour, ckBlue);
    ASSERT_EQ(loaded.Items.Count(), 2);
    EXPECT_EQ(loaded.Items.Items(1).Name(), "two");
    std::filesystem::remove(path);
}

class SerialTextRoundTrip : public ::testing::TestWithParam<std::string> {};

TEST_P(SerialTextRoundTrip, ReadsBackEveryByte) {
    TSettings source;
    source.Title = GetParam();
    TSettings loaded;
    ObjectFromXml(loaded, ObjectToXml(source));
    EXPECT_EQ(loaded.Title, source.Title);
}

// Embedded and lone NUL bytes, whitespace-only text, CR/LF mixes, control and high bytes, and text
// that looks like a collection class marker must all come back unchanged.
INSTANTIATE_TEST_SUITE_P(Values, SerialTextRoundTrip,
                         ::testing::Values(std::string("a\0b", 3), std::string(1, '\0'), "   ",
                                           "\t\n ", "line\r\nend\r", " lead & trail ",
                                           "\x01\x1f\x7f\xff", "(TPlainItems)"));

// Plain element text keeps its surrounding spaces, with CRLF read as LF. encoding="hex" gives raw
// bytes, so 00 41 0d reads as NUL, 'A', CR. An invalid hex digit or an unknown encoding throws
// XmlStorageError.
TEST(SerialObject, TextsOfExistingFilesReadAsStored) {
    TSettings settings;
    ObjectFromXml(settings, "<TSettings>\n  <Title>  x\r\ny  </Title>\n</TSettings>");
    EXPECT_EQ(settings.Title, "  x\ny  ");
    ObjectFromXml(settings, "<TSettings><Title encoding=\"hex\">00410d</Title></TSettings>");
    EXPECT_EQ(settings.Title, std::string("\0A\r", 3));
    EXPECT_THROW(
        ObjectFromXml(settings, "<TSettings><Title encoding=\"hex\">0G</Title></TSettings>"),
        XmlStorageError);
    EXPECT_THROW(
        ObjectFromXml(settings, "<TSettings><Title encoding=\"rot13\">x</Title></TSettings>"),
        XmlStorageError);
}

// A missing file is first created from the defaults, and the object keeps those defaults.
TEST(SerialObject, LoadingAMissingFileWritesTheDefaultsFirst) {
    auto path = std::filesystem::temp_directory_path() / "serial-missing.xml";
    std::filesystem::remove(path);
    TSettings settings;
    settings.LoadFromXMLFile(path);
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(settings.Title, "默认");
    EXPECT_EQ(settings.Count, 5);
    EXPECT_EQ(settings.Colour, ckGreen);
    std::filesystem::remove(path);
}

// Null streams are ignored, so Count keeps its default of 5.
TEST(SerialObject, NullStreamsDoNothing) {
    TSettings settings;
    settings.SaveToStream(nullptr);
    settings.LoadFromStream(nullptr);
    EXPECT_EQ(settings.Count, 5);
}

struct Corruption {
    const char* name;
    std::string xml;
    const char* error;
};

class SerialObjectCorruption : public ::testing::TestWithParam<Corruption> {};

// Each damaged input must throw XmlStorageError with the expected fragment in its message;
// returning normally fails the test.
TEST_P(SerialObjectCorruption, IsRejectedWithAClearError) {
    TSettings settings;
    try {
        ObjectFromXml(settings, GetParam().xml);
        FAIL() << "accepted";
    } catch (const XmlStorageError& error) {
        EXPECT_NE(std::string(error.what()).find(GetParam().error), std::string::npos)
            << error.what();
    }
}

// 99999999999 is beyond the int32 range of Count (maximum 2147483647). The final lambda names each
// instance after its case.
INSTANTIATE_TEST_SUITE_P(
    Cases, SerialObjectCorruption,
    ::testing::Values(
        Corruption{"CutTail", "<TSettings><Title>x</Title><Cou", "malformed XML"},
        Corruption{"Empty", "", "malformed XML"},
        Corruption{"OtherRoot", "<TOther><Count>1</Count></TOther>", "root element 'TOther'"},
        Corruption{"NotANumber", "<TSettings><Count>1x</Count></TSettings>",
                   "invalid value '1x' for property Count"},
        Corruption{"NumberTooLarge", "<TSettings><Count>99999999999</Count></TSettings>",
                   "property Count"},
        Corruption{"BadBoolean", "<TSettings><Visible>yes</Visible></TSettings>",
                   "property Visible"},
        Corruption{"UnknownEnumValue", "<TSettings><Colour>ckPink</Colour></TSettings>",
                   "invalid value 'ckPink' for property Colour"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace torvane
