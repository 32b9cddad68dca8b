#include "internal/platform/file.h"

#include "internal/platform/system.h"

#include <utility>

namespace oxa::platform {

ReadOnlyFile::ReadOnlyFile(ReadOnlyFile&& other) noexcept : m_handle(std::exchange(other.m_handle, NoHandle))
{}

ReadOnlyFile& ReadOnlyFile::operator=(ReadOnlyFile&& other) noexcept
{
    if (this != &other) {
        system::CloseFile(std::exchange(m_handle, std::exchange(other.m_handle, NoHandle)));
    }
    return *this;
}

ReadOnlyFile::~ReadOnlyFile()
{
    system::CloseFile(m_handle);
}

} // namespace oxa::platform
