#include "host/descriptor_registry.h"

#include "internal/oxa/object_base.h"
#include "internal/oxa/object_client.h"

#include <stdexcept>
#include <unordered_map>
#include <utility>

namespace wz::host {

namespace {

using Descriptors = std::unordered_map<oxa::type_id_t, const oxa::SerObjDescriptor*>;

class DescriptorRegistry : public oxa::ISerObjDescriptorRegistry,
                           public oxa::ObjectRootEx<oxa::NoServiceStrategy>,
                           oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<oxa::ISerObjDescriptorRegistry>;

    explicit DescriptorRegistry(Descriptors descriptors) : m_descriptors(std::move(descriptors))
    {}

    oxa::result_t GetDescriptor(oxa::type_id_t typeId, const oxa::SerObjDescriptor** descriptor) noexcept override
    {
        if (descriptor == nullptr) {
            return oxa::result::InvalidArgument;
        }
        const auto found = m_descriptors.find(typeId);
        if (found == m_descriptors.end()) {
            *descriptor = nullptr;
            return oxa::result::NotFound;
        }
        *descriptor = found->second;
        return oxa::result::Ok;
    }

private:
    Descriptors m_descriptors;
};

} // namespace

oxa::objptr_t<oxa::ISerObjDescriptorRegistry>
CreateDescriptorRegistry(std::span<const oxa::SerObjDescriptor* const> descriptors)
{
    Descriptors byTypeId;
    for (const oxa::SerObjDescriptor* descriptor : descriptors) {
        if (descriptor == nullptr) {
            throw std::invalid_argument("a descriptor to register is missing");
        }
        if (!byTypeId.emplace(descriptor->typeId, descriptor).second) {
            throw std::invalid_argument("two descriptors of one type ID");
        }
    }
    return oxa::CreateObject<oxa::ISerObjDescriptorRegistry, DescriptorRegistry>(nullptr, std::move(byTypeId));
}

} // namespace wz::host
