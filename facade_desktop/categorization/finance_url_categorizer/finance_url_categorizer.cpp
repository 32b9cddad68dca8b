/*
 * Passes HasSitesOfKind straight to the engine, but has CategorizeUrl fill a local record first
 * and moves it to the caller only on success. An engine failure is recorded by TraceEngineFailure
 * and returned as a code, without an exception.
 */
#include "facade_desktop/categorization/finance_url_categorizer/finance_url_categorizer.h"

#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_client.h"
#include "internal/oxa/record_stream.h"
#include "oxa/tracer.h"

#include <source_location>
#include <utility>

namespace wz::categorization::finance_url_categorizer {
namespace {

using services::categorization::finance_url_categorizer::UrlInfo;

// Writes the record in the form of a failed check although nothing is thrown. The expression is
// fixed text, so it does not follow changes to the call.
void TraceEngineFailure(oxa::ITracer* tracer, oxa::result_t code, std::source_location where) noexcept
{
    oxa::tracer::RecordStream record(tracer, oxa::trace_level::Error);
    // A record that tests false takes no output, so the formatting is skipped.
    if (!record) {
        return;
    }
    const oxa::SourceLocation place = oxa::SourceLocation::From(where);
    oxa::tracer::WriteCheckFailure(record, place.file, static_cast<std::int32_t>(place.line),
                                   "m_engine->CategorizeUrl(url, engineUrlInfo)", "OXA_SUCCEEDED(_result)", code);
    record.Commit();
}

} // namespace

FinanceUrlCategorizer::FinanceUrlCategorizer(oxa::IServiceLocator* locator)
    : ObjectRootEx(locator),
      m_engine(oxa::GetInterface<finance_url_categorizer_engine::IFinanceUrlCategorizer>(Locator()))
{}

// Nothing is checked or translated here: the arguments and the result code pass through unchanged.
oxa::result_t FinanceUrlCategorizer::HasSitesOfKind(std::uint32_t kind, std::uint8_t* has) noexcept
{
    return m_engine->HasSitesOfKind(kind, has);
}

oxa::result_t FinanceUrlCategorizer::CategorizeUrl(const char* url, UrlInfo* info) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(url != nullptr && info != nullptr);
        UrlInfo engineUrlInfo;
        const oxa::result_t code = m_engine->CategorizeUrl(url, &engineUrlInfo);
        if (oxa::Failed(code)) {
            // The location is taken here and not in the helper, so that the record points at
            // CategorizeUrl.
            TraceEngineFailure(Tracer(), code, std::source_location::current());
            return code;
        }
        // A move cannot fail: the caller gets the whole answer or none of it.
        *info = std::move(engineUrlInfo);
        return oxa::result::Ok;
    });
}

} // namespace wz::categorization::finance_url_categorizer
