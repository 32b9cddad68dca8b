/*
 * Keeps one settings record behind a lock and serves it whole or by single fields. Construct
 * replaces the record and the getters copy out of it, each holding the lock for one statement
 * only. Two getter calls in a row can therefore answer from different records when a Construct
 * falls between them; GetSettings gives values that belong together.
 */
#include "facade_desktop/anti_phishing/facade_settings/anti_phishing_facade.h"

#include "internal/helpers/serialization/serializable_to_json.h"
#include "internal/helpers/settings_descriptors/anti_phishing_settings_descriptors.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "oxa/string.h"
#include "oxa/tracer.h"

namespace wz::anti_phishing_facade {

AntiPhishingFacade::AntiPhishingFacade(oxa::IServiceLocator* locator) : ObjectRootEx(locator)
{}

oxa::result_t AntiPhishingFacade::Construct(const AntiPhishingFacadeSettings* settings) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(settings != nullptr);
        // Works on the caller's record before the lock is taken, so slow serialization holds up no
        // reader.
        helpers::TraceAsJson(Tracer(), Locator(), "anti_phishing_facade::AntiPhishingFacade::Construct", *settings);
        *m_settings.Lock() = *settings;
    });
}

oxa::result_t AntiPhishingFacade::GetSettings(AntiPhishingFacadeSettings* settings) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(settings != nullptr);
        *settings = *m_settings.Lock();
    });
}

oxa::result_t AntiPhishingFacade::GetCloudWaitTimeout(std::uint32_t* timeout) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(timeout != nullptr);
        *timeout = m_settings.Lock()->cloudWaitTimeout;
    });
}

oxa::result_t AntiPhishingFacade::GetAcceptSilentHeuristicVerdicts(std::uint8_t* accept) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(accept != nullptr);
        *accept = m_settings.Lock()->acceptSilentHeuristicVerdicts;
    });
}

} // namespace wz::anti_phishing_facade
