// The category analyzers of the cloud, made from the analyzer factory that the host publishes in
// the locator. A missing factory, or one that fails or hands out nothing, throws
// CheckResultFailedException with its code (0x8000004C for nothing). For this folder's
// categorizers only.
#pragma once

#include "oxa/object.h"
#include "oxa/objptr.h"
#include "wz/url_reputation/cloud_analyzer.h"

namespace wz::categorization::web_content_categorizer_facade::internal {

oxa::objptr_t<url_reputation::wcc::ICloudAnalyzer> MakeWccAnalyzer(oxa::IServiceLocator* locator,
                                                                   url_reputation::AnalyzerMode mode);
oxa::objptr_t<url_reputation::wcc::ICloudAnalyzerAsync> MakeWccAsyncAnalyzer(oxa::IServiceLocator* locator,
                                                                             url_reputation::AnalyzerMode mode);

} // namespace wz::categorization::web_content_categorizer_facade::internal
