/*
 * Decides for each exchange whether web site control looks at its request, and makes the filter if
 * so. MakeRequestFilterFactory builds the factory, whose Initialize stores the options and
 * analyzer and prepares one filter context. CreateFilter then puts each session through IsAdmitted
 * and gives the admitted ones a filter over that same analyzer and context. Initialize must be
 * finished before the first CreateFilter, which reads the members without a lock.
 */
#include "facade_desktop/web_site_control_facade/request_filter/request_filter_factory_impl.h"

#include "facade_desktop/web_site_control_facade/request_filter/request_filter_impl.h"
#include "facade_desktop/web_site_control_facade/tools/filter_admission.h"
#include "facade_desktop/web_site_control_facade/tools/filter_context.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_base.h"
#include "internal/oxa/object_client.h"

#include <utility>

namespace wz::web_site_control {
namespace {

namespace pipeline = traffic_processing::protocollers::http::pipeline;

class RequestFilterFactoryImpl : public pipeline::IRequestFilterFactory,
                                 public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                                 oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<pipeline::IRequestFilterFactory>;

    explicit RequestFilterFactoryImpl(oxa::IServiceLocator* locator) : ObjectRootEx(locator)
    {}

    void Initialize(const FilterOptions& options, const FilterServices& services,
                    oxa::objptr_t<IWebSiteControlUrlAnalyzer> analyzer,
                    oxa::objptr_t<app_ctrl::IProcessMonitor> processMonitor,
                    std::shared_ptr<const EncryptionService> encryption)
    {
        // Tested first, so that a missing analyzer fails the call before the services are used to
        // make a context. CreateFilter relies on this and does not test the analyzer again.
        oxa::Check(static_cast<bool>(analyzer));
        m_options = options;
        m_analyzer = std::move(analyzer);
        m_context = MakeFilterContext(Locator(), services, std::move(processMonitor), std::move(encryption));
    }

    oxa::result_t CreateFilter(pipeline::IRequestFilterSession* session, pipeline::IFilter** filter) noexcept override
    {
        return oxa::AtBoundary(Tracer(), [&] {
            oxa::Check(session != nullptr);
            oxa::Check(filter != nullptr);
            // A session that is not admitted is an ordinary outcome, not an error: the caller gets
            // SessionIgnored and its filter pointer stays as it was.
            if (!IsAdmitted(session, m_options.skipTrustedUrl, Tracer(),
                            "wz::web_site_control::RequestFilterFactoryImpl::Create")) {
                return pipeline::SessionIgnored;
            }
            *filter = CreateRequestFilter(Locator(), session, m_analyzer, m_context).Detach();
            // Returned after the pointer is set, so this code tells the caller that it now holds a
            // reference to release.
            return pipeline::FilterCreated;
        });
    }

private:
    FilterOptions m_options;
    oxa::objptr_t<IWebSiteControlUrlAnalyzer> m_analyzer;
    // Made once and shared by the filters of this factory; it is const because they may use it on
    // several threads.
    std::shared_ptr<const FilterContext> m_context;
};

} // namespace

oxa::objptr_t<pipeline::IRequestFilterFactory>
MakeRequestFilterFactory(oxa::IServiceLocator* locator, const FilterOptions& options, const FilterServices& services,
                         oxa::objptr_t<IWebSiteControlUrlAnalyzer> analyzer,
                         oxa::objptr_t<app_ctrl::IProcessMonitor> processMonitor,
                         std::shared_ptr<const EncryptionService> encryption)
{
    // Refused here, before an object is built around a null locator.
    oxa::Check(locator != nullptr);
    return oxa::MakeLocatorObject<pipeline::IRequestFilterFactory, RequestFilterFactoryImpl>(
        locator, options, services, std::move(analyzer), std::move(processMonitor), std::move(encryption));
}

} // namespace wz::web_site_control
