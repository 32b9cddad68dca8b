// The web site control block page: why the site is blocked, by list or by its categories, named
// in the user's language. The strictly-prohibited and the web site blocker's pages are the same
// page over templates of their own. See wz/response_provider/response_provider.h.
#pragma once

#include "app_ctrl/process_culture.h"
#include "oxa/object.h"
#include "oxa/string.h"
#include "wz/web_site_control/service_verdict.h"

namespace wz::web_site_control {

struct ResponseVerdict
{
    ServiceVerdict serviceVerdict;
    // Chooses the strictly-prohibited page.
    bool isStrictProhibitedResource = false;
};

struct WebSiteControlResponseRequest
{
    ResponseVerdict verdict;
    oxa::string8_t url;
    oxa::string8_t falsePositiveUrl;
};

// Reached only through the ID 0.
struct IResponseProvider : oxa::IObject
{
    virtual oxa::result_t GetResponse(const WebSiteControlResponseRequest* request, oxa::string8_t* page) noexcept = 0;
};

struct IResponseServiceProvider : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x665DD2D2;

    // Slot 3: the page provider for `verdict`.
    virtual oxa::result_t GetResponse(const wz::helpers::ProcessCulture* culture, const ResponseVerdict* verdict,
                                      IResponseProvider** provider) noexcept = 0;
    // Slot 4: the page provider of the web site blocker.
    virtual oxa::result_t GetBlockerResponse(const wz::helpers::ProcessCulture* culture,
                                             IResponseProvider** provider) noexcept = 0;
};

} // namespace wz::web_site_control
