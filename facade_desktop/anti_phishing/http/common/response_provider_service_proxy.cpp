/*
 * Answers a block-page request by forwarding it to a page provider picked for the culture of the
 * client process. The factory gathers the culture services and hands them to Initialize, which has
 * to run before GetResponse because the culture lookup dereferences them. GetResponse does the
 * whole chain inside one boundary and leaves the writing of the page to the provider it picked.
 */
#include "facade_desktop/anti_phishing/http/common/response_provider_service_proxy.h"

#include "internal/helpers/process_info/extract_process_culture.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_base.h"
#include "internal/oxa/object_client.h"

#include <optional>
#include <utility>

namespace wz::anti_phishing {
namespace {

class ResponseProviderServiceProxy : public IResponseProvider,
                                     public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                                     oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<IResponseProvider>;

    explicit ResponseProviderServiceProxy(oxa::IServiceLocator* locator) : ObjectRootEx(locator)
    {}

    void Initialize(wz::helpers::ServiceBundle cultureServices) noexcept
    {
        m_cultureServices.emplace(std::move(cultureServices));
    }

    oxa::result_t GetResponse(const ResponseRequest* request, oxa::string8_t* page) noexcept override
    {
        // The method is noexcept, so what the checks below throw has to become a result code here.
        return oxa::AtBoundary(Tracer(), [&] {
            oxa::Check(request != nullptr && page != nullptr);
            const auto pages = oxa::GetInterface<IResponseServiceProvider>(Locator());
            // Looked up for each request, since the process may differ from one to the next. The
            // culture is a local passed by address, so it stays alive until the page provider has
            // answered.
            const auto culture = wz::helpers::ExtractProcessCulture(request->processId, *m_cultureServices);
            oxa::objptr_t<IResponseProvider> provider;
            oxa::CheckResult(pages->GetResponse(&culture, provider.Receive()));
            // A success without a page provider leaves no page to ask for.
            oxa::Check(static_cast<bool>(provider));
            return provider->GetResponse(request, page);
        });
    }

private:
    // Set once, before the object is handed out.
    std::optional<wz::helpers::ServiceBundle> m_cultureServices;
};

} // namespace

oxa::objptr_t<IResponseProvider> CreateResponseProviderServiceProxy(oxa::IServiceLocator* locator)
{
    // The bundle is built as an argument, so a missing service throws before there is any object
    // to clean up.
    return oxa::MakeLocatorObject<IResponseProvider, ResponseProviderServiceProxy>(locator,
                                                                                   wz::helpers::ServiceBundle(locator));
}

} // namespace wz::anti_phishing
