#include "internal/helpers/url_database_link/url_database_link.h"

#include "internal/oxa/exception.h"
#include "internal/oxa/object_client.h"
#include "internal/oxa/record_stream.h"

namespace wz::helpers {
namespace {

namespace lazy = lazy_initializer;

constexpr std::uint32_t NotFound = 1;
constexpr std::uint32_t White = 2;
constexpr std::uint32_t Black = 3;

} // namespace

UrlDatabaseLink::UrlDatabaseLink(oxa::IServiceLocator* locator, oxa::ITracer* tracer) noexcept
    : m_locator(locator), m_tracer(tracer)
{}

void UrlDatabaseLink::Start(std::uint32_t startValue, lazy::ILazyInitializedObject* target)
{
    switch (startValue) {
    case lazy::OnDemandStartMode:
        oxa::tracer::Trace(m_tracer, oxa::trace_level::Info, lazy::OnDemandStartTrace);
        return;
    case lazy::AtStartupStartMode:
        oxa::tracer::Trace(m_tracer, oxa::trace_level::Info, lazy::AtStartupStartTrace);
        Link();
        return;
    default:
        // The old timer goes before the new one is armed. Not under the database's lock: the old
        // initializer waits for an initialization that is taking it.
        m_initializer.reset();
        m_initializer = lazy::CreateInitializer(m_locator, target, startValue);
        return;
    }
}

void UrlDatabaseLink::Link()
{
    static_cast<void>(Database());
}

oxa::result_t UrlDatabaseLink::Match(const oxa::string8_t& url, antimalware::UrlMatchResult& result)
{
    const auto database = Database();
    // NotFound and no detail, unless the database says otherwise.
    result = {};
    const oxa::result_t code = database->MatchUrl(url.c_str(), &result);
    if (oxa::Succeeded(code)) {
        // "Unknown" included, anything else is no verdict at all.
        oxa::Check(result.verdict == NotFound || result.verdict == White || result.verdict == Black);
    }
    return code;
}

oxa::result_t UrlDatabaseLink::Info(antimalware::DatabaseInfo& info)
{
    const auto database = Database();
    antimalware::DatabaseInfo answered{};
    const oxa::result_t code = database->GetDatabaseInfo(&answered);
    if (oxa::Succeeded(code)) {
        info = answered;
    }
    return code;
}

oxa::objptr_t<antimalware::IUrlMatchingDatabase> UrlDatabaseLink::Database()
{
    const auto database = m_database.Lock();
    if (!*database) {
        *database = oxa::GetInterface<antimalware::IUrlMatchingDatabase>(m_locator);
    }
    return *database;
}

} // namespace wz::helpers
