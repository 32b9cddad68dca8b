#include "drovan/serializable.h"

#include "drovan/root.h"

#include <cstdint>
#include <new>

namespace drovan {

type_id_t cSerializable::GetTypeId() const noexcept
{
    return TypeId;
}

bool cSerializable::IsBasedOn(type_id_t typeId) const noexcept
{
    return typeId == TypeId;
}

error_t cSerializable::Assign(const cSerializable* /*source*/, bool /*strict*/, bool /*probe*/) noexcept
{
    return error::NotAssignable;
}

error_t cSerializable::CopyTo(cSerializable* /*destination*/, bool /*strict*/) const noexcept
{
    return error::NotAssignable;
}

std::uint32_t cSerializable::SizeOf() const noexcept
{
    return static_cast<std::uint32_t>(sizeof(cSerializable));
}

std::uint32_t cSerializable::Reserved5() const noexcept
{
    return 0;
}

void cSerializable::Reserved6() noexcept
{}

error_t cSerializable::Reset() noexcept
{
    cRoot* const root = GlobalRoot();
    if (root == nullptr) {
        return error::NoRoot;
    }
    const DrovanTypeRecord* record = nullptr;
    const error_t found = root->FindType(&record, GetTypeId());
    if (record == nullptr) {
        return found;
    }
    // The host's operations rebuild the whole object at this address; the header word belongs to
    // the object's holder and survives the rebuild.
    const std::uint32_t kept = header;
    header = 0;
    record->operations->Destruct(this);
    const error_t constructed = record->operations->Construct(this, 0);
    std::launder(this)->header = kept;
    return constructed;
}

void cSerializable::Reserved8() noexcept
{}

void cSerializable::Reserved9() noexcept
{}

std::uint32_t cSerializable::Reserved10() const noexcept
{
    return 0;
}

std::uint32_t cSerializable::Reserved11() const noexcept
{
    return 0;
}

} // namespace drovan
