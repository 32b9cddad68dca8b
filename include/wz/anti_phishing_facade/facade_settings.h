// The settings that the host gives the anti-phishing facades as a whole. The host creates the
// component through its class ID, constructs it and publishes it; the facades read the cloud
// time-out and the silent-verdict rule through wz::anti_phishing::IAntiPhishingFacadeSettings
// whenever they make an analyzer or a session. Any thread; the last Construct wins.
#pragma once

#include "oxa/object.h"
#include "oxa/serialization.h"

#include <cstdint>

namespace wz::anti_phishing_facade {

inline constexpr oxa::clsid_t AntiPhishingFacadeClassId = 0x986861AE;

struct AntiPhishingFacadeSettings
{
    static constexpr oxa::type_id_t TypeId = 0x2461D0A8;

    // Kept and handed back; nothing here reads it.
    std::uint32_t reserved1 = 15;
    // How long a plain URL analyzer or a mail session waits for the cloud.
    std::uint32_t cloudWaitTimeout = 2000;
    // Kept and handed back; nothing here reads it.
    std::uint32_t reserved2 = 100;
    // 1: a heuristic detection that the engine marks silent counts as any other.
    std::uint8_t acceptSilentHeuristicVerdicts = 0;

    friend bool operator==(const AntiPhishingFacadeSettings&, const AntiPhishingFacadeSettings&) = default;
};

static_assert(sizeof(AntiPhishingFacadeSettings) == 16);

struct IConstruct : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x7786D728;

    virtual oxa::result_t Construct(const AntiPhishingFacadeSettings* settings) noexcept = 0;
};

struct ISettings : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x9427E83A;

    // Slot 3: the same as IConstruct's.
    virtual oxa::result_t Construct(const AntiPhishingFacadeSettings* settings) noexcept = 0;
    virtual oxa::result_t GetSettings(AntiPhishingFacadeSettings* settings) noexcept = 0;
};

} // namespace wz::anti_phishing_facade

namespace wz::anti_phishing {

struct IAntiPhishingFacadeSettings : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0xFD1A89C9;

    // Slot 3: milliseconds.
    virtual oxa::result_t GetCloudWaitTimeout(std::uint32_t* timeout) noexcept = 0;
    virtual oxa::result_t GetAcceptSilentHeuristicVerdicts(std::uint8_t* accept) noexcept = 0;
};

} // namespace wz::anti_phishing
