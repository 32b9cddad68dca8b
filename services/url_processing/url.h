// A plain URL object (IUrl): the text its creator passed, that text in the host's canonical form
// and the parts of that form. The URL factory makes it complete before handing it out, and
// nothing changes it afterwards, so any thread may use it. Matching is the matcher's: the object
// only hands its canonical text over.
#pragma once

#include "app_core/url_normalization_service.h"
#include "internal/oxa/object_base.h"
#include "oxa/string.h"
#include "wz/url_processing/url.h"

namespace wz::services::url_processing {

struct UrlData
{
    oxa::string16_t raw;
    oxa::string16_t normalized;
    UrlComponentTexts components; // of the normalized text
    bool hostIsIPv4 = false;
};

// The data of `text`, normalized by `service`. A failing service throws
// oxa::CheckResultFailedException with its code, a normalized text that the URL parser rejects
// oxa::network::UrlSyntaxError.
UrlData MakeUrlData(app_core::IUrlNormalizationService& service, const oxa::string16_t& text);

class Url : public IUrl, public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>, oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<IUrl>;

    explicit Url(oxa::IServiceLocator* locator);

    // Once, by the factory, before anyone else sees the object.
    void Init(UrlData data) noexcept;

    oxa::result_t GetRawUrl(oxa::string16_t* url) noexcept override;
    oxa::result_t GetNormalizedUrl(oxa::string16_t* url) noexcept override;
    oxa::result_t GetComponents(UrlComponentTexts* components) noexcept override;
    // The matcher's own answer on the normalized text.
    oxa::result_t Match(IUrlMatcher* matcher, bool* matched) noexcept override;
    oxa::result_t MatchWithMask(IUrlMatcher* matcher, bool* matched, oxa::string16_t* mask) noexcept override;

protected:
    const UrlData& Data() const noexcept
    {
        return m_data;
    }

private:
    UrlData m_data;
};

} // namespace wz::services::url_processing
