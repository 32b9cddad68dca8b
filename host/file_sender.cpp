/*
 * Records size questions and offered files, and gives the answers that were set beforehand.
 * m_mutex guards those answers, which setters may change while other threads call.
 */
#include "host/file_sender.h"

#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"

#include <utility>

namespace wz::host {

namespace {

constexpr std::uint32_t ReadPiece = 64 * 1024;

// Reads from the current position, without rewinding, until a read delivers 0 bytes; a short read
// is not taken for the end.
std::string RestOf(oxa::IIO& data)
{
    std::string bytes;
    std::string piece(ReadPiece, '\0');
    for (;;) {
        std::uint32_t done = 0;
        oxa::CheckResult(data.Read(piece.data(), ReadPiece, &done));
        if (done == 0) {
            return bytes;
        }
        // Only `done` bytes are new; the rest of `piece` may be left from the read before.
        bytes.append(piece, 0, done);
    }
}

} // namespace

oxa::result_t FileSender::GetSizeLimit(const char16_t* first, const char16_t* last, std::uint32_t* limit) noexcept
{
    // Equal pointers are accepted and mean an empty URL.
    if (first == nullptr || last < first || limit == nullptr) {
        return oxa::result::InvalidArgument;
    }
    return oxa::AtBoundarySilently([&] {
        std::u16string url(first, last);
        m_limitAsked.Add(std::move(url));
        const std::lock_guard lock(m_mutex);
        *limit = m_limit;
        return m_limitResult;
    });
}

oxa::result_t FileSender::SendFile(oxa::IIO* data, const char16_t* first, const char16_t* last,
                                   std::uint32_t flags) noexcept
{
    if (data == nullptr || first == nullptr || last < first) {
        return oxa::result::InvalidArgument;
    }
    return oxa::AtBoundarySilently([&] {
        // The data is read before the lock is taken, so a slow source does not hold up other
        // callers.
        SentFile file{std::u16string(first, last), RestOf(*data), flags};
        const std::lock_guard lock(m_mutex);
        m_sent.Add(std::move(file));
        return m_sendFailure;
    });
}

void FileSender::SetLimitAnswer(oxa::result_t result, std::uint32_t limit)
{
    // One lock covers both values, so GetSizeLimit never pairs a new result with an old limit.
    const std::lock_guard lock(m_mutex);
    m_limitResult = result;
    m_limit = limit;
}

void FileSender::FailSending(oxa::result_t code)
{
    const std::lock_guard lock(m_mutex);
    m_sendFailure = code;
}

std::vector<std::u16string> FileSender::LimitAsked() const
{
    return m_limitAsked.All();
}

std::vector<SentFile> FileSender::Sent() const
{
    return m_sent.All();
}

} // namespace wz::host
