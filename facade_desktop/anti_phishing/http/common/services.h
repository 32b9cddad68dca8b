// The host services that every anti-phishing filter of one factory holds: the factory gathers them
// once, when it is made, and shares the bundle with each filter it makes. Immutable; many pipeline
// threads read it at once.
#pragma once

#include "internal/helpers/process_info/extract_process_culture.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "traffic_processing/custom_url_processor.h"
#include "wz/anti_phishing/temporary_white_urls.h"

#include <memory>

namespace wz::anti_phishing {

// Released in the reverse order of the members.
struct Services
{
    oxa::objptr_t<ITemporaryWhiteUrls> temporaryWhiteUrls;
    // Where the block page's link to open the page anyway is registered.
    oxa::objptr_t<traffic_processing::protocollers::http::custom_url_processor::IUrlFilterRegistry> customUrlRegistry;
    // The process monitor and the two services that give a client's culture, for the block page.
    wz::helpers::ServiceBundle cultureServices;
};

// Takes the services from `locator`, in the order of the members: a missing one throws
// GetInterfaceException, a custom URL processor that gives no registry CheckResultFailedException
// with its code (CheckFailedException when it answers success without one).
std::shared_ptr<const Services> CreateServices(oxa::IServiceLocator* locator);

} // namespace wz::anti_phishing
