#include "host/component_storage_resolver.h"

#include "internal/oxa/boundary.h"
#include "internal/oxa/object_base.h"
#include "internal/oxa/object_client.h"
#include "oxa/string.h"

#include <algorithm>
#include <string_view>
#include <utility>

namespace wz::host {

namespace {

class ComponentStorageResolver : public storage::IComponentStorageResolver,
                                 public oxa::ObjectRootEx<oxa::NoServiceStrategy>,
                                 oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<storage::IComponentStorageResolver>;

    explicit ComponentStorageResolver(std::vector<StorageComponent> table) : m_table(std::move(table))
    {}

    oxa::result_t Reserved3() noexcept override
    {
        return oxa::result::NotImplemented;
    }

    oxa::result_t GetComponentKey(const oxa::string16_t& name, oxa::string16_t* key) noexcept override
    {
        return Look(name, key, &StorageComponent::name, &StorageComponent::key);
    }

    oxa::result_t GetStoragePath(const oxa::string16_t& key, oxa::string16_t* path) noexcept override
    {
        return Look(key, path, &StorageComponent::key, &StorageComponent::path);
    }

private:
    using Column = std::u16string StorageComponent::*;

    // The `answer` column of the row whose `by` column is `value`.
    oxa::result_t Look(const oxa::string16_t& value, oxa::string16_t* out, Column by, Column answer) const noexcept
    {
        if (out == nullptr) {
            return oxa::result::InvalidArgument;
        }
        const auto row = std::find_if(m_table.begin(), m_table.end(),
                                      [&](const StorageComponent& component) { return component.*by == value.view(); });
        if (row == m_table.end()) {
            return oxa::result::NotFound;
        }
        return oxa::AtBoundarySilently([&] { *out = oxa::string16_t(std::u16string_view((*row).*answer)); });
    }

    const std::vector<StorageComponent> m_table;
};

} // namespace

oxa::objptr_t<storage::IComponentStorageResolver> CreateComponentStorageResolver(std::vector<StorageComponent> table)
{
    return oxa::CreateObject<storage::IComponentStorageResolver, ComponentStorageResolver>(nullptr, std::move(table));
}

} // namespace wz::host
