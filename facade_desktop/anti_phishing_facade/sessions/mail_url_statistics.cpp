#include "facade_desktop/anti_phishing_facade/sessions/mail_url_statistics.h"

#include <cstring>
#include <stdexcept>
#include <string_view>

namespace wz::anti_phishing_facade::internal {
namespace {

bool IsDomainCharacter(char character) noexcept
{
    return (character >= 'a' && character <= 'z') || (character >= 'A' && character <= 'Z') ||
           (character >= '0' && character <= '9') || character == '-' || character == '.';
}

} // namespace

void StatisticAgregator::AddUrl(const oxa::string8_t& url)
{
    if (url.empty()) {
        throw std::invalid_argument("StatisticAgregator::AddUrl: url is empty");
    }
    const std::lock_guard lock(m_mutex);
    m_urls.try_emplace(url, true);
}

void StatisticAgregator::MarkAsSkipped(const oxa::string8_t& url)
{
    if (url.empty()) {
        throw std::invalid_argument("StatisticAgregator::MarkAsSkipped: url is empty");
    }
    const std::lock_guard lock(m_mutex);
    m_urls.insert_or_assign(url, false);
}

void StatisticAgregator::Fill(oxa::types::vector_t<oxa::string8_t>& urls) const
{
    urls.clear();
    const std::lock_guard lock(m_mutex);
    for (const auto& [url, counted] : m_urls) {
        if (counted) {
            urls.push_back(url);
        }
    }
}

oxa::string8_t SenderDomain(const char* address)
{
    const std::string_view text(address, std::strlen(address));
    const auto at = text.rfind('@');
    if (at == std::string_view::npos) {
        return {};
    }
    const auto domainStart = at + 1;
    auto domainEnd = domainStart;
    while (domainEnd < text.size() && IsDomainCharacter(text[domainEnd])) {
        ++domainEnd;
    }
    return oxa::string8_t(text.substr(domainStart, domainEnd - domainStart));
}

} // namespace wz::anti_phishing_facade::internal
