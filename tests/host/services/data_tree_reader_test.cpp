#include "host/data_tree_reader.h"
#include "internal/oxa/io/memory_io.h"
#include "oxa/io.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "oxa/variant.h"
#include "oxa/vector.h"
#include "storage/data_tree.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace {

namespace result = oxa::result;
namespace variant_tag = oxa::detail::variant_tag;
using oxa::detail::VariantValue;

constexpr std::string_view Tree = R"({
  "tag": "root",
  "attributes": {"name": "top", "count": -2147483648},
  "value": 7,
  "children": [
    {"tag": "key", "attributes": {"name": "first"}, "value": "Grüße 😀"},
    {"tag": "item"},
    {"tag": "key", "attributes": {"name": "second"}, "children": [{"tag": "leaf"}]}
  ]
})";

oxa::objptr_t<oxa::IIO> Content(std::string_view text)
{
    oxa::objptr_t<oxa::memory_io::ReadOnlyVectorIO> io;
    EXPECT_EQ(oxa::memory_io::CreateReadOnlyVectorIO(io.Receive()), result::Ok);
    oxa::bytes_t bytes;
    bytes.append(text.begin(), text.end());
    EXPECT_EQ(io->Init(bytes), result::Ok);
    return oxa::objptr_t<oxa::IIO>(io.Get());
}

oxa::result_t Parse(std::string_view text, oxa::objptr_t<storage::IDataTreeNode>& root)
{
    const auto content = Content(text);
    return wz::host::CreateDataTreeReader()->Parse(content.Get(), storage::tree_flags::Default, root.Receive());
}

oxa::objptr_t<storage::IDataTreeNode> Root()
{
    oxa::objptr_t<storage::IDataTreeNode> root;
    EXPECT_EQ(Parse(Tree, root), result::Ok);
    return root;
}

TEST(DataTreeReader, GivesTagsValuesAndChildrenInOrder)
{
    auto root = Root();
    ASSERT_NE(root, nullptr);
    std::uint32_t count = 0;
    ASSERT_EQ(root->GetChildCount(&count), result::Ok);
    EXPECT_EQ(count, 3U);

    VariantValue value;
    ASSERT_EQ(root->GetAttribute("", 0, &value), result::Ok);
    EXPECT_EQ(value.Tag(), variant_tag::Int32);
    EXPECT_EQ(value.AsInt32(), 7);
    ASSERT_EQ(root->GetAttribute("count", 0, &value), result::Ok);
    EXPECT_EQ(value.AsInt32(), -2147483647 - 1);

    // The first child with a tag; the children outlive the reader and the root.
    oxa::objptr_t<storage::IDataTreeNode> key;
    ASSERT_EQ(root->FindChild("key", key.Receive()), result::Ok);
    oxa::objptr_t<storage::IDataTreeNode> third;
    ASSERT_EQ(root->GetChild(2, third.Receive()), result::Ok);
    root.Reset();
    ASSERT_EQ(key->GetAttribute("name", 0, &value), result::Ok);
    EXPECT_EQ(value.Tag(), variant_tag::String16);
    EXPECT_EQ(value.AsString16().view(), u"first");
    ASSERT_EQ(key->GetAttribute("", 0, &value), result::Ok);
    EXPECT_EQ(value.AsString16().view(), u"Grüße 😀");
    ASSERT_EQ(third->GetAttribute("name", 0, &value), result::Ok);
    EXPECT_EQ(value.AsString16().view(), u"second");
    oxa::objptr_t<storage::IDataTreeNode> leaf;
    EXPECT_EQ(third->FindChild("leaf", leaf.Receive()), result::Ok);
}

TEST(DataTreeReader, AnswersNotFoundForWhatANodeLacks)
{
    const auto root = Root();
    oxa::objptr_t<storage::IDataTreeNode> child;
    EXPECT_EQ(root->GetChild(3, child.Receive()), result::NotFound);
    EXPECT_EQ(root->FindChild("Key", child.Receive()), result::NotFound);
    ASSERT_EQ(root->GetChild(1, child.Receive()), result::Ok);
    VariantValue value;
    EXPECT_EQ(child->GetAttribute("", 0, &value), result::NotFound);
    EXPECT_EQ(child->GetAttribute("name", 0, &value), result::NotFound);
    EXPECT_EQ(value.Tag(), variant_tag::Empty);
    EXPECT_EQ(root->GetAttribute("name", 1, &value), result::InvalidArgument);
}

TEST(DataTreeReader, RefusesContentOutsideTheFormat)
{
    for (const std::string_view text :
         {"", "{", "[]", R"("root")", R"({"children":[]})", R"({"tag":7})", R"({"tag":"a","extra":1})",
          R"({"tag":"a","children":{}})", R"({"tag":"a","children":[7]})", R"({"tag":"a","attributes":[]})",
          R"({"tag":"a","attributes":{"":"own"}})", R"({"tag":"a","value":2147483648})", R"({"tag":"a","value":1.5})",
          R"({"tag":"a","value":true})", R"({"tag":"a","value":null})", R"({"tag":"a","attributes":{"n":{"x":1}}})",
          R"({"tag":"a"} trailing)"}) {
        oxa::objptr_t<storage::IDataTreeNode> root;
        EXPECT_EQ(Parse(text, root), result::BasesCorrupted) << text;
        EXPECT_EQ(root, nullptr) << text;
    }
}

TEST(DataTreeReader, ReadsFromTheCurrentPositionWithTheDefaultFlagOnly)
{
    const auto reader = wz::host::CreateDataTreeReader();
    const auto content = Content(R"(xx{"tag":"a"})");
    ASSERT_EQ(content->Seek(oxa::IIO::FromBegin, 2, nullptr), result::Ok);
    oxa::objptr_t<storage::IDataTreeNode> root;
    EXPECT_EQ(reader->Parse(content.Get(), 0, root.Receive()), result::NotSupported);
    EXPECT_EQ(reader->Parse(content.Get(), storage::tree_flags::Default, root.Receive()), result::Ok);
    EXPECT_NE(root, nullptr);
}

TEST(DataTreeReader, ReadsContentOfAnySize)
{
    const std::string value(100000, 'z');
    oxa::objptr_t<storage::IDataTreeNode> root;
    ASSERT_EQ(Parse(R"({"tag":"a","value":")" + value + R"("})", root), result::Ok);
    VariantValue own;
    ASSERT_EQ(root->GetAttribute("", 0, &own), result::Ok);
    EXPECT_EQ(own.AsString16().size(), value.size());
}

} // namespace
