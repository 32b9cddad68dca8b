// The partner list of a client that asked for none: no site is a partner, through either test.
#pragma once

#include "oxa/objptr.h"
#include "wz/anti_banner/partner_information.h"

namespace wz::anti_banner {

oxa::objptr_t<IPartnerInformation> CreateNoPartnerInformation(oxa::IServiceLocator* locator);

} // namespace wz::anti_banner
