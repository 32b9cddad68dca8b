// The host's reader of structured data files: it parses a file's content into a tree of nodes,
// each with a tag, attributes (the empty name is the node's own value) and ordered children. A
// tree is read by one thread at a time.
#pragma once

#include "oxa/io.h"
#include "oxa/object.h"
#include "oxa/variant.h"

#include <cstdint>

namespace storage {

struct IDataTreeNode : oxa::IObject
{
    virtual oxa::result_t Reserved3() noexcept = 0;
    virtual oxa::result_t Reserved4() noexcept = 0;
    // Slot 5: the child at `index`, counted from 0.
    virtual oxa::result_t GetChild(std::uint32_t index, IDataTreeNode** child) noexcept = 0;
    // Slot 6: the first child whose tag is `tag`.
    virtual oxa::result_t FindChild(const char* tag, IDataTreeNode** child) noexcept = 0;
    virtual oxa::result_t Reserved7() noexcept = 0;
    // Slot 8: the number of children.
    virtual oxa::result_t GetChildCount(std::uint32_t* count) noexcept = 0;
    virtual oxa::result_t Reserved9() noexcept = 0;
    virtual oxa::result_t Reserved10() noexcept = 0;
    virtual oxa::result_t Reserved11() noexcept = 0;
    virtual oxa::result_t Reserved12() noexcept = 0;
    virtual oxa::result_t Reserved13() noexcept = 0;
    // Slot 14: the value of the attribute `name` ("" for the node's own value); `options` is 0.
    virtual oxa::result_t GetAttribute(const char* name, std::uint32_t options,
                                       oxa::detail::VariantValue* value) noexcept = 0;
};

// How Parse reads the content.
namespace tree_flags {
// The only form the module asks for.
inline constexpr std::uint32_t Default = 1;
} // namespace tree_flags

struct IDataTreeReader : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x570372FA;

    virtual oxa::result_t Reserved3() noexcept = 0;
    virtual oxa::result_t Reserved4() noexcept = 0;
    // Slot 5: parses `content` from its current position into a tree and gives its root.
    virtual oxa::result_t Parse(oxa::IIO* content, std::uint32_t flags, IDataTreeNode** root) noexcept = 0;
};

} // namespace storage
