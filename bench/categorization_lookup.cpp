#include "bench/categorization_lookup.h"

#include "host/module.h"
#include "host/module_services.h"
#include "host/stand_in_host.h"
#include "oxa/objptr.h"
#include "oxa/string.h"
#include "oxa/vector.h"
#include "wz/categorization/facade.h"

#include <array>
#include <cstdint>
#include <string>
#include <utility>

namespace wz::bench {

namespace {

namespace facade = wz::categorization::web_content_categorizer_facade;

constexpr const char16_t* PaymentUrl = u"http://pay.example.com/";
// The categories that the sources give the URL: the cloud's 3 and 7, the engine's 7, the finance
// engine's 16.
constexpr std::array<std::uint32_t, 3> PaymentCategories{16, 7, 3};
// Filler IDs count up from here: no source gives any of them to the URL.
constexpr std::uint32_t FillerBase = 1000;
constexpr std::uint32_t TracingOff = 0;
constexpr std::uint32_t LookupMask = facade::source::Local | facade::source::CloudCache;

// The URL's categories, then filler IDs up to `size`.
oxa::types::vector_t<std::uint32_t> CategoryFilterOf(std::size_t size)
{
    oxa::types::vector_t<std::uint32_t> categories;
    categories.reserve(static_cast<oxa::types::vector_t<std::uint32_t>::size_type>(size));
    for (const std::uint32_t category : PaymentCategories) {
        categories.push_back(category);
    }
    for (std::uint32_t filler = FillerBase; categories.size() < size; ++filler) {
        categories.push_back(filler);
    }
    return categories;
}

facade::CategoryEntry Conclusive(std::uint32_t category, facade::ConclusiveCategoryReason reason)
{
    return {category, static_cast<std::int8_t>(reason)};
}

facade::OptionalVerdict ExpectedVerdict()
{
    using Reason = facade::ConclusiveCategoryReason;
    facade::OptionalVerdict expected;
    expected.present = 1;
    expected.verdict.conclusiveCategories = {Conclusive(3, Reason::Cloud), Conclusive(7, Reason::UrlDatabase),
                                             Conclusive(7, Reason::Cloud), Conclusive(16, Reason::UrlDatabase)};
    return expected;
}

} // namespace

// Declared in the order of their lifetimes: the module's objects go first, then the host, then the
// module.
struct CategorizationLookup::Host
{
    host::Module module;
    std::unique_ptr<host::StandInHost> host;
    oxa::objptr_t<facade::IUrlCategorizerFactory2> factory;
    oxa::objptr_t<facade::IUrlCategorizer2> categorizer;
    const oxa::string16_t url{PaymentUrl};
    const facade::OptionalVerdict expected = ExpectedVerdict();
    facade::OptionalVerdict verdict;
    std::size_t filterSize = 0;
    std::string failure;

    // The facade of the module's, constructed with the filter; its URL categorizer factory.
    bool MakeFacade(std::size_t size)
    {
        oxa::objptr_t<facade::IConstruct> construct;
        facade::Settings settings;
        settings.useCategoryFilter = 1;
        settings.categories = CategoryFilterOf(size);
        filterSize = settings.categories.size();
        oxa::objptr_t<facade::IWebContentCategorizer2> filtered;
        if (oxa::Failed(
                host::CreateModuleObject(module, host->Locator(), facade::WebContentCategorizerClassId, construct)) ||
            oxa::Failed(construct->Construct(settings)) || oxa::Failed(host::QueryModuleObject(*construct, filtered)) ||
            oxa::Failed(filtered->GetUrlCategorizerFactory(factory.Receive()))) {
            failure = "the module did not make a categorizer facade with the filter";
            return false;
        }
        return true;
    }

    // One lookup of the URL by a new cloud categorizer: the cloud answers it and its cache keeps
    // the answer.
    bool AskTheCloud()
    {
        oxa::objptr_t<facade::IUrlCategorizer2> cloud;
        facade::OptionalVerdict answer;
        if (oxa::Failed(factory->CreateUrlCategorizer(facade::source::Cloud, nullptr, cloud.Receive())) ||
            oxa::Failed(cloud->GetVerdict(url, answer)) || answer.present == 0) {
            failure = "the cloud categorizer did not know the URL";
            return false;
        }
        return true;
    }
};

CategorizationLookup::CategorizationLookup(std::size_t filterSize) : m_host(std::make_unique<Host>())
{
    std::string& failure = m_host->failure;
    if (oxa::Failed(host::Module::Load(WZ_MODULE_PATH, m_host->module, failure))) {
        return;
    }
    host::StandInHostOptions options;
    options.dataFolder = WZ_HOST_DATA_DIR;
    options.traceLevel = TracingOff;
    options.keepRecords = false;
    // The host offers categorization with any feature; anti-malware is the one with the least to
    // start, and its filters see no exchange here.
    options.antiPhishing = false;
    options.antiBanner = false;
    options.SwitchOffSiteControl();
    if (oxa::Failed(host::StandInHost::Start(m_host->module, options, m_host->host, failure))) {
        return;
    }
    if (!m_host->MakeFacade(filterSize)) {
        return;
    }
    const std::size_t before = CloudLookups();
    if (!m_host->AskTheCloud()) {
        return;
    }
    if (CloudLookups() != before + 1) {
        failure = "the cloud categorizer did not ask the cloud once";
        return;
    }
    if (oxa::Failed(m_host->factory->CreateUrlCategorizer(LookupMask, nullptr, m_host->categorizer.Receive()))) {
        failure = "the facade did not make a categorizer of the local engine and the cloud cache";
        return;
    }
    const std::size_t lookups = CloudLookups();
    if (oxa::Failed(Lookup())) {
        failure = "the lookup failed";
    } else if (!VerdictIsExpected()) {
        failure = "the lookup did not give the merged verdict of the engines and the cloud cache";
    } else if (CloudLookups() != lookups) {
        failure = "the lookup asked the cloud";
    }
}

CategorizationLookup::~CategorizationLookup() = default;

const std::string& CategorizationLookup::Failure() const noexcept
{
    return m_host->failure;
}

oxa::result_t CategorizationLookup::Lookup()
{
    return m_host->categorizer->GetVerdict(m_host->url, m_host->verdict);
}

bool CategorizationLookup::VerdictIsExpected() const
{
    return m_host->verdict == m_host->expected;
}

std::size_t CategorizationLookup::FilterSize() const noexcept
{
    return m_host->filterSize;
}

std::uint32_t CategorizationLookup::HostAllocations() const
{
    return m_host->host->Core().allocator.Requests();
}

std::size_t CategorizationLookup::CloudLookups() const
{
    return m_host->host->Cloud()->Lookups();
}

} // namespace wz::bench
