/*
 * Builds the page in two stages. Prepare writes the texts that are the same for every request into
 * the stored template once. GetResponse then fills a copy with the request's URL, digest, link,
 * source text and colours, so one request leaves nothing behind for the next. SetInputs must have
 * run before Prepare, since Prepare works on the template and localizer it stores.
 */
#include "facade_desktop/common/response_provider/anti_phishing/anti_phishing_page.h"

#include "facade_desktop/common/response_provider/frame/page_text.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/record_stream.h"

#include <cstdint>

namespace wz::anti_phishing::http {
namespace {

using wz::response_provider::PageText;

// A heuristic verdict may be wrong, and its page says so in amber rather than red.
struct Colours
{
    const char* title;
    const char* panel;
};

constexpr Colours HeuristicColours{"#DC9C00", "#FFC02D"};
constexpr Colours CertainColours{"#BF0A0A", "#E33630"};

// The key of the source's text; an unknown source is traced and asks for the empty key, which the
// host may know.
const char* SourceKey(oxa::ITracer* tracer, ResponseDetectSource source)
{
    switch (source) {
    case ResponseDetectSource::Database:
        return "DetectDatabase";
    case ResponseDetectSource::Heuristic:
        return "DetectHeuristic";
    case ResponseDetectSource::Cloud:
        return "DetectCloud";
    // Undefined leaves the switch just as a value outside the enumeration does, so both are traced
    // with their raw number.
    case ResponseDetectSource::Undefined:
        break;
    }
    oxa::tracer::Trace(tracer, oxa::trace_level::Error,
                       "Unknown detect source, raw value: ", static_cast<std::uint32_t>(source));
    return "";
}

} // namespace

ResponseProvider::ResponseProvider(oxa::IServiceLocator* locator) : PageProviderBase(locator)
{}

void ResponseProvider::Prepare()
{
    // The form that does not throw, unlike the category pages' Prepare: an exception here would
    // leave MakePageProvider, and there would be no block page at all.
    if (!TryApplyProductNames()) {
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Error,
                           "failed to resolve product name. See previous messages for details.");
    }
    ApplyWebAvTexts();
}

oxa::result_t ResponseProvider::GetResponse(const ResponseRequest* request, oxa::string8_t* page) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(request != nullptr && page != nullptr);
        PageText text(Template().view());
        text.ReplaceWithValue("%URLTOREPORT%", response_provider::EscapeHtml(request->url.view()).view());
        text.ReplaceWithValue("%URLTOREPORTDIGEST%", response_provider::MakeUrlDigest(request->url.view()).view());
        text.ReplaceWithValue("%FALSEPOSITIVEWARNURL%",
                              response_provider::EscapeLink(request->falsePositiveUrl.view()).view());
        LocalizeKey(text, "FalsePositiveWarn");
        // This Get throws when the localizer fails, which ends the lambda before `page` is
        // assigned; the LocalizeKey calls around it leave their placeholder and go on.
        text.Replace("%DETECTSOURCE%", Texts().Get(oxa::string8_t(SourceKey(Tracer(), request->detectSource))).view());
        LocalizeKey(text, "MessageGeneratedTimestamp");

        // Amber is for Heuristic alone. Cloud, Database and an unknown source take the red pair,
        // so a Cloud verdict gets the title #BF0A0A and the panel #E33630.
        const Colours colours =
            request->detectSource == ResponseDetectSource::Heuristic ? HeuristicColours : CertainColours;
        text.ReplaceWithValue("%TITLE_BACKGROUND%", colours.title);
        text.ReplaceWithValue("%PANEL_BACKGROUND%", colours.panel);
        *page = text.Text();
    });
}

} // namespace wz::anti_phishing::http
