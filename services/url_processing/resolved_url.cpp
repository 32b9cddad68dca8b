/*
 * Answers a match from the URL's own text, from the URLs rebuilt with DNS answers, or from both in
 * turn. Both public methods go through MatchByHostForm, which asks the matcher what kind of hosts
 * its masks name and compares that with the URL's own host. The resolved way fills m_resolvedUrls
 * on first use and then hands the whole list to the matcher. Failures travel as exceptions inside
 * and leave as result codes at the public methods.
 */
#include "services/url_processing/resolved_url.h"

#include "internal/oxa/boundary.h"
#include "internal/oxa/convert_utf.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/record_stream.h"

#include <cstdint>
#include <utility>

namespace wz::services::url_processing {
namespace {

constexpr const char* CacheMethod = "wz::services::url_processing::ResolvedUrl::TryInitializeResolvedUrlsCache";

// Where a match looks for its answer. The last way turns to the resolved URLs only if the URL's
// own text does not match.
enum class Way : std::uint8_t
{
    Direct,
    Resolved,
    DirectThenResolved,
};

// Answers by DNS count only where the masks and the URL name hosts differently; a matcher whose
// masks mix both kinds, or that gives no known form, gets the URL as it is first.
Way ChooseWay(MaskHostForm form, bool hostIsIPv4) noexcept
{
    switch (form) {
    // A host of stars alone accepts names and addresses alike, so a lookup could add nothing.
    case MaskHostForm::AnyHost:
        return Way::Direct;
    case MaskHostForm::IpAddress:
        return hostIsIPv4 ? Way::Direct : Way::Resolved;
    case MaskHostForm::DomainName:
        return hostIsIPv4 ? Way::Resolved : Way::Direct;
    case MaskHostForm::WildcardHost:
        break;
    }
    return Way::DirectThenResolved;
}

void TraceAnswers(oxa::ITracer* tracer, const oxa::string16_t& host,
                  const oxa::types::vector_t<oxa::string8_t>& answers) noexcept
{
    oxa::tracer::RecordStream record(tracer, oxa::trace_level::Info);
    if (!record) {
        return;
    }
    record << CacheMethod << ": Host " << host << " resolved to " << "{ ";
    const char* separator = "";
    for (const auto& answer : answers) {
        record << separator << answer;
        separator = ", ";
    }
    record << " }";
    record.Commit();
}

} // namespace

ResolvedUrl::ResolvedUrl(oxa::IServiceLocator* locator) : Url(locator)
{}

// The resolver is tested at each match that needs it. The factory is called without a test, so it
// must be present whenever a resolver is.
void ResolvedUrl::Init(UrlData data, wz::services::IHostResolver* resolver, IUrlFactory* factory) noexcept
{
    Url::Init(std::move(data));
    m_resolver = resolver;
    m_factory = factory;
}

oxa::result_t ResolvedUrl::Match(IUrlMatcher* matcher, bool* matched) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        // Checked before the matcher is asked anything. The result is written only after the match
        // returns, so a failure leaves the caller's value as it was.
        oxa::Check(matcher != nullptr && matched != nullptr);
        *matched = MatchByHostForm(*matcher, nullptr);
    });
}

oxa::result_t ResolvedUrl::MatchWithMask(IUrlMatcher* matcher, bool* matched, oxa::string16_t* mask) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(matcher != nullptr && matched != nullptr && mask != nullptr);
        *matched = MatchByHostForm(*matcher, mask);
    });
}

bool ResolvedUrl::MatchByHostForm(IUrlMatcher& matcher, oxa::string16_t* mask)
{
    // A matcher that succeeds without setting a form is treated as one with mixed masks, and both
    // ways are tried.
    MaskHostForm form = MaskHostForm::WildcardHost;
    oxa::CheckResult(matcher.GetMaskHostForm(&form));
    switch (ChooseWay(form, Data().hostIsIPv4)) {
    case Way::Direct:
        return MatchDirect(matcher, mask);
    case Way::Resolved:
        return MatchResolved(matcher, mask);
    case Way::DirectThenResolved:
        break;
    }
    // The order matters: a match on the URL's own text costs no lookup and needs no resolver. If
    // it does not match and there is no resolver, the call fails instead of answering false.
    return MatchDirect(matcher, mask) || MatchResolved(matcher, mask);
}

bool ResolvedUrl::MatchDirect(IUrlMatcher& matcher, oxa::string16_t* mask) const
{
    bool matched = false;
    oxa::CheckResult(mask != nullptr ? matcher.MatchWithMask(Data().normalized, &matched, mask)
                                     : matcher.Match(Data().normalized, &matched));
    return matched;
}

bool ResolvedUrl::MatchResolved(IUrlMatcher& matcher, oxa::string16_t* mask)
{
    // Without a resolver there is nothing to match by; the cache stays unbuilt.
    oxa::Check(m_resolver.Get() != nullptr);
    // The flag drops before the lookup starts. Were it cleared afterwards, a throw while the cache
    // is built would make each later match block on the resolver again.
    if (std::exchange(m_resolveOnFirstMatch, false)) {
        TryInitializeResolvedUrlsCache();
    }
    bool matched = false;
    if (mask != nullptr) {
        // Needed for the call only: it would name a rebuilt URL, and the caller asked for the
        // mask.
        oxa::string16_t matchedUrl;
        oxa::CheckResult(matcher.MatchAnyWithMask(m_resolvedUrls, &matched, &matchedUrl, mask));
    } else {
        oxa::CheckResult(matcher.MatchAny(m_resolvedUrls, &matched));
    }
    return matched;
}

void ResolvedUrl::TryInitializeResolvedUrlsCache()
{
    const UrlData& data = Data();
    oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, CacheMethod, ": Resolve host ", data.components.host, "...");
    const oxa::string8_t host = wz::helpers::text::CastToUtf8(data.components.host);

    oxa::types::vector_t<oxa::string8_t> answers;
    const oxa::result_t looked =
        data.hostIsIPv4 ? m_resolver->ReverseLookup(host, &answers) : m_resolver->Lookup(host, &answers);
    // Traced, not thrown: the match goes on with an empty list. Errors further down do throw and
    // fail the match that started the lookup.
    if (oxa::Failed(looked)) {
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Error, CacheMethod,
                           data.hostIsIPv4 ? ": ReverseLookup failed with error " : ": Lookup failed with error ",
                           looked);
        return;
    }
    TraceAnswers(Tracer(), data.components.host, answers);

    // Collected apart and moved into the member at the end, so a throw halfway leaves the cache
    // empty, not partly filled.
    oxa::types::vector_t<oxa::string16_t> resolved;
    resolved.reserve(answers.size());
    // One copy serves all rounds, since only the host changes; scheme, port, path and the rest
    // carry over.
    UrlComponentTexts components = data.components;
    for (const auto& answer : answers) {
        components.host = wz::helpers::text::ToUtf16(answer);
        oxa::objptr_t<IUrl> url;
        // The factory normalizes the rebuilt text, which gives the matcher the same canonical form
        // as a direct match.
        oxa::CheckResult(m_factory->CreateUrlFromComponents(components, url.Receive()));
        oxa::string16_t text;
        oxa::CheckResult(url->GetNormalizedUrl(&text));
        resolved.push_back(std::move(text));
    }
    m_resolvedUrls = std::move(resolved);
}

} // namespace wz::services::url_processing
