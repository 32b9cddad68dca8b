#include "facade_desktop/common/response_provider/harmful/harmful_page.h"

#include <array>

namespace wz::harmful {
namespace {

using wz::response_provider::Filled;
using wz::response_provider::Localized;
using Kind = wz::response_provider::PageFillStep::Kind;

constexpr std::array Steps{
    Localized("TqzrHeader"),
    Localized("TqzrDescription"),
    Localized("Reason"),
    Filled(Kind::CategoryNames, "%REASON_INFO%"),
    Localized("TqzrLinkLabel"),
    Filled(Kind::UrlDigest, "%TQZR_LINK%"),
    Filled(Kind::FalsePositiveLink, "%FALSEPOSITIVEWARNURL%"),
    Localized("BlockedByWebAV"),
    Localized("SourceCloud"),
    Localized("FalsePositiveWarn"),
    Localized("Leave"),
};

} // namespace

ResponseProvider::ResponseProvider(oxa::IServiceLocator* locator) : CategoryBlockPage(locator, Steps)
{}

} // namespace wz::harmful
