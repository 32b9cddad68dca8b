// The statistics client: the one way to the host's cloud URL-information service, and where
// features post their statistics records. Lookups, posts and cancels may come from any thread at
// once; answers of asynchronous lookups come on the service's callback thread, or at once inside
// Post when no cloud lookup is needed.
#pragma once

#include "oxa/object.h"
#include "oxa/serialization.h"
#include "oxa/string.h"

#include <cstdint>

namespace webnetstat {

inline constexpr oxa::clsid_t WebNetStatClassId = 0xE331AC71;

// Told the answer to a posted URL request.
struct IWebNetStatResponseNotify : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0xB21DA8E6;

    // Slot 3: `response` holds a WebNetStatURLsResponse, one item per URL asked.
    virtual oxa::result_t OnResponse(const oxa::SerObjHolder* response) noexcept = 0;
};

struct IWebNetStat : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x3BB82695;

    // Slot 3: asks the cloud about the one URL of `request` (a WebNetStatURLRequest); `response`
    // receives its WebNetStatURLInfo. A failure leaves `response` as it was.
    virtual oxa::result_t GetUrlsInfo(const oxa::SerObjHolder* request, oxa::SerObjHolder* response) noexcept = 0;
    // Slot 4: a WebNetStatURLsRequest starts an asynchronous lookup whose answer reaches `notify`
    // once; any other record is a statistics record, sent when the host wants it, and `notify`
    // (then may be null) is not used.
    virtual oxa::result_t Post(const oxa::SerObjHolder* record, IWebNetStatResponseNotify* notify) noexcept = 0;
};

struct IWebNetStat2 : IWebNetStat
{
    static constexpr oxa::iid_t Iid = 0x07DC677E;

    // Slot 5: as GetUrlsInfo, from the service's cache alone; `response` is emptied when the cache
    // has no answer.
    virtual oxa::result_t GetUrlsInfoFromCache(const oxa::SerObjHolder* request,
                                               oxa::SerObjHolder* response) noexcept = 0;
    // Slot 6: cancels the oldest pending lookup posted with `notify`; 0 also when none is pending.
    // Its answer may still come.
    virtual oxa::result_t Cancel(IWebNetStatResponseNotify* notify) noexcept = 0;
};

struct IUrlReputation : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x3F667158;

    // Slot 3: the cached answer for `url` (UTF-8) as a WebNetStatURLInfo in `info`, or `info`
    // emptied when the cache has none.
    virtual oxa::result_t GetUrlInfo(const oxa::string8_t& url, oxa::SerObjHolder* info) noexcept = 0;
};

struct WebNetStatSettings
{
    // The time-out of a synchronous cloud lookup.
    std::uint32_t qmrTimeoutMs = 0;
    // The path or file name of the zone configuration; may hold %NAME% variables.
    oxa::string16_t configFile;
};

struct IWebNetStatConstruct : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x89889DF4;

    // Slot 3: takes the settings and loads the zone configuration. Once, before lookups.
    virtual oxa::result_t Construct(const WebNetStatSettings* settings) noexcept = 0;
};

} // namespace webnetstat
