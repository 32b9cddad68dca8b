#include "internal/helpers/drovan/drovan_message_sender.h"

#include "drovan/messaging.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_client.h"
#include "oxa/objptr.h"
#include "oxa/result.h"

namespace wz::helpers::drovan {

::drovan::error_t SendDrovanMessage(oxa::IServiceLocator* locator, std::uint32_t messageClass, std::uint32_t messageId,
                                    ::drovan::cSerializable& structure)
{
    const auto messaging = oxa::GetInterface<::drovan::IDrovanMessaging>(locator);
    ::drovan::cMessenger* messenger = nullptr;
    oxa::CheckResult(messaging->GetMessenger(&messenger));
    // A messaging service that answers success without a messenger has none to offer.
    if (messenger == nullptr) {
        throw oxa::CheckResultFailedException(oxa::result::NotFound);
    }
    ::drovan::IDrovanMessenger& sender = *messenger;
    return sender.SendMessage(messageClass, messageId, ::drovan::SendFlags, &structure, ::drovan::SendWaitForever);
}

} // namespace wz::helpers::drovan
