#include "internal/helpers/tracer/tracer_socks.h"

#include "internal/oxa/object_client.h"

#include <cstring>
#include <limits>

namespace wz {
namespace {

constexpr char PrefixEnd = '\t';

} // namespace

TracerSocks::TracerSocks(oxa::IServiceLocator* locator, const oxa::string8_t& prefix)
    : ObjectRootEx(locator), m_prefix(prefix.data(), prefix.size(), oxa::Allocator<char>(AllocatorService()))
{
    m_prefix.push_back(PrefixEnd);
}

oxa::result_t TracerSocks::GetRecord(std::uint32_t level, char** buffer, std::uint32_t size) noexcept
{
    // A locator may answer its tracer as null: then there is nothing to trace to.
    if (Tracer() == nullptr) {
        return oxa::result::False;
    }
    if (buffer == nullptr) {
        return oxa::result::InvalidArgument;
    }
    const std::uint32_t prefixLength = m_prefix.size();
    if (size > std::numeric_limits<std::uint32_t>::max() - prefixLength) {
        return oxa::result::OutOfMemory;
    }
    // A record of this tracer starts with the room for the prefix, in front of what the caller
    // sees; a growth request names the record by the caller's part.
    char* record = *buffer == nullptr ? nullptr : *buffer - prefixLength;
    const oxa::result_t result = Tracer()->GetRecord(level, &record, size + prefixLength);
    if (result != oxa::result::Ok) {
        return result;
    }
    *buffer = record + prefixLength;
    return result;
}

oxa::result_t TracerSocks::Commit(char* buffer, std::uint32_t length) noexcept
{
    if (Tracer() == nullptr) {
        return oxa::result::InvalidArgument;
    }
    if (buffer == nullptr) {
        return Tracer()->Commit(buffer, length);
    }
    const std::uint32_t prefixLength = m_prefix.size();
    if (length > std::numeric_limits<std::uint32_t>::max() - prefixLength) {
        return oxa::result::InvalidArgument;
    }
    char* record = buffer - prefixLength;
    std::memcpy(record, m_prefix.data(), prefixLength);
    return Tracer()->Commit(record, length + prefixLength);
}

oxa::objptr_t<oxa::ITracer> CreateTracerSocks(oxa::IServiceLocator* locator, const oxa::string8_t& prefix)
{
    return oxa::CreateObject<oxa::ITracer, TracerSocks>(locator, locator, prefix);
}

} // namespace wz
