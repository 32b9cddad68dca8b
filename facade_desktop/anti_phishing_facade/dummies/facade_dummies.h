// The null objects that the anti-phishing facades hand their analyzers and sessions where the
// protection mode switches an analysis off or the caller gives no approver or missed-detection
// sink: each implements its interface, does no work and answers that nothing was found, that the
// verdict stands or that the call succeeded. They keep nothing that changes, so one instance may
// serve any number of analyzers and sessions on any thread.
#pragma once

#include "oxa/object.h"
#include "oxa/objptr.h"
#include "wz/anti_phishing/deterministic.h"
#include "wz/anti_phishing/heuristic_engine.h"
#include "wz/anti_phishing_facade/verdict_approver.h"
#include "wz/http/missed_http_detect.h"

namespace wz::anti_phishing_facade {

namespace internal {

// The database analyzer of the modes that ask no database: it finds no URL, but hands the stamp
// requests on to `database`, the real analyzer, so that records still name the release in use.
// A failed creation throws CheckResultFailedException with its code.
oxa::objptr_t<anti_phishing::deterministic::IPlainUrlAnalyzer>
CreatePlainUrlAnalyzerDummy(oxa::IServiceLocator* locator,
                            oxa::objptr_t<anti_phishing::deterministic::IPlainUrlAnalyzer> database);

// Approves every verdict. A failed creation throws CheckResultFailedException with its code.
oxa::objptr_t<IVerdictApprover> CreateVerdictApproverDummy(oxa::IServiceLocator* locator);

} // namespace internal

// The heuristic engine's session of a mode without heuristics: it keeps no data and never detects.
// A failed creation throws CheckResultFailedException with its code.
oxa::objptr_t<services::anti_phishing::heuristic::IHttpSession> CreateHttpSessionDummy();
oxa::objptr_t<services::anti_phishing::heuristic::IMailSession> CreateMailSessionDummy();

// The sink of a session created without one: a late detection goes nowhere.
oxa::objptr_t<http::IHttpMissedDetect> CreateHttpMissedDetectDummy();

} // namespace wz::anti_phishing_facade
