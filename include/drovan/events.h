// The drovan structures of the event messages that the module sends to the host: web site
// control verdicts and feedback, internet usage sessions, found key words and personal data,
// denied downloads, and application usage reports and warnings. Which value goes into which field
// is the sender's; the fields that no sender names keep the defaults given here.
//
// Every structure follows serializable.h: built, copied and destroyed by one thread at a time,
// members on the drovan heap of the global root. Date-times are drovan date-times (10-ns units
// since 0001-01-01 00:00 UTC), Unix times whole seconds since 1970 in 32 bits. Bytes that the
// host leaves unused are members of their own, zeroed and never copied.
//
// The internet usage structures hand their date-times to the host's InitDateTime when they are
// built, and the GUI warnings set their texts when they are built: a constructor that cannot do
// so throws oxa::CheckResultFailedException with the mapped drovan code.
#pragma once

#include "drovan/detection.h"
#include "drovan/list.h"
#include "drovan/serializable.h"
#include "drovan/string.h"
#include "drovan/types.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <tuple>

namespace drovan {

// A Unix time that was never set.
inline constexpr std::uint32_t NoUnixTime = 0xFFFFFFFF;

#pragma pack(push, 4)

// Web site control.

struct cWebSiteControlFeedbackFalsePositive : Structure<cWebSiteControlFeedbackFalsePositive, cSerializable, 0x0FAD2600>
{
    // In code page Utf16.
    cDrString16 user;
    // In code page Text8.
    cDrString16 url;
    // 1 or 0.
    std::uint32_t isStrictProhibitedResource = 0;

    static constexpr auto Fields()
    {
        using Self = cWebSiteControlFeedbackFalsePositive;
        return std::tuple{&Self::user, &Self::url, &Self::isStrictProhibitedResource};
    }
};

struct cWebSiteControlVerdictCategory : Structure<cWebSiteControlVerdictCategory, cSerializable, 0x0FAD2900>
{
    std::uint32_t categoryReason = 0;
    std::uint32_t categoryId = 0;

    static constexpr auto Fields()
    {
        return std::tuple{&cWebSiteControlVerdictCategory::categoryReason, &cWebSiteControlVerdictCategory::categoryId};
    }
};

struct cWebSiteControlVerdict : Structure<cWebSiteControlVerdict, cSerializable, 0x0FAD2800>
{
    std::uint32_t recommendedAction = 0;
    std::uint32_t verdictReason = 0;
    cDrList<cWebSiteControlVerdictCategory> categories;
    // 1 or 0.
    std::uint32_t isFinal = 0;

    static constexpr auto Fields()
    {
        using Self = cWebSiteControlVerdict;
        return std::tuple{&Self::recommendedAction, &Self::verdictReason, &Self::categories, &Self::isFinal};
    }
};

struct cWebSiteControlVerdictInfo final : Structure<cWebSiteControlVerdictInfo, cSerializable, 0x0FAD2700>
{
    // The event's 8-bit text, code page Text8.
    cDrString16 text8;
    // The event's 16-bit text, code page Utf16.
    cDrString16 text16;
    cWebSiteControlVerdict verdict;
    // 1 or 0.
    std::uint32_t flag = 0;

    static constexpr auto Fields()
    {
        using Self = cWebSiteControlVerdictInfo;
        return std::tuple{&Self::text8, &Self::text16, &Self::verdict, &Self::flag};
    }
};

// Internet usage control. The session ID is the sender's; it starts zeroed.

struct cInternetUsageControlSessionStarted final
    : Structure<cInternetUsageControlSessionStarted, cSerializable, 0x0FAD2A00>
{
    // In code page Utf16.
    cDrString16 text;
    Guid sessionId;
    // Set by InitDateTime when built.
    std::uint64_t time;

    cInternetUsageControlSessionStarted();

    static constexpr auto Fields()
    {
        using Self = cInternetUsageControlSessionStarted;
        return std::tuple{&Self::text, &Self::sessionId, &Self::time};
    }
};

struct cInternetUsageControlBeforeSessionEnded final
    : Structure<cInternetUsageControlBeforeSessionEnded, cSerializable, 0x0FAD2B00>
{
    // In code page Utf16.
    cDrString16 text;
    Guid sessionId;
    // Set by InitDateTime when built.
    std::uint64_t time;

    cInternetUsageControlBeforeSessionEnded();

    static constexpr auto Fields()
    {
        using Self = cInternetUsageControlBeforeSessionEnded;
        return std::tuple{&Self::text, &Self::sessionId, &Self::time};
    }
};

struct cInternetUsageControlSessionEnded final : Structure<cInternetUsageControlSessionEnded, cSerializable, 0x0FAD2C00>
{
    // In code page Utf16.
    cDrString16 text;
    Guid sessionId;
    // Both set by InitDateTime when built.
    std::uint64_t startTime;
    std::uint64_t endTime;
    // The event's value, passed on as it is.
    std::uint32_t value = 0;

    cInternetUsageControlSessionEnded();

    static constexpr auto Fields()
    {
        using Self = cInternetUsageControlSessionEnded;
        return std::tuple{&Self::text, &Self::sessionId, &Self::startTime, &Self::endTime, &Self::value};
    }
};

struct cInternetUsageControlSessionBlocked final
    : Structure<cInternetUsageControlSessionBlocked, cSerializable, 0x0FAD2D00>
{
    // In code page Utf16.
    cDrString16 text;
    Guid sessionId;
    // Set by InitDateTime when built.
    std::uint64_t time;
    // The event's value, passed on as it is.
    std::uint32_t value = 0;

    cInternetUsageControlSessionBlocked();

    static constexpr auto Fields()
    {
        using Self = cInternetUsageControlSessionBlocked;
        return std::tuple{&Self::text, &Self::sessionId, &Self::time, &Self::value};
    }
};

// Key words and personal information. The names follow the texts of the senders' records.

struct cKeyWordControlFoundKeyWord : Structure<cKeyWordControlFoundKeyWord, cSerializable, 0x0FAD2E00>
{
    // In code page Text8.
    cDrString16 firstText8;
    // In code page Text8.
    cDrString16 secondText8;
    // In code page Utf16.
    cDrString16 text16;

    static constexpr auto Fields()
    {
        using Self = cKeyWordControlFoundKeyWord;
        return std::tuple{&Self::firstText8, &Self::secondText8, &Self::text16};
    }
};

struct cKeyWordControlOnFoundKeyWord : Structure<cKeyWordControlOnFoundKeyWord, cSerializable, 0x0FAD2F00>
{
    // In code page Utf16.
    cDrString16 text;
    cKeyWordControlFoundKeyWord keyWord;

    static constexpr auto Fields()
    {
        return std::tuple{&cKeyWordControlOnFoundKeyWord::text, &cKeyWordControlOnFoundKeyWord::keyWord};
    }
};

struct cPersonalInfoControlFoundKeyWord : Structure<cPersonalInfoControlFoundKeyWord, cSerializable, 0x0FAD3000>
{
    // In code page Text8.
    cDrString16 firstText8;
    // In code page Text8.
    cDrString16 secondText8;
    // In code page Utf16.
    cDrString16 secondText16;
    // In code page Utf16.
    cDrString16 firstText16;

    static constexpr auto Fields()
    {
        using Self = cPersonalInfoControlFoundKeyWord;
        return std::tuple{&Self::firstText8, &Self::secondText8, &Self::secondText16, &Self::firstText16};
    }
};

struct cPersonalInfoControlOnFoundKeyWord final
    : Structure<cPersonalInfoControlOnFoundKeyWord, cSerializable, 0x0FAD3100>
{
    // In code page Utf16.
    cDrString16 text;
    cPersonalInfoControlFoundKeyWord keyWord;

    static constexpr auto Fields()
    {
        return std::tuple{&cPersonalInfoControlOnFoundKeyWord::text, &cPersonalInfoControlOnFoundKeyWord::keyWord};
    }
};

// File download control.

struct cFileDownloadControlOnFileDownloadDenied
    : Structure<cFileDownloadControlOnFileDownloadDenied, cSerializable, 0x0FAD3200>
{
    // In code page Utf16.
    cDrString16 text;
    // The download's text, code page Text8.
    cDrString16 downloadText;
    // 1 or 0.
    std::uint32_t flag = 0;
    // 1 to 4.
    std::uint32_t reason = 0;

    static constexpr auto Fields()
    {
        using Self = cFileDownloadControlOnFileDownloadDenied;
        return std::tuple{&Self::text, &Self::downloadText, &Self::flag, &Self::reason};
    }
};

// Application usage control.

struct cFileHashMD5 : Structure<cFileHashMD5, cSerializable, 0xBF8B8900>
{
    std::array<std::uint8_t, 16> digest{};

    static constexpr auto Fields()
    {
        return std::tuple{&cFileHashMD5::digest};
    }
};

struct cAppControlAppCategoryId : Structure<cAppControlAppCategoryId, cSerializable, 0x0FAD3400>
{
    // Stored as given.
    std::array<std::uint8_t, 16> categoryId{};

    cAppControlAppCategoryId() noexcept = default;
    explicit cAppControlAppCategoryId(const std::array<std::uint8_t, 16>& id) noexcept : categoryId(id)
    {}

    static constexpr auto Fields()
    {
        return std::tuple{&cAppControlAppCategoryId::categoryId};
    }
};

// The three GUI messages are built from their values in one step; they have no default.

// The part that every GUI message has after its Structure part, at offset 8: who runs which
// application. Built only as the part of its message.
struct cAppGuiMessageBase
{
    // In code page Utf16.
    cDrString16 user;
    // In code page Utf16.
    cDrString16 instanceId;
    // The low 32 bits.
    std::uint32_t applicationId = 0;
    cFileHashMD5 fileHash;

    cAppGuiMessageBase& operator=(const cAppGuiMessageBase&) = delete;
    cAppGuiMessageBase& operator=(cAppGuiMessageBase&&) = delete;

protected:
    // `userText` and `instanceIdText` are NUL-terminated.
    cAppGuiMessageBase(const char16_t* userText, const char16_t* instanceIdText, std::uint32_t applicationIdLow,
                       const cFileHashMD5& hash);
    cAppGuiMessageBase(const cAppGuiMessageBase&) = default;
    cAppGuiMessageBase(cAppGuiMessageBase&&) noexcept = default;
    ~cAppGuiMessageBase() = default;
};

struct cAppCloseGuiWarning : Structure<cAppCloseGuiWarning, cSerializable, 0x0FAD0C00>, cAppGuiMessageBase
{
    // Unix time.
    std::uint32_t time = 0;

    cAppCloseGuiWarning(const char16_t* userText, const char16_t* instanceIdText, std::uint32_t applicationIdLow,
                        const cFileHashMD5& hash, std::uint32_t unixTime);

    static constexpr auto Fields()
    {
        using Self = cAppCloseGuiWarning;
        return std::tuple{&Self::user, &Self::instanceId, &Self::applicationId, &Self::fileHash, &Self::time};
    }
};

struct cQuitAppCloseGuiWarning : Structure<cQuitAppCloseGuiWarning, cSerializable, 0x0FAD0A00>, cAppGuiMessageBase
{
    // 1 or 0.
    std::uint32_t flag = 0;

    cQuitAppCloseGuiWarning(const char16_t* userText, const char16_t* instanceIdText, std::uint32_t applicationIdLow,
                            const cFileHashMD5& hash, std::uint32_t flagWord);

    static constexpr auto Fields()
    {
        using Self = cQuitAppCloseGuiWarning;
        return std::tuple{&Self::user, &Self::instanceId, &Self::applicationId, &Self::fileHash, &Self::flag};
    }
};

struct cAppTerminateGuiMessage : Structure<cAppTerminateGuiMessage, cSerializable, 0x0FAD0900>, cAppGuiMessageBase
{
    // Unix time.
    std::uint32_t time = 0;
    cDrList<std::uint32_t> values;
    // 0 to 2.
    std::uint32_t terminationClass = 0;

    // `valueList` is copied in order; a list that cannot hold it all throws like a text.
    cAppTerminateGuiMessage(const char16_t* userText, const char16_t* instanceIdText, std::uint32_t applicationIdLow,
                            const cFileHashMD5& hash, std::uint32_t unixTime, std::span<const std::uint32_t> valueList,
                            std::uint32_t terminationClassWord);

    static constexpr auto Fields()
    {
        using Self = cAppTerminateGuiMessage;
        return std::tuple{&Self::user, &Self::instanceId, &Self::applicationId,   &Self::fileHash,
                          &Self::time, &Self::values,     &Self::terminationClass};
    }
};

// The part of a report event that follows its task header: two words of the host's.
template <class Event>
struct cReportEventData
{
    std::array<std::uint32_t, 2> hostWords{0xFFFFFFFF, 0xFFFFFFFF};

private:
    // Only as the part of its event.
    friend Event;
    cReportEventData() noexcept = default;
    cReportEventData(const cReportEventData&) noexcept = default;
    cReportEventData(cReportEventData&&) noexcept = default;
    ~cReportEventData() = default;
};

struct cAppControlReportEvent final : Structure<cAppControlReportEvent, cTaskHeader, 0x0FAD0600>,
                                      cReportEventData<cAppControlReportEvent>
{
    static constexpr std::uint32_t DefaultEventCode = 2;
    static constexpr std::uint32_t DefaultResultClass = 3;

    // Unix times.
    std::uint32_t startTime = NoUnixTime;
    std::uint32_t endTime = NoUnixTime;
    // In code page Utf16.
    cDrString16 user;
    std::array<std::uint8_t, 4> unusedAt84{};
    std::uint64_t applicationId = 0;
    cFileHashMD5 fileHash;
    std::uint32_t eventCode = DefaultEventCode;
    // 0 to 11.
    std::uint32_t applicationKind = 0;
    // In seconds.
    std::uint32_t duration = 0;
    std::uint32_t resultClass = DefaultResultClass;
    Guid eventId;
    cDrList<cAppControlAppCategoryId> categories;
    std::array<std::uint8_t, 4> unusedAt164{};

    static constexpr auto Fields()
    {
        using Self = cAppControlReportEvent;
        return std::tuple{&Self::hostWords,     &Self::startTime,   &Self::endTime,   &Self::user,
                          &Self::applicationId, &Self::fileHash,    &Self::eventCode, &Self::applicationKind,
                          &Self::duration,      &Self::resultClass, &Self::eventId,   &Self::categories};
    }
};

#pragma pack(pop)

#if UINTPTR_MAX == 0xFFFFFFFFU
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(sizeof(cWebSiteControlFeedbackFalsePositive) == 36);
static_assert(offsetof(cWebSiteControlFeedbackFalsePositive, user) == 8);
static_assert(offsetof(cWebSiteControlFeedbackFalsePositive, url) == 20);
static_assert(offsetof(cWebSiteControlFeedbackFalsePositive, isStrictProhibitedResource) == 32);

static_assert(sizeof(cWebSiteControlVerdictCategory) == 16);
static_assert(offsetof(cWebSiteControlVerdictCategory, categoryReason) == 8);
static_assert(offsetof(cWebSiteControlVerdictCategory, categoryId) == 12);

static_assert(sizeof(cWebSiteControlVerdict) == 32);
static_assert(offsetof(cWebSiteControlVerdict, recommendedAction) == 8);
static_assert(offsetof(cWebSiteControlVerdict, verdictReason) == 12);
static_assert(offsetof(cWebSiteControlVerdict, categories) == 16);
static_assert(offsetof(cWebSiteControlVerdict, isFinal) == 28);

static_assert(sizeof(cWebSiteControlVerdictInfo) == 68);
static_assert(offsetof(cWebSiteControlVerdictInfo, text8) == 8);
static_assert(offsetof(cWebSiteControlVerdictInfo, text16) == 20);
static_assert(offsetof(cWebSiteControlVerdictInfo, verdict) == 32);
static_assert(offsetof(cWebSiteControlVerdictInfo, flag) == 64);

static_assert(sizeof(cInternetUsageControlSessionStarted) == 44);
static_assert(offsetof(cInternetUsageControlSessionStarted, text) == 8);
static_assert(offsetof(cInternetUsageControlSessionStarted, sessionId) == 20);
static_assert(offsetof(cInternetUsageControlSessionStarted, time) == 36);

static_assert(sizeof(cInternetUsageControlBeforeSessionEnded) == 44);
static_assert(offsetof(cInternetUsageControlBeforeSessionEnded, text) == 8);
static_assert(offsetof(cInternetUsageControlBeforeSessionEnded, sessionId) == 20);
static_assert(offsetof(cInternetUsageControlBeforeSessionEnded, time) == 36);

static_assert(sizeof(cInternetUsageControlSessionEnded) == 56);
static_assert(offsetof(cInternetUsageControlSessionEnded, text) == 8);
static_assert(offsetof(cInternetUsageControlSessionEnded, sessionId) == 20);
static_assert(offsetof(cInternetUsageControlSessionEnded, startTime) == 36);
static_assert(offsetof(cInternetUsageControlSessionEnded, endTime) == 44);
static_assert(offsetof(cInternetUsageControlSessionEnded, value) == 52);

static_assert(sizeof(cInternetUsageControlSessionBlocked) == 48);
static_assert(offsetof(cInternetUsageControlSessionBlocked, text) == 8);
static_assert(offsetof(cInternetUsageControlSessionBlocked, sessionId) == 20);
static_assert(offsetof(cInternetUsageControlSessionBlocked, time) == 36);
static_assert(offsetof(cInternetUsageControlSessionBlocked, value) == 44);

static_assert(sizeof(cKeyWordControlFoundKeyWord) == 44);
static_assert(offsetof(cKeyWordControlFoundKeyWord, firstText8) == 8);
static_assert(offsetof(cKeyWordControlFoundKeyWord, secondText8) == 20);
static_assert(offsetof(cKeyWordControlFoundKeyWord, text16) == 32);

static_assert(sizeof(cKeyWordControlOnFoundKeyWord) == 64);
static_assert(offsetof(cKeyWordControlOnFoundKeyWord, text) == 8);
static_assert(offsetof(cKeyWordControlOnFoundKeyWord, keyWord) == 20);

static_assert(sizeof(cPersonalInfoControlFoundKeyWord) == 56);
static_assert(offsetof(cPersonalInfoControlFoundKeyWord, firstText8) == 8);
static_assert(offsetof(cPersonalInfoControlFoundKeyWord, secondText8) == 20);
static_assert(offsetof(cPersonalInfoControlFoundKeyWord, secondText16) == 32);
static_assert(offsetof(cPersonalInfoControlFoundKeyWord, firstText16) == 44);

static_assert(sizeof(cPersonalInfoControlOnFoundKeyWord) == 76);
static_assert(offsetof(cPersonalInfoControlOnFoundKeyWord, text) == 8);
static_assert(offsetof(cPersonalInfoControlOnFoundKeyWord, keyWord) == 20);

static_assert(sizeof(cFileDownloadControlOnFileDownloadDenied) == 40);
static_assert(offsetof(cFileDownloadControlOnFileDownloadDenied, text) == 8);
static_assert(offsetof(cFileDownloadControlOnFileDownloadDenied, downloadText) == 20);
static_assert(offsetof(cFileDownloadControlOnFileDownloadDenied, flag) == 32);
static_assert(offsetof(cFileDownloadControlOnFileDownloadDenied, reason) == 36);

static_assert(sizeof(cFileHashMD5) == 24);
static_assert(offsetof(cFileHashMD5, digest) == 8);

static_assert(sizeof(cAppControlAppCategoryId) == 24);
static_assert(offsetof(cAppControlAppCategoryId, categoryId) == 8);

static_assert(sizeof(cAppGuiMessageBase) == 52);

static_assert(sizeof(cAppCloseGuiWarning) == 64);
static_assert(offsetof(cAppCloseGuiWarning, user) == 8);
static_assert(offsetof(cAppCloseGuiWarning, instanceId) == 20);
static_assert(offsetof(cAppCloseGuiWarning, applicationId) == 32);
static_assert(offsetof(cAppCloseGuiWarning, fileHash) == 36);
static_assert(offsetof(cAppCloseGuiWarning, fileHash) + offsetof(cFileHashMD5, digest) == 44);
static_assert(offsetof(cAppCloseGuiWarning, time) == 60);

static_assert(sizeof(cQuitAppCloseGuiWarning) == 64);
static_assert(offsetof(cQuitAppCloseGuiWarning, user) == 8);
static_assert(offsetof(cQuitAppCloseGuiWarning, instanceId) == 20);
static_assert(offsetof(cQuitAppCloseGuiWarning, applicationId) == 32);
static_assert(offsetof(cQuitAppCloseGuiWarning, fileHash) == 36);
static_assert(offsetof(cQuitAppCloseGuiWarning, flag) == 60);

static_assert(sizeof(cAppTerminateGuiMessage) == 80);
static_assert(offsetof(cAppTerminateGuiMessage, user) == 8);
static_assert(offsetof(cAppTerminateGuiMessage, instanceId) == 20);
static_assert(offsetof(cAppTerminateGuiMessage, applicationId) == 32);
static_assert(offsetof(cAppTerminateGuiMessage, fileHash) == 36);
static_assert(offsetof(cAppTerminateGuiMessage, time) == 60);
static_assert(offsetof(cAppTerminateGuiMessage, values) == 64);
static_assert(offsetof(cAppTerminateGuiMessage, terminationClass) == 76);

static_assert(sizeof(cAppControlReportEvent) == 168);
static_assert(offsetof(cAppControlReportEvent, hostWords) == 56);
static_assert(offsetof(cAppControlReportEvent, startTime) == 64);
static_assert(offsetof(cAppControlReportEvent, endTime) == 68);
static_assert(offsetof(cAppControlReportEvent, user) == 72);
static_assert(offsetof(cAppControlReportEvent, unusedAt84) == 84);
static_assert(offsetof(cAppControlReportEvent, applicationId) == 88);
static_assert(offsetof(cAppControlReportEvent, fileHash) == 96);
static_assert(offsetof(cAppControlReportEvent, fileHash) + offsetof(cFileHashMD5, digest) == 104);
static_assert(offsetof(cAppControlReportEvent, eventCode) == 120);
static_assert(offsetof(cAppControlReportEvent, applicationKind) == 124);
static_assert(offsetof(cAppControlReportEvent, duration) == 128);
static_assert(offsetof(cAppControlReportEvent, resultClass) == 132);
static_assert(offsetof(cAppControlReportEvent, eventId) == 136);
static_assert(offsetof(cAppControlReportEvent, categories) == 152);
static_assert(offsetof(cAppControlReportEvent, unusedAt164) == 164);
#pragma GCC diagnostic pop
#endif

} // namespace drovan
