#include "host/url_database.h"

#include "host/host_call_faults.h"
#include "host/url_host.h"
#include "internal/oxa/boundary.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace wz::host {

namespace {

constexpr std::uint32_t NotListed = 1;
constexpr std::uint32_t ListedWhite = 2;
constexpr std::uint32_t ListedBlack = 3;

constexpr std::size_t StampOffset = 0;
constexpr std::size_t CountOffset = 8;
constexpr unsigned ByteBits = 8;

template <class Number>
void PutLittleEndian(antimalware::DatabaseInfo& info, std::size_t offset, Number value)
{
    for (std::size_t index = 0; index < sizeof(Number); ++index) {
        info.bytes[offset + index] = static_cast<std::uint8_t>(value >> (index * ByteBits));
    }
}

} // namespace

UrlDatabase::UrlDatabase(UrlDatabaseTable table) : m_table(std::move(table))
{}

oxa::result_t UrlDatabase::MatchUrl(const char* url, antimalware::UrlMatchResult* result) noexcept
{
    if (url == nullptr || result == nullptr) {
        return oxa::result::InvalidArgument;
    }
    if (HostCallFaults::ThisCallFails()) {
        return HostCallFaults::InjectedFailure;
    }
    return oxa::AtBoundarySilently([&] {
        std::string asked(url);
        m_asked.Add(asked);
        if (const oxa::result_t failure = m_matchFailure.load(); failure != oxa::result::Ok) {
            return failure;
        }
        const UrlDatabaseEntry* entry = Find(asked);
        result->hasDetail = false;
        if (entry == nullptr) {
            result->verdict = NotListed;
            return oxa::result::Ok;
        }
        result->verdict = entry->list == UrlList::White ? ListedWhite : ListedBlack;
        if (entry->hasDetail) {
            result->recordId = entry->recordId;
            result->dbStamp = entry->stamp;
            result->hasDetail = true;
        }
        return oxa::result::Ok;
    });
}

oxa::result_t UrlDatabase::GetDatabaseInfo(antimalware::DatabaseInfo* info) noexcept
{
    if (HostCallFaults::ThisCallFails()) {
        return HostCallFaults::InjectedFailure;
    }
    if (info == nullptr) {
        return oxa::result::InvalidArgument;
    }
    if (const oxa::result_t failure = m_infoFailure.load(); failure != oxa::result::Ok) {
        return failure;
    }
    std::uint64_t newest = 0;
    for (const UrlDatabaseEntry& entry : m_table) {
        newest = std::max(newest, entry.stamp);
    }
    *info = {};
    PutLittleEndian(*info, StampOffset, newest);
    PutLittleEndian(*info, CountOffset, static_cast<std::uint32_t>(m_table.size()));
    return oxa::result::Ok;
}

void UrlDatabase::Fail(UrlDatabaseCall call, oxa::result_t code) noexcept
{
    (call == UrlDatabaseCall::MatchUrl ? m_matchFailure : m_infoFailure) = code;
}

std::vector<std::string> UrlDatabase::AskedUrls() const
{
    return m_asked.All();
}

const UrlDatabaseEntry* UrlDatabase::Find(const std::string& url) const
{
    return FindUrlEntry(m_table, url);
}

} // namespace wz::host
