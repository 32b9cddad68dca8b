// A plain facade analyzer behind the stable interface (wz/anti_phishing/stable_facade.h): it asks
// the analyzer for its verdict with details and writes the stable result. It announces no verdict
// and publishes no event. Fixed once made; any thread.
#pragma once

#include "internal/oxa/object_base.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "wz/anti_phishing/stable_facade.h"
#include "wz/anti_phishing_facade/plain_url_analyzer.h"

namespace wz::anti_phishing::stable_facade {

class PlainUrlAnalyzer : public IPlainUrlAnalyzer,
                         public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                         oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<IPlainUrlAnalyzer>;

    // A null `analyzer` fails a precondition.
    PlainUrlAnalyzer(oxa::IServiceLocator* locator, oxa::objptr_t<anti_phishing_facade::IPlainUrlAnalyzer> analyzer);

    // The analyzer's failure code is returned, and `result` is then left alone. A verdict of the
    // heuristic engine, which has no stable source, is given without one.
    oxa::result_t GetVerdict(const char* url, UrlAnalysisResult* result) noexcept override;

private:
    const oxa::objptr_t<anti_phishing_facade::IPlainUrlAnalyzer> m_analyzer;
};

} // namespace wz::anti_phishing::stable_facade
