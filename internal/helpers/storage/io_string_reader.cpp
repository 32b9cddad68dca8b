#include "internal/helpers/storage/io_string_reader.h"

#include "internal/oxa/exception.h"

#include <algorithm>
#include <iterator>

namespace wz::helpers {

namespace {

constexpr char LineFeed = '\n';

} // namespace

IoStringReader::IoStringReader(oxa::IIO* io) : m_io(io)
{
    oxa::Check(io != nullptr);
    oxa::CheckResult(m_io->GetSize(&m_size));
}

bool IoStringReader::ReadLine(oxa::string8_t& line)
{
    line.clear();
    while (m_readIndex < m_filled || Refill()) {
        const auto begin = std::next(m_buffer.begin(), m_readIndex);
        const auto end = std::next(m_buffer.begin(), m_filled);
        const auto lineEnd = std::find(begin, end, LineFeed);
        line.append(begin, lineEnd);
        m_readIndex = static_cast<std::uint32_t>(std::distance(m_buffer.begin(), lineEnd));
        if (lineEnd != end) {
            ++m_readIndex;
            return true;
        }
    }
    return !line.empty();
}

bool IoStringReader::Refill()
{
    if (m_taken >= m_size) {
        return false;
    }
    const auto wanted = static_cast<std::uint32_t>(std::min<std::uint64_t>(BufferSize, m_size - m_taken));
    std::uint32_t done = 0;
    oxa::CheckResult(m_io->Read(m_buffer.data(), wanted, &done));
    oxa::Check(done == wanted);
    m_taken += wanted;
    m_readIndex = 0;
    m_filled = wanted;
    return true;
}

} // namespace wz::helpers
