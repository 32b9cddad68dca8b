/*
 * Looks for the phrases of one database in the texts of a web page or a mail message and answers
 * whether one was found. Both sessions need Initialize before their other calls. The HTTP session
 * feeds one lasting PhraseFinder, while each text given to the mail session gets a finder of its
 * own, whose result goes to m_found under the mutex. A found phrase is a pointer into the
 * database, which the session's shared pointer keeps alive.
 */
#include "host/heuristic_engine/engine_sessions.h"

#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "oxa/result.h"

#include <array>
#include <string_view>
#include <utility>

namespace wz::host::heuristic_engine {

namespace {

// How much of a body stream is read at once.
constexpr std::uint32_t BodyBlock = 4096;

std::string_view BytesOf(const engine::ByteRange& chunk) noexcept
{
    return {reinterpret_cast<const char*>(chunk.begin), // NOLINT(*-reinterpret-cast): bytes seen as text
            static_cast<std::size_t>(chunk.end - chunk.begin)};
}

} // namespace

void FillDetails(const Phrase* found, anti_phishing_facade::HeuristicVerdictInfo& details)
{
    // A default Phrase stands in for no detection, so the same assignments overwrite whatever an
    // earlier answer left in `details`.
    const Phrase none;
    const Phrase& phrase = found != nullptr ? *found : none;
    details.silent = phrase.silent ? 1 : 0;
    details.confidence = phrase.confidence;
    details.weight = phrase.weight;
    details.target.assign(phrase.target.begin(), phrase.target.end());
    details.dbStamp = phrase.stamp;
}

void HttpSession::Initialize(std::shared_ptr<const HeuristicDatabase> database)
{
    oxa::Check(database != nullptr);
    // The finder keeps a plain pointer to the database, so it is made before the move empties
    // `database`; m_database then keeps that same object alive.
    m_finder = std::make_unique<PhraseFinder>(*database);
    m_database = std::move(database);
}

oxa::result_t HttpSession::AppendData(const engine::ByteRange* chunk) noexcept
{
    // Two null ends pass as an empty chunk, which the finder skips; one null end alone is refused.
    if (chunk == nullptr || (chunk->begin == nullptr) != (chunk->end == nullptr) || chunk->end < chunk->begin) {
        return oxa::result::InvalidArgument;
    }
    return oxa::AtBoundary(Tracer(), [&] { m_finder->Append(BytesOf(*chunk)); });
}

oxa::result_t HttpSession::GetVerdict(std::uint16_t* verdict) noexcept
{
    if (verdict == nullptr) {
        return oxa::result::InvalidArgument;
    }
    *verdict = m_finder->Found() != nullptr ? PhishingVerdict : 0;
    return oxa::result::Ok;
}

oxa::result_t HttpSession::GetVerdictDetails(anti_phishing_facade::HeuristicVerdictInfo* details) noexcept
{
    if (details == nullptr) {
        return oxa::result::InvalidArgument;
    }
    return oxa::AtBoundary(Tracer(), [&] { FillDetails(m_finder->Found(), *details); });
}

void MailSession::Initialize(std::shared_ptr<const HeuristicDatabase> database)
{
    oxa::Check(database != nullptr);
    m_database = std::move(database);
}

oxa::result_t MailSession::AppendBody(const char* /*charset*/, oxa::IIO* body) noexcept
{
    if (body == nullptr) {
        return oxa::result::InvalidArgument;
    }
    return oxa::AtBoundary(Tracer(), [&] {
        // The stream is the caller's: it is read without the lock.
        PhraseFinder finder(*m_database);
        std::array<char, BodyBlock> block{};
        for (;;) {
            std::uint32_t done = 0;
            oxa::CheckResult(body->Read(block.data(), BodyBlock, &done));
            if (done == 0) {
                break;
            }
            // The finder carries the end of one block into the next, so a phrase cut at byte 4096
            // is still found.
            finder.Append({block.data(), done});
            if (finder.Found() != nullptr) {
                break;
            }
        }
        // Only the result needs the lock. When two threads find phrases at the same time, the one
        // that gets here first sets the details for good.
        const std::lock_guard lock(m_mutex);
        if (m_found == nullptr) {
            m_found = finder.Found();
        }
    });
}

oxa::result_t MailSession::AppendSubject(const char* subject) noexcept
{
    return Look(subject);
}

oxa::result_t MailSession::AppendHeader(const char* name, const char* value, std::uint32_t /*part*/) noexcept
{
    // The name only has to be there: the search covers the value alone, and Look refuses a null
    // value.
    return name == nullptr ? oxa::result::InvalidArgument : Look(value);
}

oxa::result_t MailSession::AddUrl(const char* url, std::uint8_t* ignored) noexcept
{
    if (url == nullptr || ignored == nullptr) {
        return oxa::result::InvalidArgument;
    }
    // A trusted host ends the call before the search. A URL without a host is searched, since
    // Parse admits no empty trusted host.
    if (m_database->Trusts(HostOfUrl(url))) {
        *ignored = 1;
        return oxa::result::Ok;
    }
    *ignored = 0;
    return Look(url);
}

oxa::result_t MailSession::SetObjectOrigin(const char* sender) noexcept
{
    return Look(sender);
}

oxa::result_t MailSession::AppendAttachmentName(const char* name) noexcept
{
    return Look(name);
}

oxa::result_t MailSession::GetVerdict(std::uint16_t* verdict) noexcept
{
    if (verdict == nullptr) {
        return oxa::result::InvalidArgument;
    }
    const std::lock_guard lock(m_mutex);
    *verdict = m_found != nullptr ? PhishingVerdict : 0;
    return oxa::result::Ok;
}

oxa::result_t MailSession::GetVerdictDetails(anti_phishing_facade::HeuristicVerdictInfo* details) noexcept
{
    if (details == nullptr) {
        return oxa::result::InvalidArgument;
    }
    return oxa::AtBoundary(Tracer(), [&] {
        const std::lock_guard lock(m_mutex);
        FillDetails(m_found, *details);
    });
}

oxa::result_t MailSession::Look(const char* text)
{
    if (text == nullptr) {
        return oxa::result::InvalidArgument;
    }
    return oxa::AtBoundary(Tracer(), [&] {
        // A fresh finder for each text keeps a phrase from being pieced together from the end of
        // one part and the start of another.
        PhraseFinder finder(*m_database);
        finder.Append(text);
        const std::lock_guard lock(m_mutex);
        if (m_found == nullptr) {
            m_found = finder.Found();
        }
    });
}

} // namespace wz::host::heuristic_engine
