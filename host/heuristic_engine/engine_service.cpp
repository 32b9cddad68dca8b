/*
 * Builds an engine service from a database stream and lets it create HTTP and mail sessions.
 * EngineServiceFactory reads and parses the whole stream, then passes the result to a new
 * EngineService. The service is its own factory for both kinds of session, and each session is
 * given the same shared, constant database.
 */
#include "host/heuristic_engine/engine_service.h"

#include "host/heuristic_engine/engine_sessions.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_client.h"
#include "oxa/result.h"

#include <array>
#include <string>
#include <utility>

namespace wz::host::heuristic_engine {

namespace {

constexpr std::uint32_t ReadBlock = 4096;

// Rewinds first, so the caller's position in the stream does not matter, and leaves the stream at
// its end.
std::string ReadWhole(oxa::IIO& io)
{
    oxa::CheckResult(io.Seek(oxa::IIO::FromBegin, 0, nullptr));
    std::string text;
    std::array<char, ReadBlock> block{};
    for (;;) {
        std::uint32_t done = 0;
        oxa::CheckResult(io.Read(block.data(), ReadBlock, &done));
        if (done == 0) {
            return text;
        }
        // The explicit length keeps zero bytes in the text and leaves out what an earlier, longer
        // read left in the block.
        text.append(block.data(), done);
    }
}

} // namespace

// Must have run before a session is created, since sessions are given m_database as it stands.
void EngineService::Initialize(std::shared_ptr<const HeuristicDatabase> database)
{
    oxa::Check(database != nullptr);
    m_database = std::move(database);
}

// No object is created: the caller gets this service under another interface, with a reference
// added that the caller must release.
oxa::result_t EngineService::GetHttpSessionFactory(engine::IHttpSessionFactory** factory) noexcept
{
    if (factory == nullptr) {
        return oxa::result::InvalidArgument;
    }
    *factory = this;
    (*factory)->AddRef();
    return oxa::result::Ok;
}

oxa::result_t EngineService::GetMailSessionFactory(engine::IMailSessionFactory** factory) noexcept
{
    if (factory == nullptr) {
        return oxa::result::InvalidArgument;
    }
    *factory = this;
    (*factory)->AddRef();
    return oxa::result::Ok;
}

oxa::result_t EngineService::CreateSession(const engine::ProtectionLevel* level, const char* url,
                                           const engine::HeaderList* headers, engine::IHttpSession** session) noexcept
{
    return CreateSessionWithOptions(level, url, headers, 0, session);
}

// `level` and `url` must be given but are not read further, and `headers` and `options` are
// ignored, so `headers` may be null. A session depends on the database alone.
oxa::result_t EngineService::CreateSessionWithOptions(const engine::ProtectionLevel* level, const char* url,
                                                      const engine::HeaderList* /*headers*/, std::uint32_t /*options*/,
                                                      engine::IHttpSession** session) noexcept
{
    if (level == nullptr || url == nullptr || session == nullptr) {
        return oxa::result::InvalidArgument;
    }
    // The pointer is written only once the session exists, and Detach leaves its reference to the
    // caller.
    return oxa::AtBoundary(Tracer(), [&] {
        *session = oxa::MakeLocatorObject<engine::IHttpSession, HttpSession>(Locator(), m_database).Detach();
    });
}

oxa::result_t EngineService::CreateSession(const engine::ProtectionLevel* level,
                                           engine::IMailSession** session) noexcept
{
    if (level == nullptr || session == nullptr) {
        return oxa::result::InvalidArgument;
    }
    return oxa::AtBoundary(Tracer(), [&] {
        *session = oxa::MakeLocatorObject<engine::IMailSession, MailSession>(Locator(), m_database).Detach();
    });
}

oxa::result_t EngineServiceFactory::CreateService(oxa::IIO* database, engine::IAntiPhishingService** service) noexcept
{
    if (database == nullptr || service == nullptr) {
        return oxa::result::InvalidArgument;
    }
    return oxa::AtBoundary(Tracer(), [&] {
        // Reading and parsing come before the service is made, so `*service` is written only after
        // the database has been parsed.
        auto parsed = HeuristicDatabase::Parse(ReadWhole(*database));
        *service =
            oxa::MakeLocatorObject<engine::IAntiPhishingService, EngineService>(Locator(), std::move(parsed)).Detach();
    });
}

} // namespace wz::host::heuristic_engine
