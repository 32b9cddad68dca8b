// The host's cloud URL-information service over one table of host names. A URL is answered by its
// host, found without regard to ASCII case; a name the table lacks gets verdict 0. The service
// keeps a cache of every answer it gave, asynchronous ones included, filled before it calls back;
// a cache lookup of a URL it never answered has `pnxError` set. Asynchronous lookups are answered
// in order on the service's own thread, with no lock of the service held; Cancel removes a lookup
// that is not yet being answered and never waits for a callback.
//
// A driver of several exchanges at once marks each exchange's lookups with a tag of its own, so
// that each waits for its own answers only (LookupTag, WaitUntilAnswered).
//
// A test can hold the asynchronous answers back, delay them, make any call fail, have answers
// come wrong, keep them out of the cache, drop lookups unanswered, wait until no lookup is left,
// and see every URL, parent URL and time-out that reached the service. Any thread.
#pragma once

#include "host/service_locator.h"
#include "pnx/qmr4urls/url_info_service.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace wz::host {

struct UrlInfoEntry
{
    // A host name, UTF-8.
    std::string host;
    std::uint8_t verdict = pnx::qmr4urls::verdict::Unknown;
    std::vector<std::uint16_t> categories;
    bool phishing = false;
    bool malware = false;

    friend bool operator==(const UrlInfoEntry&, const UrlInfoEntry&) = default;
};

using UrlInfoTable = std::vector<UrlInfoEntry>;

enum class UrlInfoCall : std::uint8_t
{
    GetUrlsInfo,
    GetUrlsInfoFromCache,
    // Starting an asynchronous lookup.
    GetUrlsInfoAsync,
    // The result code that HandleResult gets; the answers are then not read.
    AsyncAnswer,
    Cancel,
};

enum class WrongAnswer : std::uint8_t
{
    None,
    // One item fewer than URLs asked.
    MissingItem,
    // Every item has verdict 3, which no client knows.
    UnknownVerdict,
};

class UrlInfoState;

// While it lives, the asynchronous lookups that its thread starts carry `tag`; 0, the tag of a
// thread without one, marks none. Tags nest: the inner one counts until it goes.
class LookupTag
{
public:
    explicit LookupTag(std::uint64_t tag) noexcept;
    ~LookupTag();
    LookupTag(const LookupTag&) = delete;
    LookupTag& operator=(const LookupTag&) = delete;

private:
    const std::uint64_t m_outer;
};

class UrlInfoService
{
public:
    explicit UrlInfoService(UrlInfoTable table);
    UrlInfoService(const UrlInfoService&) = delete;
    UrlInfoService& operator=(const UrlInfoService&) = delete;
    // Stops the thread; lookups still waiting are dropped, their callbacks released unanswered.
    ~UrlInfoService();

    // The service of the data folder `dataFolder`, over the "cloud" table of its host.json,
    // published in `locator`. An unusable host.json throws HostConfigError and publishes nothing.
    static std::unique_ptr<UrlInfoService> Offer(const std::filesystem::path& dataFolder, ServiceLocator& locator);

    pnx::qmr4urls::IUrlInfoService* Service() const noexcept;
    void PublishIn(ServiceLocator& locator) const;

    // `call` answers `code` from now on and does nothing else; 0 makes it work again.
    void Fail(UrlInfoCall call, oxa::result_t code);
    // While held, asynchronous lookups wait; letting go answers them in order.
    void Hold(bool held);
    // Asynchronous answers wait this long after their lookup started; 0 answers at once. A new
    // delay counts for the lookups already waiting too.
    void Delay(std::uint32_t milliseconds);
    // Every answer list from now on, the cache's included, comes wrong this way; what goes into
    // the cache is the true answer.
    void AnswerWrongly(WrongAnswer wrong);
    // Whether answers go into the cache; they do until told otherwise.
    void Cache(bool enabled);
    // Whether asynchronous lookups are dropped: their callbacks released without an answer.
    void Drop(bool dropped);

    // Returns once no asynchronous lookup waits or is being answered. Held lookups wait, so let go
    // of them first.
    void WaitUntilIdle() const;
    // Returns once no asynchronous lookup of `tag` waits or is being answered, or as soon as the
    // answers are held: a held answer comes when the test lets go, whoever waits for it.
    void WaitUntilAnswered(std::uint64_t tag) const;
    // Asynchronous lookups started and not yet answered, dropped or cancelled.
    std::size_t Pending() const;
    // Lookups of the cloud itself so far, synchronous and asynchronous, failed ones included; the
    // cache's are left out.
    std::size_t Lookups() const noexcept;
    // Whether the three records below are kept: at first they are.
    void KeepRecords(bool keep) noexcept;
    // Every URL that reached the service through any call, in order, failed calls included.
    std::vector<std::string> AskedUrls() const;
    // The parent URL of every lookup, synchronous or not, in order, failed ones included; empty
    // where none was given.
    std::vector<std::string> AskedParents() const;
    // The time-out of every synchronous cloud lookup, in order, failed ones included.
    std::vector<std::uint32_t> AskedTimeouts() const;
    // Lookups that Cancel took before they were answered.
    std::size_t Cancelled() const;

private:
    std::shared_ptr<UrlInfoState> m_state;
};

} // namespace wz::host
