// The URL validator, the component behind class 0x864E1337 (wz/categorization/url_validator.h): a
// URL is valid when the host's URL text normalizer accepts it in the form that categorization
// looks URLs up in (mode 0). The normalizer is taken from the locator when the object is made; a
// locator without one fails the creation. No state of its own; any thread.
#pragma once

#include "app_core/url_text_normalizer.h"
#include "internal/oxa/object_base.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "oxa/string.h"
#include "wz/categorization/url_validator.h"

namespace wz::categorization {

class Validators : public IUrlValidator, public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>, oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<IUrlValidator>;

    explicit Validators(oxa::IServiceLocator* locator);

    oxa::result_t FinalConstruct();

    // A null `valid` is a failed precondition; a refusal of the normalizer is traced at level 700.
    oxa::result_t ValidateUrl(const oxa::string16_t& url, bool* valid) noexcept override;

private:
    oxa::objptr_t<app_core::IUrlTextNormalizer> m_normalizer;
};

} // namespace wz::categorization
