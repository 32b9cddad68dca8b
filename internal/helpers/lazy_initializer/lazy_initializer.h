// Loading a component's large data when the system has been up long enough. A component that
// supports a delayed start implements ILazyInitializedObject and keeps the IInitializer that
// CreateInitializer gives it; destroying the initializer (with the component, or by replacing it)
// cancels an initialization that has not started yet and waits for one that is running.
//
// The component reads its start mode from its settings: OnDemandStartMode traces
// OnDemandStartTrace and starts nothing, AtStartupStartMode traces AtStartupStartTrace and loads at
// once; any other value is the init time handed to CreateInitializer.
#pragma once

#include "oxa/object.h"
#include "oxa/result.h"

#include <cstdint>
#include <memory>

namespace wz::helpers::lazy_initializer {

inline constexpr std::uint32_t OnDemandStartMode = 0;
inline constexpr std::uint32_t AtStartupStartMode = 1;

// Traced by the components at level 700 for the two start modes that need no initializer.
inline constexpr const char* OnDemandStartTrace = "Initialization skipped by settings (on demand start mode)";
inline constexpr const char* AtStartupStartTrace = "Initialization databases... (InitDatabasesOnStartup mode)";
// The web content categorizer's form of AtStartupStartTrace.
inline constexpr const char* CategorizerAtStartupStartTrace = "Initializing databases... (InitDatabasesOnStartup mode)";

// Implemented by the component. Called once, on the component's thread (immediate) or on a thread
// of the host's timer service (postponed).
struct ILazyInitializedObject : oxa::IObject
{
    // Slot 3.
    virtual oxa::result_t DoLazyInitialize() noexcept = 0;
};

// What the component keeps: destroying it undoes what it armed.
class IInitializer
{
public:
    IInitializer() = default;
    IInitializer(const IInitializer&) = delete;
    IInitializer& operator=(const IInitializer&) = delete;
    virtual ~IInitializer() = default;
};

// `initTime` is the time since system start, in milliseconds, at which `target` is to be
// initialized. When less than a millisecond is left, `target` is initialized before this returns
// (its failure code throws CheckResultFailedException); otherwise the host's timer service calls it
// once when the time has come. `target` is not counted: the component keeps the initializer no
// longer than itself. Failures to read the uptime, to find the tracer or the timer service, or to
// arm the timer throw.
std::unique_ptr<IInitializer> CreateInitializer(oxa::IServiceLocator* locator, ILazyInitializedObject* target,
                                                std::uint32_t initTime);

} // namespace wz::helpers::lazy_initializer
