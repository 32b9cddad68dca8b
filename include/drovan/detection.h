// The drovan structures that carry detections to the host: the host's object-information family
// (task header, object, detection, infected-object and ask-action information, with the scan and
// protection settings embedded in them), the two late-detection messages built on it, and the
// small structures of verdict approval and false-positive feedback.
//
// The object-information, scan and protection words are the host's: the module keeps them at the
// defaults below and copies them as they are; it sets only the fields that have a name here.
// Every structure follows serializable.h: built, sent and destroyed by one thread at a time,
// members on the drovan heap of the global root.
#pragma once

#include "drovan/list.h"
#include "drovan/object_ptr.h"
#include "drovan/serializable.h"
#include "drovan/settings.h"
#include "drovan/string.h"
#include "drovan/types.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <tuple>

namespace drovan {

// The host's type of the object that protection settings may hold (host_types.h).
inline constexpr type_id_t ProtectionObjectTypeId = 0xF1A00;

inline constexpr std::uint32_t AllBits = 0xFFFFFFFF;

#pragma pack(push, 4)

struct cTaskHeader : Structure<cTaskHeader, cSerializable, 0x161600>
{
    std::array<std::uint32_t, 5> taskWords{AllBits, AllBits, AllBits, AllBits, AllBits};
    cDrString16 taskText;
    cDrString16 secondTaskText;
    std::uint32_t lastTaskWord = 0;

    static constexpr auto Fields()
    {
        return std::tuple{&cTaskHeader::taskWords, &cTaskHeader::taskText, &cTaskHeader::secondTaskText,
                          &cTaskHeader::lastTaskWord};
    }
};

// Exists only as the base part of cDetectObjectInfo.
struct cObjectInfo : Structure<cObjectInfo, cTaskHeader, 0xF0400>
{
    std::array<std::uint32_t, 4> objectWords{0, 0, 1, AllBits};
    cDrString16 objectText;
    std::uint32_t lastObjectWord = 0;

    static constexpr auto Fields()
    {
        return std::tuple{&cObjectInfo::objectWords, &cObjectInfo::objectText, &cObjectInfo::lastObjectWord};
    }

protected:
    cObjectInfo() noexcept = default;
    cObjectInfo(const cObjectInfo&) = default;
    cObjectInfo(cObjectInfo&&) noexcept = default;
    ~cObjectInfo() = default;
};

struct cDetectObjectInfo : Structure<cDetectObjectInfo, cObjectInfo, 0xF0600>
{
    cDrString16 detectText;
    std::array<std::uint32_t, 5> detectWords{};
    cDrString16 secondDetectText;
    cDrString16 thirdDetectText;
    std::array<std::uint32_t, 3> moreDetectWords{};
    std::array<std::uint8_t, 4> unusedAt156{};
    std::array<std::uint32_t, 2> pairOfDetectWords{};
    std::array<std::uint8_t, 16> detectBlock{};
    std::uint32_t blockWord = 0;
    cDrString16 fourthDetectText;
    std::uint32_t textWord = 0;
    std::array<std::uint8_t, 4> unusedAt204{};
    std::array<std::uint32_t, 8> eightDetectWords{};
    cDrList<std::uint32_t> detectNumbers;
    std::array<std::uint8_t, 4> unusedAt252{};
    std::array<std::uint32_t, 2> numberWords{};
    cDrList<std::uint8_t> firstDetectBytes;
    cDrList<std::uint8_t> secondDetectBytes;
    cDrList<std::uint8_t> thirdDetectBytes;
    std::array<std::uint32_t, 5> lastDetectWords{};

    static constexpr auto Fields()
    {
        using Self = cDetectObjectInfo;
        return std::tuple{&Self::detectText,       &Self::detectWords,      &Self::secondDetectText,
                          &Self::thirdDetectText,  &Self::moreDetectWords,  &Self::pairOfDetectWords,
                          &Self::detectBlock,      &Self::blockWord,        &Self::fourthDetectText,
                          &Self::textWord,         &Self::eightDetectWords, &Self::detectNumbers,
                          &Self::numberWords,      &Self::firstDetectBytes, &Self::secondDetectBytes,
                          &Self::thirdDetectBytes, &Self::lastDetectWords};
    }
};

// The settings that govern a scan, as the second base of cScanSettings. No table of its own.
struct cScanSettingsBase
{
    std::array<std::uint32_t, 9> scanWords{1, 1, 1, 1, 1, 1, 1, 1, 0};
};

struct cScanSettings : Structure<cScanSettings, cTaskSettings, 0xF5200>, cScanSettingsBase
{
    static constexpr auto Fields()
    {
        return std::tuple{&cScanSettings::scanWords};
    }
};

struct cObjectPathMask : Structure<cObjectPathMask, cSerializable, 0xF0700>
{
    cDrString16 mask;
    std::uint32_t maskWord = 0;

    static constexpr auto Fields()
    {
        return std::tuple{&cObjectPathMask::mask, &cObjectPathMask::maskWord};
    }
};

struct cProtectionSettings : Structure<cProtectionSettings, cScanSettings, 0xF5100>
{
    std::array<std::uint32_t, 19> protectionWords{4, 15, 65535, 1, 1, 0, 1, 0, 1, 1, 0, 1, 0, 1, 0, 100, 0, 1, 0};
    cDrList<cObjectPathMask> firstMasks;
    std::uint32_t firstMasksWord = 0;
    cDrList<cObjectPathMask> secondMasks;
    std::uint32_t secondMasksWord = 0;
    cDrList<cEnabledStrItem> items;
    std::array<std::uint32_t, 3> itemsWords{0, 0, 1};
    // A null source frees it.
    OwnedTypedObject<ProtectionObjectTypeId> object;
    std::array<std::uint32_t, 8> objectWords{AllBits, 0, 0, 0, 0, 0, 0, 0};
    cDrString16 text;
    std::array<std::uint32_t, 15> textWords{0, 0, 1, 0, 1, 0, 0, 1000, 1, 0, 3, 0, 15, 1, 0};
    std::array<std::uint8_t, 3> protectionBytes{1, 0, 0};
    std::uint8_t unusedAt327 = 0;
    cDrList<std::uint32_t> numbers;
    std::array<std::uint8_t, 4> numbersBlock{};
    std::array<std::uint32_t, 2> lastProtectionWords{0, 1};

    static constexpr auto Fields()
    {
        using Self = cProtectionSettings;
        return std::tuple{
            &Self::protectionWords, &Self::firstMasks,   &Self::firstMasksWord,     &Self::secondMasks,
            &Self::secondMasksWord, &Self::items,        &Self::itemsWords,         &Self::object,
            &Self::objectWords,     &Self::text,         &Self::textWords,          &Self::protectionBytes,
            &Self::numbers,         &Self::numbersBlock, &Self::lastProtectionWords};
    }
};

struct cInfectedObjectInfo : Structure<cInfectedObjectInfo, cDetectObjectInfo, 0xF0500>
{
    std::uint32_t infectedWord = 1;
    cDrString16 infectedText;
    cDrString16 secondInfectedText;
    std::array<std::uint8_t, 4> unusedAt348{};
    std::array<std::uint32_t, 4> infectedWords{};
    cDrList<std::uint8_t> infectedBytes;
    std::array<std::uint32_t, 3> bytesWords{AllBits, 0, 0};
    cDrString16 thirdInfectedText;
    std::array<std::uint32_t, 2> textWords{};
    cProtectionSettings protection;
    std::array<std::uint8_t, 4> unusedAt764{};
    std::array<std::uint32_t, 2> lastInfectedWords{AllBits, AllBits};

    static constexpr auto Fields()
    {
        using Self = cInfectedObjectInfo;
        return std::tuple{&Self::infectedWord,      &Self::infectedText,  &Self::secondInfectedText,
                          &Self::infectedWords,     &Self::infectedBytes, &Self::bytesWords,
                          &Self::thirdInfectedText, &Self::textWords,     &Self::protection,
                          &Self::lastInfectedWords};
    }
};

struct cAskObjectAction : Structure<cAskObjectAction, cInfectedObjectInfo, 0xF0800>
{
    // What both late-detection messages ask with in their two late-detection words.
    static constexpr std::uint32_t LateDetectionWord = 512;

    std::array<std::uint32_t, 3> askWords{0, 512, 0};
    // Set by SetLateDetectionWords.
    std::array<std::uint32_t, 2> lateDetectionWords{};
    std::array<std::uint32_t, 4> lastAskWords{512, 0, 10000, 1};
    std::array<std::uint8_t, 4> unusedAt812{};

    static constexpr auto Fields()
    {
        return std::tuple{&cAskObjectAction::askWords, &cAskObjectAction::lateDetectionWords,
                          &cAskObjectAction::lastAskWords};
    }

    // The one change that both late-detection senders make to the defaults.
    void SetLateDetectionWords() noexcept
    {
        lateDetectionWords = {LateDetectionWord, LateDetectionWord};
    }
};

// A page that anti-malware found harmful after it had been let through.
struct cAntiMalwareLateDetection : Structure<cAntiMalwareLateDetection, cAskObjectAction, 0xBF870D00>
{
    // In code page Utf16.
    cDrString16 url;
    std::array<std::uint8_t, 4> unusedAt828{};

    static constexpr auto Fields()
    {
        return std::tuple{&cAntiMalwareLateDetection::url};
    }
};

// A page that anti-phishing found after it had been let through. It copies only from its own type.
struct cAPhishExLateDetection : Structure<cAPhishExLateDetection, cAskObjectAction, 0x0FB80200, Lineage::Sealed>
{
    // In code page Utf16.
    cDrString16 url;
    std::uint32_t processId = 0;

    static constexpr auto Fields()
    {
        return std::tuple{&cAPhishExLateDetection::url, &cAPhishExLateDetection::processId};
    }
};

// The reply word of an approval request before the host answers: approved.
inline constexpr std::uint32_t ReplyApproved = 1;

// The anti-phishing approval request.
struct cAPhishExPhishingDetect : Structure<cAPhishExPhishingDetect, cSerializable, 0x0FB80300>
{
    // In code page Utf16.
    cDrString16 url;
    std::uint32_t processId = 0;
    // As the anti-phishing approver maps it.
    std::uint32_t detectionSource = 1;
    // In code page Utf16.
    cDrString16 attackTarget;
    // The host leaves ReplyApproved to approve.
    std::uint32_t reply = ReplyApproved;

    static constexpr auto Fields()
    {
        using Self = cAPhishExPhishingDetect;
        return std::tuple{&Self::url, &Self::processId, &Self::detectionSource, &Self::attackTarget, &Self::reply};
    }
};

// The anti-malware approval request.
struct cAntiMalwareVerdictApproverParams : Structure<cAntiMalwareVerdictApproverParams, cSerializable, 0xBF870A00>
{
    // In code page Text8.
    cDrString16 url;
    std::uint32_t processId = 0;
    std::uint32_t detectionSource = 1;
    // 1 or 0.
    std::uint32_t malwareDetected = 0;
    // The verdict stands when it is exactly ReplyApproved after the send.
    std::uint32_t reply = ReplyApproved;

    static constexpr auto Fields()
    {
        using Self = cAntiMalwareVerdictApproverParams;
        return std::tuple{&Self::url, &Self::processId, &Self::detectionSource, &Self::malwareDetected, &Self::reply};
    }
};

// An anti-malware false-positive report; the texts' meaning is the host's.
struct cAntiMalwareVerdictFeedbackParams : Structure<cAntiMalwareVerdictFeedbackParams, cSerializable, 0xBF870B00>
{
    // In code page Text8.
    cDrString16 firstText8;
    // In code page Utf16.
    cDrString16 text16;
    // In code page Text8.
    cDrString16 secondText8;

    static constexpr auto Fields()
    {
        using Self = cAntiMalwareVerdictFeedbackParams;
        return std::tuple{&Self::firstText8, &Self::text16, &Self::secondText8};
    }
};

#pragma pack(pop)

#if UINTPTR_MAX == 0xFFFFFFFFU
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(sizeof(cTaskHeader) == 56);
static_assert(offsetof(cTaskHeader, taskWords) == 8);
static_assert(offsetof(cTaskHeader, taskText) == 28);
static_assert(offsetof(cTaskHeader, secondTaskText) == 40);
static_assert(offsetof(cTaskHeader, lastTaskWord) == 52);

static_assert(sizeof(cObjectInfo) == 88);
static_assert(offsetof(cObjectInfo, objectWords) == 56);
static_assert(offsetof(cObjectInfo, objectText) == 72);
static_assert(offsetof(cObjectInfo, lastObjectWord) == 84);

static_assert(sizeof(cDetectObjectInfo) == 320);
static_assert(offsetof(cDetectObjectInfo, detectText) == 88);
static_assert(offsetof(cDetectObjectInfo, detectWords) == 100);
static_assert(offsetof(cDetectObjectInfo, secondDetectText) == 120);
static_assert(offsetof(cDetectObjectInfo, thirdDetectText) == 132);
static_assert(offsetof(cDetectObjectInfo, moreDetectWords) == 144);
static_assert(offsetof(cDetectObjectInfo, unusedAt156) == 156);
static_assert(offsetof(cDetectObjectInfo, pairOfDetectWords) == 160);
static_assert(offsetof(cDetectObjectInfo, detectBlock) == 168);
static_assert(offsetof(cDetectObjectInfo, blockWord) == 184);
static_assert(offsetof(cDetectObjectInfo, fourthDetectText) == 188);
static_assert(offsetof(cDetectObjectInfo, textWord) == 200);
static_assert(offsetof(cDetectObjectInfo, unusedAt204) == 204);
static_assert(offsetof(cDetectObjectInfo, eightDetectWords) == 208);
static_assert(offsetof(cDetectObjectInfo, detectNumbers) == 240);
static_assert(offsetof(cDetectObjectInfo, unusedAt252) == 252);
static_assert(offsetof(cDetectObjectInfo, numberWords) == 256);
static_assert(offsetof(cDetectObjectInfo, firstDetectBytes) == 264);
static_assert(offsetof(cDetectObjectInfo, secondDetectBytes) == 276);
static_assert(offsetof(cDetectObjectInfo, thirdDetectBytes) == 288);
static_assert(offsetof(cDetectObjectInfo, lastDetectWords) == 300);

static_assert(sizeof(cScanSettingsBase) == 36);
static_assert(sizeof(cScanSettings) == 84);
static_assert(offsetof(cScanSettings, scanWords) == 48);

static_assert(sizeof(cProtectionSettings) == 352);
static_assert(offsetof(cProtectionSettings, protectionWords) == 84);
static_assert(offsetof(cProtectionSettings, firstMasks) == 160);
static_assert(offsetof(cProtectionSettings, firstMasksWord) == 172);
static_assert(offsetof(cProtectionSettings, secondMasks) == 176);
static_assert(offsetof(cProtectionSettings, secondMasksWord) == 188);
static_assert(offsetof(cProtectionSettings, items) == 192);
static_assert(offsetof(cProtectionSettings, itemsWords) == 204);
static_assert(offsetof(cProtectionSettings, object) == 216);
static_assert(offsetof(cProtectionSettings, objectWords) == 220);
static_assert(offsetof(cProtectionSettings, text) == 252);
static_assert(offsetof(cProtectionSettings, textWords) == 264);
static_assert(offsetof(cProtectionSettings, protectionBytes) == 324);
static_assert(offsetof(cProtectionSettings, unusedAt327) == 327);
static_assert(offsetof(cProtectionSettings, numbers) == 328);
static_assert(offsetof(cProtectionSettings, numbersBlock) == 340);
static_assert(offsetof(cProtectionSettings, lastProtectionWords) == 344);

static_assert(sizeof(cInfectedObjectInfo) == 776);
static_assert(offsetof(cInfectedObjectInfo, infectedWord) == 320);
static_assert(offsetof(cInfectedObjectInfo, infectedText) == 324);
static_assert(offsetof(cInfectedObjectInfo, secondInfectedText) == 336);
static_assert(offsetof(cInfectedObjectInfo, unusedAt348) == 348);
static_assert(offsetof(cInfectedObjectInfo, infectedWords) == 352);
static_assert(offsetof(cInfectedObjectInfo, infectedBytes) == 368);
static_assert(offsetof(cInfectedObjectInfo, bytesWords) == 380);
static_assert(offsetof(cInfectedObjectInfo, thirdInfectedText) == 392);
static_assert(offsetof(cInfectedObjectInfo, textWords) == 404);
static_assert(offsetof(cInfectedObjectInfo, protection) == 412);
static_assert(offsetof(cInfectedObjectInfo, unusedAt764) == 764);
static_assert(offsetof(cInfectedObjectInfo, lastInfectedWords) == 768);

static_assert(sizeof(cAskObjectAction) == 816);
static_assert(offsetof(cAskObjectAction, askWords) == 776);
static_assert(offsetof(cAskObjectAction, lateDetectionWords) == 788);
static_assert(offsetof(cAskObjectAction, lastAskWords) == 796);
static_assert(offsetof(cAskObjectAction, unusedAt812) == 812);

static_assert(sizeof(cAntiMalwareLateDetection) == 832);
static_assert(offsetof(cAntiMalwareLateDetection, url) == 816);
static_assert(offsetof(cAntiMalwareLateDetection, unusedAt828) == 828);

static_assert(sizeof(cAPhishExLateDetection) == 832);
static_assert(offsetof(cAPhishExLateDetection, url) == 816);
static_assert(offsetof(cAPhishExLateDetection, processId) == 828);

static_assert(sizeof(cObjectPathMask) == 24);
static_assert(offsetof(cObjectPathMask, mask) == 8);
static_assert(offsetof(cObjectPathMask, maskWord) == 20);

static_assert(sizeof(cAPhishExPhishingDetect) == 44);
static_assert(offsetof(cAPhishExPhishingDetect, url) == 8);
static_assert(offsetof(cAPhishExPhishingDetect, processId) == 20);
static_assert(offsetof(cAPhishExPhishingDetect, detectionSource) == 24);
static_assert(offsetof(cAPhishExPhishingDetect, attackTarget) == 28);
static_assert(offsetof(cAPhishExPhishingDetect, reply) == 40);

static_assert(sizeof(cAntiMalwareVerdictApproverParams) == 36);
static_assert(offsetof(cAntiMalwareVerdictApproverParams, url) == 8);
static_assert(offsetof(cAntiMalwareVerdictApproverParams, processId) == 20);
static_assert(offsetof(cAntiMalwareVerdictApproverParams, detectionSource) == 24);
static_assert(offsetof(cAntiMalwareVerdictApproverParams, malwareDetected) == 28);
static_assert(offsetof(cAntiMalwareVerdictApproverParams, reply) == 32);

static_assert(sizeof(cAntiMalwareVerdictFeedbackParams) == 44);
static_assert(offsetof(cAntiMalwareVerdictFeedbackParams, firstText8) == 8);
static_assert(offsetof(cAntiMalwareVerdictFeedbackParams, text16) == 20);
static_assert(offsetof(cAntiMalwareVerdictFeedbackParams, secondText8) == 32);
#pragma GCC diagnostic pop
#endif

} // namespace drovan
