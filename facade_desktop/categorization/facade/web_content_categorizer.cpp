/*
 * Checks each request, picks the parts that its source mask names and wraps them in one object for
 * the caller. A URL categorizer gets a list with one child per requested source; a session has
 * exactly two parts, and a do-nothing object takes the place of one that the mask leaves out.
 * Local parts come from the core in two steps, first a factory and then the object, with the
 * caller's events wrapped in an adapter. Failed checks and failing calls inside leave by
 * exception, which AtBoundary turns into the returned code.
 */
#include "facade_desktop/categorization/facade/web_content_categorizer.h"

#include "facade_desktop/categorization/cloud/cloud_categorizers.h"
#include "facade_desktop/categorization/facade/categorization_events_adapter.h"
#include "facade_desktop/categorization/facade/response_session_adapter.h"
#include "facade_desktop/categorization/facade/url_categorizer_adapter.h"
#include "facade_desktop/categorization/facade/url_categorizer_facade.h"
#include "internal/helpers/enum_tools/enum_converter.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/convert_utf.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_client.h"
#include "internal/oxa/record_stream.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace wz::categorization::web_content_categorizer_facade {
namespace {

namespace core = services::categorization::web;

// The URL part of a session that does not read the cloud cache: it knows no URL.
class DummyUrlCategorizer : public IUrlCategorizer2, public oxa::ObjectRootEx<oxa::NoServiceStrategy>, oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<IUrlCategorizer2>;

    // Overwrites the caller's verdict instead of leaving it alone, so that nothing from an earlier
    // lookup can pass for an answer.
    oxa::result_t GetVerdict(const oxa::string16_t& /*url*/, OptionalVerdict& verdict) noexcept override
    {
        verdict = OptionalVerdict{};
        return oxa::result::Ok;
    }
};

// The content part of a session without the local engine: it wants no content and finds nothing.
class DummyLocalCategorizerSession : public core::ISession,
                                     public oxa::ObjectRootEx<oxa::NoServiceStrategy>,
                                     oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<core::ISession>;

    oxa::result_t WantsContent(std::uint32_t /*receivedBytes*/, std::uint8_t* wants) noexcept override
    {
        // The null check throws, and this method is noexcept, so the check has to run inside the
        // boundary.
        return oxa::AtBoundary(Tracer(), [&] {
            oxa::Check(wants != nullptr);
            *wants = 0;
        });
    }
    // Content sent in spite of WantsContent is dropped with success, so a caller that feeds the
    // page anyway sees no error.
    oxa::result_t AddContent(const std::uint8_t* /*data*/, std::uint32_t /*size*/) noexcept override
    {
        return oxa::result::Ok;
    }
    // Succeeds with a blank verdict, because a failure code here would fail the whole session's
    // verdict, including what the URL part knows.
    oxa::result_t GetVerdict(core::Verdict* verdict) noexcept override
    {
        return oxa::AtBoundary(Tracer(), [&] {
            oxa::Check(verdict != nullptr);
            *verdict = core::Verdict{};
        });
    }
};

// An empty mask is refused, since it would give an object without sources, and so is a mask with
// any bit outside source::All, even next to valid ones.
bool IsSourceMask(std::uint32_t mask) noexcept
{
    return mask != 0 && (mask & ~source::All) == 0;
}

bool Has(std::uint32_t mask, std::uint32_t bit) noexcept
{
    return (mask & bit) != 0;
}

// The engine's content codes are the facade's; any other value is refused before the core sees it.
const helpers::EnumConverter<core::ContentCode, core::ContentCode>& ContentCodes()
{
    // Built once on first use, which C++ guards against concurrent callers, so sessions created at
    // the same time can share it.
    static const helpers::EnumConverter<core::ContentCode, core::ContentCode> Table{
        {core::ContentCode::Html, core::ContentCode::Html},
        {core::ContentCode::Text, core::ContentCode::Text},
        {core::ContentCode::Script, core::ContentCode::Script},
        {core::ContentCode::Other, core::ContentCode::Other},
    };
    return Table;
}

// Passes the object's reference on to the caller, who must release it. Being noexcept, it suits
// the end of a method: once the object is made, handing it out cannot fail.
template <class I>
void HandOut(oxa::objptr_t<I> object, I** out) noexcept
{
    *out = object.Detach();
}

} // namespace

// The base is initialized first, which the call of Tracer() for the cache relies on. The
// normalizer is fetched here, while the core is left to Core(), so a facade can be made, and used
// for cloud sources, without the local engine.
WebContentCategorizer::WebContentCategorizer(oxa::IServiceLocator* locator)
    : ObjectRootEx(locator),
      m_cache(CreateVerdictCache(FacadeVerdictCacheCapacity, Tracer())),
      m_normalizer(oxa::GetInterface<app_core::IUrlTextNormalizer>(locator))
{}

oxa::result_t WebContentCategorizer::Construct(const Settings& settings) noexcept
{
    // The new snapshot is completed before m_settings changes, so a copy that throws leaves the
    // former settings in force.
    return oxa::AtBoundary(Tracer(), [&] {
        auto snapshot = std::make_shared<Settings>(settings);
        // Sorted while the copy is still writable: from the next step on it is shared as const,
        // and objects on several threads may read it.
        std::sort(snapshot->categories.begin(), snapshot->categories.end());
        m_settings = std::move(snapshot);
    });
}

oxa::result_t WebContentCategorizer::GetUrlCategorizerFactory(IUrlCategorizerFactory2** factory) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(factory != nullptr);
        // A pointer that is already set may hold a reference, which overwriting it would leak.
        oxa::Check(*factory == nullptr);
        // The facade is its own factory: the caller gets this same object under another interface.
        // Settings are not needed yet, as they are looked up by the Create methods, so a factory
        // fetched before Construct becomes usable after it.
        HandOut(oxa::objptr_t<IUrlCategorizerFactory2>(this), factory);
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Detail,
                           "wz::categorization::web_content_categorizer_facade::WebContentCategorizer::"
                           "GetUrlCategorizerFactory",
                           " succeeded");
    });
}

oxa::result_t WebContentCategorizer::GetSessionFactory(ISessionFactory2** factory) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(factory != nullptr);
        oxa::Check(*factory == nullptr);
        HandOut(oxa::objptr_t<ISessionFactory2>(this), factory);
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Detail,
                           "wz::categorization::web_content_categorizer_facade::WebContentCategorizer::"
                           "GetSessionFactory",
                           " succeeded");
    });
}

// `events` reaches only the local child; without the Local bit it is ignored. The cloud children
// get no settings either, since UrlCategorizerFacade filters the merged verdict.
oxa::result_t WebContentCategorizer::CreateUrlCategorizer(std::uint32_t sourceMask, ICategorizationEvents2* events,
                                                          IUrlCategorizer2** categorizer) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(categorizer != nullptr);
        oxa::Check(*categorizer == nullptr);
        oxa::Check(IsSourceMask(sourceMask));
        // Taken once for the whole request, so the events adapter and the categorizer work with
        // the same snapshot.
        const auto settings = CurrentSettings();

        // Merged in this order, whatever the order of the bits.
        std::vector<oxa::objptr_t<IUrlCategorizer2>> children;
        // The order of these blocks is the order of asking and merging. A mask of Cloud and Local
        // gives the children local, cloud: the local engine is asked first, and if it fails the
        // cloud is not asked.
        if (Has(sourceMask, source::Local)) {
            children.push_back(LocalUrlCategorizer(events, settings));
        }
        if (Has(sourceMask, source::CloudCache)) {
            children.push_back(CreateUrlCategorizerCloudCache(Locator()));
        }
        if (Has(sourceMask, source::Cloud)) {
            children.push_back(CreateUrlCategorizerCloud(Locator()));
        }
        // The cache is shared with the sessions of this facade, so a verdict that a page session
        // stores can complete a later URL lookup here.
        HandOut(oxa::MakeLocatorObject<IUrlCategorizer2, UrlCategorizerFacade>(Locator(), std::move(children), m_cache,
                                                                               m_normalizer, settings),
                categorizer);
    });
}

oxa::result_t WebContentCategorizer::CreateAsyncUrlCategorizer(std::uint32_t sourceMask,
                                                               IUrlCategorizerAsync2** categorizer) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(categorizer != nullptr);
        oxa::Check(*categorizer == nullptr);
        oxa::Check(IsSourceMask(sourceMask));
        // An asynchronous categorizer takes neither local nor cached sources. A mask that adds one
        // of them to Cloud is refused as a whole, not reduced to its cloud part.
        oxa::Check(!Has(sourceMask, source::Local) && !Has(sourceMask, source::CloudCache));
        HandOut(CreateUrlCategorizerAsyncFacade(Locator(), CurrentSettings()), categorizer);
    });
}

oxa::result_t WebContentCategorizer::CreateSession(const ResponseSessionRequest2& request,
                                                   ICategorizationEvents2* events, ISession2** session) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(session != nullptr);
        oxa::Check(*session == nullptr);
        oxa::Check(IsSourceMask(request.sourceMask));
        // A page session must never wait for the cloud.
        oxa::Check(!Has(request.sourceMask, source::Cloud));
        const auto settings = CurrentSettings();

        // Both parts are filled whatever the mask says. With CloudCache alone the session wants no
        // content and its verdict rests on the URL; with Local alone it rests on the content.
        auto localSession = Has(request.sourceMask, source::Local)
                                ? LocalSession(request, events, settings)
                                : oxa::CreateObject<core::ISession, DummyLocalCategorizerSession>(Locator());
        auto urlCategorizer = Has(request.sourceMask, source::CloudCache)
                                  ? CreateUrlCategorizerCloudCache(Locator())
                                  : oxa::CreateObject<IUrlCategorizer2, DummyUrlCategorizer>(Locator());
        HandOut(
            oxa::MakeLocatorObject<ISession2, ResponseSessionAdapter>(Locator(),
                                                                      ResponseSessionAdapter::Parts{
                                                                          .localSession = std::move(localSession),
                                                                          .urlCategorizer = std::move(urlCategorizer),
                                                                          .url = request.url,
                                                                          .cache = m_cache,
                                                                          .normalizer = m_normalizer,
                                                                          .settings = settings,
                                                                      }),
            session);
    });
}

// The lock is held during the lookup, so that simultaneous first requests fetch the core once. The
// caller gets a reference of its own and uses the core after the lock is released.
oxa::objptr_t<web_content_categorizer::IWebContentCategorizer> WebContentCategorizer::Core()
{
    const std::lock_guard lock(m_coreLock);
    if (!m_core) {
        m_core = oxa::GetInterface<web_content_categorizer::IWebContentCategorizer>(Locator());
    }
    return m_core;
}

// Returns a shared reference, so an object made from it keeps its snapshot alive after a later
// Construct has replaced m_settings.
std::shared_ptr<const Settings> WebContentCategorizer::CurrentSettings() const
{
    oxa::Check(m_settings != nullptr);
    return m_settings;
}

oxa::objptr_t<core::ICategorizationEvents>
WebContentCategorizer::EventsAdapterFor(ICategorizationEvents2* events,
                                        const std::shared_ptr<const Settings>& settings) const
{
    // Events are optional: a null sink is passed to the core as null, not as an adapter with
    // nothing behind it.
    if (events == nullptr) {
        return nullptr;
    }
    return oxa::MakeLocatorObject<core::ICategorizationEvents, CategorizationEventsAdapter>(
        Locator(), oxa::objptr_t<ICategorizationEvents2>(events), settings);
}

// Each step throws on failure, and the references taken so far are released on the way out, so a
// failed request leaves only the cached core behind.
oxa::objptr_t<IUrlCategorizer2>
WebContentCategorizer::LocalUrlCategorizer(ICategorizationEvents2* events,
                                           const std::shared_ptr<const Settings>& settings)
{
    const auto adapter = EventsAdapterFor(events, settings);
    oxa::objptr_t<core::IUrlCategorizerFactory> factory;
    oxa::CheckResult(Core()->GetUrlCategorizerFactory(factory.Receive()));
    oxa::objptr_t<core::IUrlCategorizer> categorizer;
    // The adapter is only lent through Get(): this method's reference to it ends on return, so the
    // core needs its own for any later event.
    oxa::CheckResult(factory->CreateUrlCategorizer(adapter.Get(), categorizer.Receive()));
    return oxa::MakeLocatorObject<IUrlCategorizer2, UrlCategorizerAdapter>(Locator(), std::move(categorizer));
}

oxa::objptr_t<core::ISession> WebContentCategorizer::LocalSession(const ResponseSessionRequest2& request,
                                                                  ICategorizationEvents2* events,
                                                                  const std::shared_ptr<const Settings>& settings)
{
    oxa::objptr_t<core::ISessionFactory> factory;
    oxa::CheckResult(Core()->GetSessionFactory(factory.Receive()));
    const core::ResponseSessionRequest coreRequest{helpers::text::ToUtf8(request.url), request.engineText,
                                                   request.engineValue};
    // An unknown content code throws here, before the events adapter and the core session are
    // made. The document flag is passed on unchanged.
    const core::ContentKind kind{ContentCodes().Convert(request.contentKind.code), request.contentKind.isDocument};
    const auto adapter = EventsAdapterFor(events, settings);
    oxa::objptr_t<core::ISession> session;
    // The request and the content kind are locals passed by address, so these addresses are valid
    // only during this call.
    oxa::CheckResult(factory->CreateResponseSession(&coreRequest, &kind, adapter.Get(), session.Receive()));
    return session;
}

} // namespace wz::categorization::web_content_categorizer_facade
