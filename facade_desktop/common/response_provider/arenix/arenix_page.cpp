#include "facade_desktop/common/response_provider/arenix/arenix_page.h"

#include <array>

namespace wz::arenix {
namespace {

using wz::response_provider::Filled;
using wz::response_provider::Localized;
using Kind = wz::response_provider::PageFillStep::Kind;

constexpr std::array Steps{
    Localized("Action"),
    Localized("DetailsTitle"),
    Localized("UrlSectionTitle"),
    Filled(Kind::EscapedUrl, "%URLTOREPORT%"),
    Filled(Kind::UrlDigest, "%URLTOREPORTDIGEST%"),
    Localized("BlockedByWebAV"),
    Localized("Reason"),
    Filled(Kind::FalsePositiveLink, "%FALSEPOSITIVEWARNURL%"),
    Localized("FalsePositiveWarn"),
    // The only source of this verdict; without its text the page would not say why.
    Filled(Kind::KeyText, "%DETECTSOURCE%", "SourceCloud"),
    Localized("MessageGeneratedTimestamp"),
};

} // namespace

ResponseProvider::ResponseProvider(oxa::IServiceLocator* locator) : CategoryBlockPage(locator, Steps)
{}

} // namespace wz::arenix
