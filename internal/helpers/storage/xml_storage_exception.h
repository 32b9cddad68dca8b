// A failure of the host's persistent storage at a known place of its file: the result code and the
// message of an InvalidResultException, with the row and the column of the node that failed.
#pragma once

#include "internal/oxa/exception.h"
#include "oxa/result.h"
#include "oxa/string.h"

#include <cstdint>
#include <source_location>

namespace oxa::wrappers {

class XmlStorageException : public ExceptionBase<XmlStorageException, ResultCodeException>
{
public:
    XmlStorageException(result_t code, string16_t description, std::uint32_t row, std::uint32_t column,
                        std::source_location where = std::source_location::current());

    const char* what() const noexcept override;

    std::uint32_t Row() const noexcept
    {
        return m_row;
    }
    std::uint32_t Column() const noexcept
    {
        return m_column;
    }

private:
    std::uint32_t m_row;
    std::uint32_t m_column;
};

} // namespace oxa::wrappers
