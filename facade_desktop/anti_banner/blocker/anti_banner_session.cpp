/*
 * Runs banner blocking for one user: it judges single requests and supplies the browser
 * integration with CSS selectors. Analyze consults the user's own lists first and the rule
 * engine's URL analyzer second. SetSettings has the analyzer and the CSS rules provider made anew
 * and swaps both under m_lock; readers copy a pointer under that lock and use it outside. Selector
 * updates arrive through a receiver proxy, which is marked ready as the last step of Initialize
 * and detached in FinalRelease.
 */
#include "facade_desktop/anti_banner/blocker/anti_banner_session.h"

#include "facade_desktop/anti_banner/blocker/verdict_mapping.h"
#include "facade_desktop/anti_banner/events/browser_banner_events.h"
#include "internal/helpers/principal_id/principal_id_converters.h"
#include "internal/helpers/url/url_normalization.h"
#include "internal/oxa/convert_utf.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_client.h"
#include "internal/oxa/record_stream.h"

#include <cstdint>
#include <mutex>
#include <utility>

namespace wz::anti_banner {
namespace {

using anti_banner_facade::RequestInfo;
using anti_banner_facade::Verdict;
using anti_banner_facade::VerdictReason;
using browser_integration::anti_banner::CssBlockingSessionClients;
using browser_integration::anti_banner::SelectorGroup;
using browser_integration::anti_banner::SelectorGroups;

// The form in which URLs meet the filter lists' patterns.
constexpr std::uint32_t RuleEngineNormalization = 0;
// The value of every group this module hands the browser integration.
constexpr std::uint32_t SelectorGroupValue = 0;

// The whole list goes into a single group. An empty list still gives one group, with no selectors
// in it, and not an empty set of groups.
SelectorGroups GroupOf(const Selectors& selectors)
{
    SelectorGroups groups;
    groups.push_back(SelectorGroup{SelectorGroupValue, selectors});
    return groups;
}

} // namespace

AntiBannerSession::AntiBannerSession(oxa::IServiceLocator* locator) : ObjectRootEx(locator)
{}

AntiBannerSession::~AntiBannerSession()
{
    oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "wz::anti_banner::AntiBannerSession::~AntiBannerSession",
                       ", userId = ", m_userText);
}

// The order matters, since each step uses what earlier ones made: the user lists need the settings
// holder, the browser's provider needs the user lists, the events object needs the proxy, and the
// rules providers need the events object. The browser session comes last because it is given the
// first selectors and both client objects.
void AntiBannerSession::Initialize(const oxa::bytes_t& user, AntiBannerSessionSettings settings,
                                   const BannerBlockerServices& services)
{
    m_user = user;
    m_userText = helpers::ConvertSidToString(user);
    m_rulesProviderFactory = services.rulesProviderFactory;
    m_urlTextNormalizer = services.urlTextNormalizer;
    // The holder is shared with the user lists, so a later SetSettings works on the same object
    // they were given and they need not be rebuilt.
    m_settings = std::make_shared<AntiBannerSessionSettingsHolder>(std::move(settings));
    m_userLists = std::make_shared<const UserListAnalyzer>(oxa::objptr_t<oxa::ITracer>(Tracer()), services.urlFactory,
                                                           m_settings);
    m_browserEvents = CreateBrowserBannerEvents(Locator(), services.eventSink, m_userText);
    m_browserRulesProvider = CreateSessionBasedRulesProvider(Locator(), m_userLists);
    // The proxy is given the session itself and no owning pointer, so it must be cut off before
    // the session goes; FinalRelease does that.
    m_receiverProxy = std::make_shared<CssRulesEventsReceiverProxy>(oxa::objptr_t<oxa::ITracer>(Tracer()), *this);
    oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "wz::anti_banner::AntiBannerSession::AntiBannerSession",
                       ", userId = ", m_userText);
    m_cssRulesEvents = CreateCssRulesEvents(Locator(), m_receiverProxy);

    // Read back from the holder, because `settings` was moved into it above and no longer has a
    // dependable value.
    ApplyRulesProviders(m_settings->GetSettings());
    UpdateBrowserRulesProvider();
    CreateCssBlockingSession(*services.cssBlockingSessionFactory);
}

void AntiBannerSession::FinalRelease() noexcept
{
    // The selector providers, and the events object they call, may outlive the session.
    if (m_receiverProxy) {
        // The proxy is null when Initialize threw before making it, hence the test. After this
        // call the proxy must no longer lead to the session.
        m_receiverProxy->Detach();
    }
}

// Returns no verdict for a request without a referer, since both the lists and the engine judge a
// URL together with the page it belongs to. A failure of the engine is thrown and not turned into
// a verdict.
std::optional<Verdict> AntiBannerSession::Analyze(const RequestInfo& request) const
{
    if (request.referer.empty()) {
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "url = ", request.url, " has no referer, skip");
        return std::nullopt;
    }

    // The user's lists get the request as it came, before any normalization. A reason other than
    // Undefined means that they have decided, and then the engine is not asked, whatever its rules
    // say about the URL.
    const Verdict listed = m_userLists->Analyze(request, helpers::text::CastToUtf16(request.referer));
    if (listed.reason != VerdictReason::Undefined) {
        return listed;
    }

    const ContentType contentType = ContentTypeOf(request.contentType);
    // The URL and the page go through the same normalization, so that the engine compares both in
    // one form.
    const oxa::string8_t url = helpers::NormalizeUrl(*m_urlTextNormalizer, request.url, RuleEngineNormalization);
    const oxa::string8_t page = helpers::NormalizeUrl(*m_urlTextNormalizer, request.referer, RuleEngineNormalization);
    // Only the pointer is copied under the lock. The copy keeps this analyzer alive if SetSettings
    // swaps in another one meanwhile, and a long analysis does not hold up the swap or other
    // requests.
    std::unique_lock lock(m_lock);
    const auto analyzer = m_urlAnalyzer;
    lock.unlock();

    UrlVerdict result = UrlVerdict::NotFound;
    oxa::CheckResult(analyzer->AnalyzeUrl(url.c_str(), page.c_str(), contentType,
                                          request.isXmlHttpRequest ? RequestType::XmlHttpRequest : RequestType::Default,
                                          &result));
    return VerdictOf(result);
}

// The stored settings change last. If the new providers cannot be made, the exception leaves
// before that, and both the old providers and the old settings stay in use. Until the last step a
// concurrent Analyze may meet the new engine together with the old user settings. The browser's
// common selectors are not sent from here; they come through OnCommonSelectorsUpdated.
void AntiBannerSession::SetSettings(const AntiBannerSessionSettings& settings)
{
    oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "wz::anti_banner::AntiBannerSession::SetSettings",
                       ", userId = ", m_userText, " begin");
    ApplyRulesProviders(settings);
    UpdateBrowserRulesProvider();
    m_settings->SetSettings(settings);
    oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "wz::anti_banner::AntiBannerSession::SetSettings",
                       ", userId = ", m_userText, " done");
}

// Needs m_cssBlockingSession, which exists only from the end of Initialize on; this is why the
// proxy is marked ready only after that member is set.
void AntiBannerSession::OnCommonSelectorsUpdated(const Selectors& selectors)
{
    oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "wz::anti_banner::AntiBannerSession::OnCommonSelectorsUpdated",
                       ", userId = ", m_userText);
    ApplyCssSelectors(selectors);
}

void AntiBannerSession::ApplyRulesProviders(const AntiBannerSessionSettings& settings)
{
    // CreateProviders takes the addresses of the flag and of the events pointer, so both need a
    // named local. The same events object is passed each time, so new providers report to the same
    // proxy as the old ones.
    const bool usePartnerList = settings.usePartnersWhiteList;
    ICssRulesEvents* const events = m_cssRulesEvents.Get();
    oxa::objptr_t<IUrlAnalyzer> analyzer;
    oxa::objptr_t<ICssRulesProvider> cssRulesProvider;
    oxa::CheckResult(m_rulesProviderFactory->CreateProviders(&usePartnerList, &events, analyzer.Receive(),
                                                             cssRulesProvider.Receive()));
    // Both must be there before a member is touched. A success code with one of them missing
    // throws, and the pair in use stays as it is.
    oxa::Check(analyzer && cssRulesProvider);

    std::unique_lock lock(m_lock);
    // Swapping moves the old pointers into the locals. A plain assignment could drop the last
    // reference here and run a provider's cleanup while m_lock is held.
    m_urlAnalyzer.Swap(analyzer);
    m_cssRulesProvider.Swap(cssRulesProvider);
    lock.unlock();
    // The providers replaced go with the locals, after the lock.
}

void AntiBannerSession::UpdateBrowserRulesProvider()
{
    // The browser keeps the m_browserRulesProvider it was given at the start; only the provider
    // inside it is exchanged. This has to follow ApplyRulesProviders, or the browser would go on
    // with the old rules.
    m_browserRulesProvider->SetRulesProvider(CreateRulesProviderForBrowser(Locator(), CurrentCssRulesProvider()));
}

void AntiBannerSession::CreateCssBlockingSession(browser_integration::anti_banner::ICssBlockingSessionFactory& factory)
{
    Selectors selectors;
    // Fetched before the session is made, so that the browser starts with the current selectors
    // and need not wait for a first update.
    oxa::CheckResult(CurrentCssRulesProvider()->GetCommonSelectors(&selectors));
    oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "wz::anti_banner::AntiBannerSession::CreateCssBlockingSession",
                       ", userId = ", m_userText, ", selectors amount = ", selectors.size());

    const CssBlockingSessionClients clients{m_browserRulesProvider.Get(), m_browserEvents.Get()};
    oxa::objptr_t<browser_integration::anti_banner::ICssBlockingSession> session;
    oxa::CheckResult(factory.CreateSession(m_user, GroupOf(selectors), clients, session.Receive()));
    oxa::Check(static_cast<bool>(session));
    m_cssBlockingSession = std::move(session);
    // Must stay behind the assignment above: an update let through earlier would reach
    // ApplyCssSelectors while m_cssBlockingSession is still null.
    m_receiverProxy->SetReady();
}

void AntiBannerSession::ApplyCssSelectors(const Selectors& selectors) const
{
    oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "wz::anti_banner::AntiBannerSession::ApplyCssSelectors",
                       ", userId = ", m_userText, ", selectors amount = ", selectors.size());
    // The result is examined here and not thrown, so a refusal by the browser integration ends as
    // a warning in the trace and does not fail whoever delivered the update.
    const oxa::result_t applied = m_cssBlockingSession->SetCommonSelectors(GroupOf(selectors));
    if (oxa::Failed(applied)) {
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Warning, "wz::anti_banner::AntiBannerSession::ApplyCssSelectors",
                           ", userId = ", m_userText, ", failed to apply common rules for session");
    } else {
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "wz::anti_banner::AntiBannerSession::ApplyCssSelectors",
                           ", userId = ", m_userText, ", selectors have been applied");
    }
}

oxa::objptr_t<ICssRulesProvider> AntiBannerSession::CurrentCssRulesProvider() const
{
    // The returned pointer is a copy made under the lock, so the caller can go on using that
    // provider after a concurrent swap has replaced it.
    const std::lock_guard lock(m_lock);
    return m_cssRulesProvider;
}

oxa::objptr_t<AntiBannerSession> CreateAntiBannerSession(oxa::IServiceLocator* locator, const oxa::bytes_t& user,
                                                         AntiBannerSessionSettings settings,
                                                         const BannerBlockerServices& services)
{
    // The class stands in the interface's place too, so the caller gets the concrete type and can
    // call Analyze and SetSettings directly.
    return oxa::MakeLocatorObject<AntiBannerSession, AntiBannerSession>(locator, user, std::move(settings), services);
}

} // namespace wz::anti_banner
