/*
 * Creates URL objects and hands each out with one reference that the caller owns. FinalConstruct
 * has to succeed first, since it fetches the normalization service that the create methods use.
 * Each of them makes the object, computes its data, calls Init and writes `out` as the last step,
 * so a failure leaves `out` untouched and releases the unfinished object.
 */
#include "services/url_processing/url_factory.h"

#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/record_stream.h"
#include "services/url_processing/masks/url_text.h"
#include "services/url_processing/resolved_url.h"
#include "services/url_processing/url.h"

namespace wz::services::url_processing {
namespace {

// The concrete type that CreateLocatorObject hands back for T; Init is called through it before
// the object is passed on as IUrl.
template <class T>
using Created = oxa::Object<T, oxa::LocatorObjectFactory>;

oxa::objptr_t<Created<Url>> CreatePlainUrl(oxa::IServiceLocator* locator, app_core::IUrlNormalizationService* service,
                                           const oxa::string16_t& text)
{
    // Also stops components that are all empty, if they compose to an empty text, before an object
    // is created.
    oxa::Check(locator != nullptr && service != nullptr && !text.empty());
    Created<Url>* created = nullptr;
    oxa::CheckResult(oxa::CreateLocatorObject<Url>(locator, &created));
    // Takes over the reference that came with creation, without adding one. If MakeUrlData throws,
    // this pointer releases the object.
    auto url = oxa::objptr_t<Created<Url>>::Adopt(created);
    url->Init(MakeUrlData(*service, text));
    return url;
}

} // namespace

UrlFactory::UrlFactory(oxa::IServiceLocator* locator) : ObjectRootEx(locator)
{}

oxa::result_t UrlFactory::FinalConstruct() noexcept
{
    const oxa::result_t found =
        Locator()->GetService(app_core::IUrlNormalizationService::Iid, 0, m_service.ReceiveObject());
    // Both tests are needed, because a lookup can report success and still leave the pointer null.
    if (oxa::Succeeded(found) && m_service) {
        return oxa::result::Ok;
    }
    // A failed lookup hands out no reference, whatever it left in the pointer; a success without
    // a service still leaves the factory without one.
    m_service.Detach();
    oxa::tracer::Trace(Tracer(), oxa::trace_level::Error,
                       "UrlFactory::FinalConstruct Can't get url normalizer interface");
    // Passing on a success code here would make a factory without a service look usable, so that
    // case becomes NotFound.
    return oxa::Failed(found) ? found : oxa::result::NotFound;
}

oxa::result_t UrlFactory::CreateUrl(const oxa::string16_t& text, IUrl** out) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(out != nullptr);
        *out = CreatePlainUrl(Locator(), m_service.Get(), text).Detach();
    });
}

oxa::result_t UrlFactory::CreateUrlFromComponents(const UrlComponentTexts& components, IUrl** out) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        // Composed inside the boundary, so an exception from it also ends as a result code.
        oxa::Check(out != nullptr);
        *out = CreatePlainUrl(Locator(), m_service.Get(), ComposeComponentTexts(components)).Detach();
    });
}

oxa::result_t UrlFactory::CreateResolvedUrl(const oxa::string16_t& text, wz::services::IHostResolver* resolver,
                                            IUrl** out) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(out != nullptr);
        Created<ResolvedUrl>* created = nullptr;
        const oxa::result_t code = oxa::CreateLocatorObject<ResolvedUrl>(Locator(), &created);
        if (oxa::Failed(code)) {
            // Carries the interface id along with the code, unlike the plain path, which throws
            // the code through CheckResult.
            throw oxa::CreateInstanceException(IUrl::Iid, code);
        }
        auto url = oxa::objptr_t<Created<ResolvedUrl>>::Adopt(created);
        // The object gets this factory to rebuild URLs with. It does so through
        // CreateUrlFromComponents, which makes plain ones, so a rebuilt URL starts no lookup of
        // its own.
        url->Init(MakeUrlData(*m_service, text), resolver, this);
        *out = url.Detach();
    });
}

} // namespace wz::services::url_processing
