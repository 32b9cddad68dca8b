// The host's URL database (0xC9CC215A) over one table. An entry names a whole URL, which it lists
// alone, or a host name, which lists every URL of that host (not of its subdomains); a URL entry
// counts before the entry of its host. URLs compare byte for byte, as the host's normalizer makes
// them, host names without regard to ASCII case. A URL that no entry lists is answered "not
// listed" (1), without detail. Its own information is the newest stamp of its entries (eight
// bytes, least significant first) and the number of entries (four bytes, the same way), then
// zeros.
//
// Anti-malware and anti-phishing each ask for a database of their own under the same ID, so the
// host makes one of these for each, from its own table, and publishes each in a locator of that
// feature's database component's own (host/service_locator.h). A test can make either call fail
// and sees every URL asked. Any thread.
#pragma once

#include "antimalware/url_matching_database.h"
#include "host/host_object.h"
#include "host/kept_records.h"
#include "oxa/result.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace wz::host {

enum class UrlList : std::uint8_t
{
    White,
    Black,
};

struct UrlDatabaseEntry
{
    // A host name, or a URL when it holds "://".
    std::string key;
    UrlList list = UrlList::Black;
    // Whether the entry carries its record ID and stamp, which the answer then gives.
    bool hasDetail = false;
    std::uint64_t recordId = 0;
    // FILETIME ticks of the record.
    std::uint64_t stamp = 0;

    friend bool operator==(const UrlDatabaseEntry&, const UrlDatabaseEntry&) = default;
};

using UrlDatabaseTable = std::vector<UrlDatabaseEntry>;

enum class UrlDatabaseCall : std::uint8_t
{
    MatchUrl,
    GetDatabaseInfo,
};

class UrlDatabase final : public HostObject<antimalware::IUrlMatchingDatabase>
{
public:
    explicit UrlDatabase(UrlDatabaseTable table);

    oxa::result_t MatchUrl(const char* url, antimalware::UrlMatchResult* result) noexcept override;
    oxa::result_t GetDatabaseInfo(antimalware::DatabaseInfo* info) noexcept override;

    // `call` answers `code` from now on and fills nothing; 0 makes it work again.
    void Fail(UrlDatabaseCall call, oxa::result_t code) noexcept;

    // Whether the URLs asked are kept for AskedUrls: at first they are.
    void KeepRecords(bool keep) noexcept
    {
        m_asked.Keep(keep);
    }
    // Every URL that MatchUrl was asked, in order, failed calls included.
    std::vector<std::string> AskedUrls() const;

private:
    const UrlDatabaseEntry* Find(const std::string& url) const;

    const UrlDatabaseTable m_table;
    std::atomic<oxa::result_t> m_matchFailure{oxa::result::Ok};
    std::atomic<oxa::result_t> m_infoFailure{oxa::result::Ok};
    KeptRecords<std::string> m_asked;
};

} // namespace wz::host
