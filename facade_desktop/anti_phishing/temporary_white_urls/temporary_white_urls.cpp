#include "facade_desktop/anti_phishing/temporary_white_urls/temporary_white_urls.h"

#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "wz/anti_phishing_facade/verdict.h"

#include <utility>

namespace wz::anti_phishing {

namespace {

constexpr std::uint32_t Capacity = 100;

} // namespace

TemporaryWhiteUrls::TemporaryWhiteUrls(oxa::IServiceLocator* locator) : ObjectRootEx(locator), m_urls(Capacity)
{}

oxa::result_t TemporaryWhiteUrls::AddUrl(std::uint32_t /*reserved*/, const oxa::string8_t& url) noexcept
{
    return Add(url, TemporaryWhiteUrlEntry{anti_phishing_facade::DetectSource::Database, {}});
}

oxa::result_t TemporaryWhiteUrls::Contains(const oxa::string8_t& url, TemporaryWhiteUrlEntry* entry) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(entry != nullptr);
        auto found = m_urls.Find(url.view());
        if (!found) {
            return oxa::result::NotFound;
        }
        *entry = std::move(*found);
        return oxa::result::Ok;
    });
}

oxa::result_t TemporaryWhiteUrls::Add(const oxa::string8_t& url, const TemporaryWhiteUrlEntry& entry) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] { m_urls.Add(url.view(), entry); });
}

} // namespace wz::anti_phishing
