// The parental-control page interface over the web site control page of the response provider.
// The parental-control interface knows no cultures: for each request the adapter finds the culture
// of the client process, asks the response provider for a page provider for it and hands the
// request on. WebSiteBlockerResponseProviderAdapter, the one the web site blocker uses, takes the
// web site blocker's page. Holds the response provider and the culture services for its life;
// keeps no other state, so any thread may use it.
#pragma once

#include "app_ctrl/process_culture.h"
#include "internal/helpers/process_info/extract_process_culture.h"
#include "internal/oxa/object_base.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "oxa/string.h"
#include "wz/parental_control/block_page.h"
#include "wz/web_site_control/response_provider.h"

namespace wz::parental_control {

class ResponseProviderAdapter : public web_site_control::IResponseProvider,
                                public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                                oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<web_site_control::IResponseProvider>;

    // Throws CheckFailedException when `pages` or one of the culture services is null.
    ResponseProviderAdapter(oxa::IServiceLocator* locator,
                            oxa::objptr_t<wz::web_site_control::IResponseServiceProvider> pages,
                            wz::helpers::ServiceBundle cultureServices);

    // Fails for a process the host does not know, with the page service's code when it gives no
    // page provider (0x80000072 for a success without one); a failure of the page itself is
    // answered as it is. The adapter's own failures are traced through its tracer.
    oxa::result_t GetResponse(const web_site_control::BlockPageParameters* request,
                              oxa::string8_t* page) noexcept override;

protected:
    ~ResponseProviderAdapter() = default;

    // The page provider for one request, never null; a failure throws.
    virtual oxa::objptr_t<wz::web_site_control::IResponseProvider>
    CreateResponseProvider(const wz::helpers::ProcessCulture& culture,
                           const wz::web_site_control::ResponseVerdict& verdict) = 0;

    wz::web_site_control::IResponseServiceProvider& Pages() const noexcept
    {
        return *m_pages;
    }

private:
    const oxa::objptr_t<wz::web_site_control::IResponseServiceProvider> m_pages;
    const wz::helpers::ServiceBundle m_cultureServices;
};

// Every request gets the web site blocker's page, whatever its verdict.
class WebSiteBlockerResponseProviderAdapter : public ResponseProviderAdapter
{
public:
    using ResponseProviderAdapter::ResponseProviderAdapter;

protected:
    ~WebSiteBlockerResponseProviderAdapter() = default;

    oxa::objptr_t<wz::web_site_control::IResponseProvider>
    CreateResponseProvider(const wz::helpers::ProcessCulture& culture,
                           const wz::web_site_control::ResponseVerdict& verdict) override;
};

// A new WebSiteBlockerResponseProviderAdapter over `pages`, the response provider's web site
// control interface. A failure throws CheckResultFailedException with its code (0x80000072 for a
// null service).
oxa::objptr_t<web_site_control::IResponseProvider>
CreateWebSiteBlockerResponseProvider(oxa::IServiceLocator* locator,
                                     oxa::objptr_t<wz::web_site_control::IResponseServiceProvider> pages,
                                     wz::helpers::ServiceBundle cultureServices);

} // namespace wz::parental_control
