#include "host/data_tree_reader.h"

#include "internal/oxa/boundary.h"
#include "internal/oxa/convert_utf.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_base.h"
#include "internal/oxa/object_client.h"
#include "oxa/io.h"
#include "oxa/result.h"
#include "oxa/string.h"
#include "oxa/variant.h"

#include <boost/json.hpp>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace wz::host {

namespace {

constexpr std::string_view TagMember = "tag";
constexpr std::string_view AttributesMember = "attributes";
constexpr std::string_view ValueMember = "value";
constexpr std::string_view ChildrenMember = "children";
constexpr std::uint32_t ReadChunk = 64 * 1024;

using Value = std::variant<std::int32_t, std::u16string>;

struct Node
{
    std::string tag;
    std::vector<std::pair<std::string, Value>> attributes;
    // The node's own value: the attribute with the empty name.
    std::optional<Value> value;
    std::vector<Node> children;
};

// What the content does not allow; the boundary answers its code.
[[noreturn]] void Malformed()
{
    throw oxa::CheckResultFailedException(oxa::result::BasesCorrupted);
}

std::string_view View(boost::json::string_view text)
{
    return {text.data(), text.size()};
}

Value ValueOf(const boost::json::value& json)
{
    if (const boost::json::string* text = json.if_string()) {
        oxa::string16_t converted;
        oxa::CheckResult(helpers::ConvertUtf8ToUtf16(text->data(), text->data() + text->size(), converted));
        return std::u16string(converted.view());
    }
    if (const std::int64_t* number = json.if_int64(); number != nullptr &&
                                                      *number >= std::numeric_limits<std::int32_t>::min() &&
                                                      *number <= std::numeric_limits<std::int32_t>::max()) {
        return static_cast<std::int32_t>(*number);
    }
    Malformed();
}

// The parser limits the depth, so the recursion stays shallow.
Node NodeOf(const boost::json::value& json)
{
    const boost::json::object* object = json.if_object();
    if (object == nullptr) {
        Malformed();
    }
    Node node;
    bool tagged = false;
    for (const auto& [name, member] : *object) {
        if (View(name) == TagMember) {
            const boost::json::string* tag = member.if_string();
            if (tag == nullptr) {
                Malformed();
            }
            node.tag = std::string(View(*tag));
            tagged = true;
        } else if (View(name) == AttributesMember) {
            const boost::json::object* attributes = member.if_object();
            if (attributes == nullptr) {
                Malformed();
            }
            for (const auto& [attribute, value] : *attributes) {
                if (attribute.empty()) {
                    Malformed();
                }
                node.attributes.emplace_back(std::string(View(attribute)), ValueOf(value));
            }
        } else if (View(name) == ValueMember) {
            node.value = ValueOf(member);
        } else if (View(name) == ChildrenMember) {
            const boost::json::array* children = member.if_array();
            if (children == nullptr) {
                Malformed();
            }
            node.children.reserve(children->size());
            for (const boost::json::value& child : *children) {
                node.children.push_back(NodeOf(child));
            }
        } else {
            Malformed();
        }
    }
    if (!tagged) {
        Malformed();
    }
    return node;
}

std::string ReadRest(oxa::IIO& content)
{
    std::string bytes;
    std::uint32_t done = 0;
    do {
        const std::size_t filled = bytes.size();
        bytes.resize(filled + ReadChunk);
        oxa::CheckResult(content.Read(bytes.data() + filled, ReadChunk, &done));
        bytes.resize(filled + std::min(done, ReadChunk));
    } while (done != 0);
    return bytes;
}

Node ParseTree(std::string_view text)
{
    boost::system::error_code error;
    const boost::json::value json = boost::json::parse(boost::json::string_view(text.data(), text.size()), error);
    if (error) {
        Malformed();
    }
    return NodeOf(json);
}

void Store(const Value& value, oxa::detail::VariantValue& out)
{
    if (const auto* number = std::get_if<std::int32_t>(&value)) {
        out = oxa::detail::VariantValue::Int32(*number);
        return;
    }
    out = oxa::detail::VariantValue::String16(oxa::string16_t(std::u16string_view(std::get<std::u16string>(value))));
}

class TreeNode : public storage::IDataTreeNode, public oxa::ObjectRootEx<oxa::NoServiceStrategy>, oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<storage::IDataTreeNode>;

    // `node` lies in `tree`, which the node keeps alive.
    TreeNode(std::shared_ptr<const Node> tree, const Node* node) : m_tree(std::move(tree)), m_node(node)
    {}

    oxa::result_t Reserved3() noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t Reserved4() noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t GetChild(std::uint32_t index, storage::IDataTreeNode** child) noexcept override
    {
        if (child == nullptr) {
            return oxa::result::InvalidArgument;
        }
        if (index >= m_node->children.size()) {
            return oxa::result::NotFound;
        }
        return Give(m_node->children[index], child);
    }
    oxa::result_t FindChild(const char* tag, storage::IDataTreeNode** child) noexcept override
    {
        if (tag == nullptr || child == nullptr) {
            return oxa::result::InvalidArgument;
        }
        const auto found = std::find_if(m_node->children.begin(), m_node->children.end(),
                                        [&](const Node& candidate) { return candidate.tag == tag; });
        if (found == m_node->children.end()) {
            return oxa::result::NotFound;
        }
        return Give(*found, child);
    }
    oxa::result_t Reserved7() noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t GetChildCount(std::uint32_t* count) noexcept override
    {
        if (count == nullptr) {
            return oxa::result::InvalidArgument;
        }
        if (m_node->children.size() > std::numeric_limits<std::uint32_t>::max()) {
            return oxa::result::BasesCorrupted;
        }
        *count = static_cast<std::uint32_t>(m_node->children.size());
        return oxa::result::Ok;
    }
    oxa::result_t Reserved9() noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t Reserved10() noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t Reserved11() noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t Reserved12() noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t Reserved13() noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t GetAttribute(const char* name, std::uint32_t options,
                               oxa::detail::VariantValue* value) noexcept override
    {
        if (name == nullptr || options != 0 || value == nullptr) {
            return oxa::result::InvalidArgument;
        }
        return oxa::AtBoundarySilently([&] {
            const std::string_view wanted(name);
            if (wanted.empty()) {
                if (!m_node->value) {
                    throw oxa::CheckResultFailedException(oxa::result::NotFound);
                }
                Store(*m_node->value, *value);
                return;
            }
            const auto found = std::find_if(m_node->attributes.begin(), m_node->attributes.end(),
                                            [&](const auto& attribute) { return attribute.first == wanted; });
            if (found == m_node->attributes.end()) {
                throw oxa::CheckResultFailedException(oxa::result::NotFound);
            }
            Store(found->second, *value);
        });
    }

    // A node interface has no ID of its own to be queried for.
    static oxa::objptr_t<storage::IDataTreeNode> Create(std::shared_ptr<const Node> tree, const Node* node)
    {
        oxa::Object<TreeNode, oxa::SimpleObjectFactory>* created = nullptr;
        oxa::CheckResult(oxa::CreateSimpleObject<TreeNode>(nullptr, &created, std::move(tree), node));
        return oxa::objptr_t<storage::IDataTreeNode>::Adopt(created);
    }

private:
    oxa::result_t Give(const Node& node, storage::IDataTreeNode** out) const noexcept
    {
        return oxa::AtBoundarySilently([&] { *out = Create(m_tree, &node).Detach(); });
    }

    std::shared_ptr<const Node> m_tree;
    const Node* m_node;
};

class DataTreeReader : public storage::IDataTreeReader,
                       public oxa::ObjectRootEx<oxa::NoServiceStrategy>,
                       oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<storage::IDataTreeReader>;

    oxa::result_t Reserved3() noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t Reserved4() noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t Parse(oxa::IIO* content, std::uint32_t flags, storage::IDataTreeNode** root) noexcept override
    {
        if (content == nullptr || root == nullptr) {
            return oxa::result::InvalidArgument;
        }
        if (flags != storage::tree_flags::Default) {
            return oxa::result::NotSupported;
        }
        return oxa::AtBoundarySilently([&] {
            auto tree = std::make_shared<const Node>(ParseTree(ReadRest(*content)));
            const Node* top = tree.get();
            *root = TreeNode::Create(std::move(tree), top).Detach();
        });
    }
};

} // namespace

oxa::objptr_t<storage::IDataTreeReader> CreateDataTreeReader()
{
    return oxa::CreateObject<storage::IDataTreeReader, DataTreeReader>(nullptr);
}

} // namespace wz::host
