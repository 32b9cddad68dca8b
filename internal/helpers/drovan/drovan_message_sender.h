// Sending a drovan message through the host's messaging service. Any thread may send; the send blocks until the host's
// handlers have run, and no lock of the module is held meanwhile.
#pragma once

#include "drovan/serializable.h"
#include "drovan/types.h"
#include "oxa/object.h"

#include <cstdint>

namespace wz::helpers::drovan {

// Sends `structure` under (`messageClass`, `messageId`) and answers the send's drovan code as it
// is. The structure stays the caller's. A missing messaging service throws
// oxa::GetInterfaceException for 0x4B789BEE; a failing GetMessenger throws
// oxa::CheckResultFailedException with its code.
::drovan::error_t SendDrovanMessage(oxa::IServiceLocator* locator, std::uint32_t messageClass, std::uint32_t messageId,
                                    ::drovan::cSerializable& structure);

} // namespace wz::helpers::drovan
