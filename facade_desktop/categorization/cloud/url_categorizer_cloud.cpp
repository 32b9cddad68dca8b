/*
 * Looks up the category of a URL in the cloud, in two variants: one may go to the network, the
 * other is limited to the cache. A lookup normalizes the URL, asks the analyzer synchronously and
 * turns the answer into the facade's verdict. Both variants share one lookup helper that throws on
 * failure, and their GetVerdict runs it inside a boundary call, because a noexcept method must not
 * let the throw out. Analyzer and normalizer are fetched at construction and kept, so a locator
 * that lacks either makes creation fail, not the first lookup.
 */
#include "facade_desktop/categorization/cloud/cloud_categorizers.h"
#include "facade_desktop/categorization/cloud/url_normalizer.h"
#include "facade_desktop/categorization/cloud/wcc_analyzers.h"
#include "facade_desktop/categorization/verdict/verdict_model.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_base.h"
#include "internal/oxa/object_client.h"
#include "internal/oxa/record_stream.h"

#include <memory>

namespace wz::categorization::web_content_categorizer_facade {
namespace {

namespace wcc = url_reputation::wcc;

// One synchronous category analyzer of the cloud, asked with URLs in the cloud's form.
class CloudLookup
{
public:
    CloudLookup(oxa::IServiceLocator* locator, url_reputation::AnalyzerMode mode)
        : m_analyzer(internal::MakeWccAnalyzer(locator, mode)),
          m_normalizer(helpers::url_normalizer::CreateUrlNormalizer(locator))
    {}

    // Returns once the answer is in; a failed lookup throws with its code.
    wcc::Response Ask(const oxa::string16_t& url) const
    {
        // Starts as uncategorized with nothing in it, so a field that the analyzer leaves alone
        // still has a defined value.
        wcc::Response answer{wcc::Status::Uncategorized, {}, false};
        // Normalize runs first and throws by itself, so a URL that cannot be normalized never
        // reaches the analyzer.
        oxa::CheckResult(m_analyzer->Analyze(m_normalizer->Normalize(url), answer));
        return answer;
    }

private:
    const oxa::objptr_t<wcc::ICloudAnalyzer> m_analyzer;
    // Constness of the pointer does not extend to its target, which is why the const Ask can call
    // the non-const Normalize.
    const std::unique_ptr<helpers::url_normalizer::IUrlNormalizer> m_normalizer;
};

// Asks the cache, then the cloud: blocks its caller until the cloud has answered.
class UrlCategorizerCloud : public IUrlCategorizer2,
                            public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                            oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<IUrlCategorizer2>;

    explicit UrlCategorizerCloud(oxa::IServiceLocator* locator)
        : ObjectRootEx(locator), m_lookup(locator, url_reputation::AnalyzerMode::CacheAndCloud)
    {}

    oxa::result_t GetVerdict(const oxa::string16_t& url, OptionalVerdict& verdict) noexcept override
    {
        // The verdict is assigned only after lookup and conversion have both succeeded, so a
        // failed lookup leaves the caller's old value in place.
        return oxa::AtBoundary(Tracer(), [&] { verdict = FromCloudAnswer(m_lookup.Ask(url)); });
    }

private:
    const CloudLookup m_lookup;
};

// Asks the cache alone: never waits for the network.
class UrlCategorizerCloudCache : public IUrlCategorizer2,
                                 public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                                 oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<IUrlCategorizer2>;

    explicit UrlCategorizerCloudCache(oxa::IServiceLocator* locator)
        : ObjectRootEx(locator), m_lookup(locator, url_reputation::AnalyzerMode::CacheOnly)
    {}

    oxa::result_t GetVerdict(const oxa::string16_t& url, OptionalVerdict& verdict) noexcept override
    {
        return oxa::AtBoundary(Tracer(), [&] {
            static constexpr const char* Method =
                "wz::categorization::web_content_categorizer_facade::UrlCategorizerCloudCache::GetVerdict";
            const wcc::Response answer = m_lookup.Ask(url);
            // A miss is no error: the call succeeds and hands back an empty verdict, which also
            // wipes whatever the caller's variable held before. A failed lookup does not get here,
            // since Ask has thrown.
            if (!answer.isValid) {
                oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, Method, ": Cache miss", " url: ", url);
                verdict = {};
                return;
            }
            verdict = FromCloudAnswer(answer);
            oxa::tracer::RecordStream record(Tracer(), oxa::trace_level::Info);
            // The verdict's text is built only if the record is active, so a hit costs no
            // formatting when it is not traced.
            if (record) {
                record << Method << ": Cache hit, verdict: " << ToString(verdict.verdict) << " url: " << url;
                record.Commit();
            }
        });
    }

private:
    const CloudLookup m_lookup;
};

template <class Categorizer>
oxa::objptr_t<IUrlCategorizer2> Create(oxa::IServiceLocator* locator)
{
    oxa::Object<Categorizer, oxa::LocatorObjectFactory>* created = nullptr;
    // Must come before Adopt: on failure it throws, and no pointer from a failed creation is
    // wrapped.
    oxa::CheckResult(oxa::CreateLocatorObject<Categorizer>(locator, &created));
    // Takes over the reference that creation handed out; nothing else here releases it.
    return oxa::objptr_t<IUrlCategorizer2>::Adopt(created);
}

} // namespace

oxa::objptr_t<IUrlCategorizer2> CreateUrlCategorizerCloud(oxa::IServiceLocator* locator)
{
    return Create<UrlCategorizerCloud>(locator);
}

oxa::objptr_t<IUrlCategorizer2> CreateUrlCategorizerCloudCache(oxa::IServiceLocator* locator)
{
    return Create<UrlCategorizerCloudCache>(locator);
}

} // namespace wz::categorization::web_content_categorizer_facade
