#include "internal/helpers/user_info/extract_user_id.h"

#include "internal/helpers/process_info/process_wrappers.h"
#include "internal/oxa/exception.h"
#include "oxa/result.h"

namespace wz::helpers {

namespace detail {

oxa::objptr_t<app_ctrl::IProcess> GetUserObjectByPid(std::uint32_t processId, app_ctrl::IProcessMonitor* monitor)
{
    return GetProcessByPid(monitor, processId);
}

oxa::bytes_t GetUserIdText(app_ctrl::IProcess& userObject)
{
    oxa::bytes_t sid;
    // A success with a negative answer is no identifier either.
    if (const oxa::result_t code = userObject.GetUserSid(&sid); code != oxa::result::Ok) {
        throw oxa::CheckResultFailedException(code);
    }
    return sid;
}

} // namespace detail

oxa::bytes_t GetUserId(std::uint32_t processId, app_ctrl::IProcessMonitor* monitor)
{
    const auto userObject = detail::GetUserObjectByPid(processId, monitor);
    return detail::GetUserIdText(*userObject);
}

} // namespace wz::helpers
