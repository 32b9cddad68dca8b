#include "facade_desktop/common/response_provider/internet_usage_control/internet_usage_control_page.h"

#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"

namespace wz::internet_usage_control {
namespace {

const char* ReasonKey(BlockReason reason)
{
    switch (reason) {
    case BlockReason::DayLimitExhausted:
        return "IUCDayLimitExhausted";
    case BlockReason::ForbiddenDayPeriod:
        return "IUCForbiddenDayPeriod";
    case BlockReason::OutagePeriod:
        return "IUCOutagePeriod";
    }
    throw oxa::CheckFailedException();
}

} // namespace

ResponseProvider::ResponseProvider(oxa::IServiceLocator* locator) : ReasonPageProvider(locator)
{}

oxa::result_t ResponseProvider::GetResponse(const InternetUsageControlResponseRequest* request,
                                            oxa::string8_t* page) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(request != nullptr && page != nullptr);
        *page = MakePage(request->url.view(), ReasonKey(request->reason));
    });
}

} // namespace wz::internet_usage_control
