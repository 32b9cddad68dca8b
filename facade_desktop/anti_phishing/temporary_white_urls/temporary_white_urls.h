// The component behind class 0x94C6AA18 (wz/anti_phishing/temporary_white_urls.h): the 100 URLs
// whose phishing verdict the user overrode most recently, each with the source of that verdict
// and the attack target it named, in memory only and empty at every start. Any thread.
#pragma once

#include "internal/helpers/recent_url_list/recent_url_list.h"
#include "internal/oxa/object_base.h"
#include "oxa/object.h"
#include "oxa/string.h"
#include "wz/anti_phishing/temporary_white_urls.h"

#include <cstdint>

namespace wz::anti_phishing {

class TemporaryWhiteUrls : public anti_phishing_facade::IAntiPhishingFacadeManager,
                           public ITemporaryWhiteUrls,
                           public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                           oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<anti_phishing_facade::IAntiPhishingFacadeManager, ITemporaryWhiteUrls>;

    explicit TemporaryWhiteUrls(oxa::IServiceLocator* locator);

    // Lists `url` as a database verdict the user overrode, with no attack target.
    oxa::result_t AddUrl(std::uint32_t reserved, const oxa::string8_t& url) noexcept override;

    // A hit makes the URL the most recently used.
    oxa::result_t Contains(const oxa::string8_t& url, TemporaryWhiteUrlEntry* entry) noexcept override;
    oxa::result_t Add(const oxa::string8_t& url, const TemporaryWhiteUrlEntry& entry) noexcept override;

private:
    wz::helpers::RecentUrlList<TemporaryWhiteUrlEntry> m_urls;
};

} // namespace wz::anti_phishing
