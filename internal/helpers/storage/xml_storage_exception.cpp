#include "internal/helpers/storage/xml_storage_exception.h"

#include <utility>

namespace oxa::wrappers {

XmlStorageException::XmlStorageException(result_t code, string16_t description, std::uint32_t row, std::uint32_t column,
                                         std::source_location where)
    : ExceptionBase(SourceLocation::From(where), code, std::move(description)), m_row(row), m_column(column)
{}

const char* XmlStorageException::what() const noexcept
{
    return "XmlStorageException";
}

} // namespace oxa::wrappers
