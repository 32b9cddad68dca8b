// The block pages of every feature, made from template files and the host's localized texts. The
// host creates the response provider (class 0x943455B2), constructs it once with the template
// folder and each page's template file and localization scope, and publishes it under each
// feature's service interface (the `IResponseServiceProvider` of wz/<feature>/response_provider.h).
// A feature asks that interface for a page provider for the client's culture, and the page
// provider for the page of one request, as UTF-8 HTML. Any thread; a page provider is fixed once
// made and may serve several threads.
#pragma once

#include "oxa/object.h"
#include "oxa/string.h"

namespace wz::response_provider {

inline constexpr oxa::clsid_t ResponseProviderClassId = 0x943455B2;

// Template file names are joined to `templatesFolder`; folder and file names may hold %NAME%
// variables of the host's environment. A scope names a page's texts in the localization manager.
struct ResponseProviderSettings
{
    oxa::string16_t templatesFolder;
    oxa::string16_t antiPhishingTemplate;
    oxa::string16_t antiPhishingScope;
    oxa::string16_t antiMalwareTemplate;
    oxa::string16_t antiMalwareScope;
    oxa::string16_t harmfulTemplate;
    oxa::string16_t harmfulScope;
    oxa::string16_t arenixTemplate;
    oxa::string16_t arenixScope;
    oxa::string16_t webSiteControlTemplate;
    oxa::string16_t webSiteControlScope;
    oxa::string16_t internetUsageControlTemplate;
    oxa::string16_t internetUsageControlScope;
    oxa::string16_t personalInfoControlTemplate;
    oxa::string16_t personalInfoControlScope;
    oxa::string16_t fileDownloadControlTemplate;
    oxa::string16_t fileDownloadControlScope;
    oxa::string16_t webSiteBlockerTemplate;
    oxa::string16_t webSiteBlockerScope;
    oxa::string16_t strictProhibitedTemplate;
    oxa::string16_t strictProhibitedScope;
};

struct IConstruct : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x225EE19C;

    // Slot 3: replaces the whole settings; `templatesFolder` must not be empty.
    virtual oxa::result_t Construct(const ResponseProviderSettings* settings) noexcept = 0;
};

} // namespace wz::response_provider
