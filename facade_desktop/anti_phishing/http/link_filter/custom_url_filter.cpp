/*
 * Supplies the step that the shared block-page link filter leaves to each feature: remembering
 * that the user chose to open the page. The factory tests the white list and creates the filter,
 * Initialize stores the page URL, verdict and list, and KeepUsersChoice later writes them to the
 * list as one entry. Initialize has to come first, because the list is called untested.
 */
#include "facade_desktop/anti_phishing/http/link_filter/custom_url_filter.h"

#include "internal/helpers/block_page_link/block_page_link_filter.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/record_stream.h"

#include <cstdint>
#include <ios>
#include <utility>

namespace wz::anti_phishing {
namespace {

using traffic_processing::protocollers::http::custom_url_processor::IUrlFilter;

class CustomUrlFilter : public helpers::BlockPageLinkFilter
{
public:
    using BlockPageLinkFilter::BlockPageLinkFilter;

    void Initialize(const oxa::string8_t& pageUrl, const AnalysisResult& result,
                    oxa::objptr_t<ITemporaryWhiteUrls> whiteList)
    {
        SetPageUrl(pageUrl);
        m_result = result;
        m_whiteList = std::move(whiteList);
    }

private:
    // The page is let through on the user's word even when the list cannot keep it: the link is
    // answered all the same.
    void KeepUsersChoice() override
    {
        // Source and attack target are kept with the URL so that a later session that finds the
        // entry can still report the detection as one the user refused.
        const TemporaryWhiteUrlEntry entry{m_result.detectSource, m_result.attackTargetUrl};
        if (const oxa::result_t added = m_whiteList->Add(PageUrl(), entry); oxa::Failed(added)) {
            oxa::tracer::Trace(Tracer(), oxa::trace_level::Error, "AntiphishingManager::AddUrl failed: ", std::hex,
                               static_cast<std::uint32_t>(added));
        }
    }

    // A copy, because the registry may hold the link longer than the session that blocked the page
    // lasts.
    AnalysisResult m_result;
    oxa::objptr_t<ITemporaryWhiteUrls> m_whiteList;
};

} // namespace

oxa::objptr_t<IUrlFilter> CreateCustomUrlFilter(oxa::IServiceLocator* locator, const oxa::string8_t& pageUrl,
                                                const AnalysisResult& result, ITemporaryWhiteUrls* whiteList)
{
    // Tested here because KeepUsersChoice has no way to return an error. Throwing
    // CreateInstanceException gives the caller the same exception type as a failed creation.
    if (whiteList == nullptr) {
        throw oxa::CreateInstanceException(IUrlFilter::Iid, oxa::result::InvalidArgument);
    }
    return helpers::CreateBlockPageLinkFilter<CustomUrlFilter>(locator, pageUrl, result,
                                                               oxa::objptr_t<ITemporaryWhiteUrls>(whiteList));
}

} // namespace wz::anti_phishing
