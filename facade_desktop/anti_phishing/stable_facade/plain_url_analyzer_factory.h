// The component behind class 0xBC0871FD (wz/anti_phishing/stable_facade.h): it turns the caller's
// stable protection mode into the plain facade's, has the facade's IPlainUrlAnalyzerFactory3 of
// the locator make the analyzer, with statistics and cloud requests on, and wraps it. The facade's
// factory is taken at construction and kept; any thread.
#pragma once

#include "internal/oxa/object_base.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "wz/anti_phishing/stable_facade.h"
#include "wz/anti_phishing_facade/plain_url_analyzer.h"

namespace wz::anti_phishing::stable_facade {

class PlainUrlAnalyzerFactory : public IPlainUrlAnalyzerFactory,
                                public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                                oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<IPlainUrlAnalyzerFactory>;

    // A locator without the facade's factory throws GetInterfaceException.
    explicit PlainUrlAnalyzerFactory(oxa::IServiceLocator* locator);

    // A mode outside the stable enumeration fails ("Invalid argument") before the facade is asked.
    oxa::result_t Create(const PlainUrlAnalyzerOptions* options, IPlainUrlAnalyzer** analyzer) noexcept override;

private:
    const oxa::objptr_t<anti_phishing_facade::IPlainUrlAnalyzerFactory3> m_facade;
};

} // namespace wz::anti_phishing::stable_facade
