#include "facade_desktop/anti_phishing/stable_facade/plain_url_analyzer_factory.h"

#include "facade_desktop/anti_phishing/stable_facade/plain_url_analyzer.h"
#include "internal/helpers/enum_tools/enum_converter.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_client.h"
#include "wz/anti_phishing_facade/verdict.h"

#include <cstdint>
#include <utility>

namespace wz::anti_phishing::stable_facade {
namespace {

using anti_phishing_facade::ProtectionMode;

// The stable callers may wait for the cloud.
constexpr std::uint8_t RequestCloud = 1;

std::uint32_t FacadeModeOf(StableProtectionMode mode)
{
    static const helpers::EnumConverter<StableProtectionMode, ProtectionMode> Modes{
        {StableProtectionMode::DatabaseOnly, ProtectionMode::Database},
        {StableProtectionMode::CloudCacheOnly, ProtectionMode::CloudCacheOnly},
        {StableProtectionMode::Cloud, ProtectionMode::CloudOnly},
        {StableProtectionMode::DatabaseAndCloudCache, ProtectionMode::DatabaseCloudCache},
        {StableProtectionMode::DatabaseAndCloud, ProtectionMode::DatabaseCloud},
    };
    return static_cast<std::uint32_t>(Modes.Convert(mode));
}

} // namespace

PlainUrlAnalyzerFactory::PlainUrlAnalyzerFactory(oxa::IServiceLocator* locator)
    : ObjectRootEx(locator), m_facade(oxa::GetInterface<anti_phishing_facade::IPlainUrlAnalyzerFactory3>(locator))
{}

oxa::result_t PlainUrlAnalyzerFactory::Create(const PlainUrlAnalyzerOptions* options,
                                              IPlainUrlAnalyzer** analyzer) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(analyzer != nullptr);
        oxa::Check(*analyzer == nullptr);
        oxa::Check(options != nullptr);
        const anti_phishing_facade::PlainUrlAnalyzerSettings settings{
            FacadeModeOf(options->mode), anti_phishing_facade::SendStatisticsOn, RequestCloud};
        oxa::objptr_t<anti_phishing_facade::IPlainUrlAnalyzer> made;
        if (const oxa::result_t created = m_facade->Create(&settings, made.Receive()); oxa::Failed(created)) {
            // A failed call hands out no reference, whatever it left in the pointer.
            made.Detach();
            throw oxa::CheckResultFailedException(created);
        }
        *analyzer =
            oxa::CreateObject<IPlainUrlAnalyzer, PlainUrlAnalyzer>(Locator(), Locator(), std::move(made)).Detach();
    });
}

} // namespace wz::anti_phishing::stable_facade
