// A URL matcher (IUrlMatcher): an ordered list of URL masks, built once by the matcher factory
// and only read afterwards, so any number of threads may match at once. The first mask in list
// order that matches decides; a mask that cannot be made is left out with two warnings, and the
// rest of the list still counts.
#pragma once

#include "app_core/url_normalization_service.h"
#include "internal/oxa/object_base.h"
#include "oxa/string.h"
#include "oxa/tracer.h"
#include "oxa/vector.h"
#include "services/url_processing/masks/url_mask.h"
#include "wz/url_processing/url.h"

#include <memory>
#include <span>

namespace wz::services::url_processing {

class UrlMatcher : public IUrlMatcher, public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>, oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<IUrlMatcher>;

    explicit UrlMatcher(oxa::IServiceLocator* locator);

    // Once, by the factory, before anyone else sees the object: the masks, normalized by
    // `service`, each expanded as it says or all as `expandMask` says.
    void Init(app_core::IUrlNormalizationService& service, const oxa::types::vector_t<UrlMaskDescription>& masks);
    void Init(app_core::IUrlNormalizationService& service, const oxa::types::vector_t<oxa::string16_t>& masks,
              bool expandMask);

    oxa::result_t GetMaskHostForm(MaskHostForm* form) noexcept override;
    oxa::result_t Match(const oxa::string16_t& url, bool* matched) noexcept override;
    oxa::result_t MatchAny(const oxa::types::vector_t<oxa::string16_t>& urls, bool* matched) noexcept override;
    oxa::result_t MatchWithMask(const oxa::string16_t& url, bool* matched, oxa::string16_t* mask) noexcept override;
    oxa::result_t GetMatchedMasks(const oxa::string16_t& url,
                                  oxa::types::vector_t<oxa::string16_t>* masks) noexcept override;
    oxa::result_t MatchAnyWithMask(const oxa::types::vector_t<oxa::string16_t>& urls, bool* matched,
                                   oxa::string16_t* matchedUrl, oxa::string16_t* mask) noexcept override;

private:
    void AddMask(app_core::IUrlNormalizationService& service, const oxa::string16_t& mask, bool expandMask);
    void AggregateHostForms();

    oxa::types::vector_t<std::shared_ptr<const IUrlMask>> m_masks;
    MaskHostForm m_hostForm = MaskHostForm::WildcardHost;
};

// The one host form that `forms` share, or WildcardHost when they differ or are none; AnyHost
// gives way to any other form. A value that is no form is left out, with an error record.
MaskHostForm AggregateMaskHostForm(std::span<const MaskHostForm> forms, oxa::ITracer* tracer) noexcept;

} // namespace wz::services::url_processing
