// The heuristic engine as the module offers it: the host creates the component through its class
// ID, tells it where the engine module and its database are, and publishes it as the engine's
// IAntiPhishingService. The component loads the engine when it is first needed, at once or after
// a delay, loads it anew whenever the storage component changes, and hands every session request
// on to it. Any thread; configuration from one.
#pragma once

#include "oxa/object.h"
#include "oxa/string.h"

#include <cstdint>

namespace wz::anti_phishing::heuristic {

inline constexpr oxa::clsid_t AntiPhishingClassId = 0xC119B2F7;

struct HeuristicSettings
{
    // The host storage component that holds the engine module and its database; not empty.
    oxa::string16_t componentName;
    // The database file's folder in that storage.
    oxa::string16_t databaseDirectory;
    // The packed database file; not empty.
    oxa::string16_t databaseFileName;
    // Non-zero: `modulePath` names the module in the component's storage; 0: it is a file path.
    std::uint8_t loadModuleFromStorage = 0;
    oxa::string16_t modulePath;
    // 0: load on demand; 1: at once; any higher value: the system uptime in milliseconds at
    // which loading starts.
    std::uint32_t lazyInitializationDelay = 0;
};

struct IConstruct2 : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x7A0B1663;

    // Slot 3: SetSettings, then the start that `lazyInitializationDelay` asks for.
    virtual oxa::result_t Construct(const HeuristicSettings* settings) noexcept = 0;
};

struct ISettings2 : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0xC5ED2CE0;

    // Slot 3: an engine already loaded stays in use until the storage brings a new one.
    virtual oxa::result_t SetSettings(const HeuristicSettings* settings) noexcept = 0;
    // Slot 4: 0x80000043.
    virtual oxa::result_t GetSettings(HeuristicSettings* settings) noexcept = 0;
};

} // namespace wz::anti_phishing::heuristic
