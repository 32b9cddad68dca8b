#include "internal/helpers/lazy_initializer/lazy_initializer.h"

#include "internal/helpers/lazy_initializer/initializers.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_client.h"
#include "internal/oxa/record_stream.h"
#include "internal/oxa/sys_info/sys_info.h"
#include "oxa/tracer.h"

namespace wz::helpers::lazy_initializer {

namespace {

// Uptimes are counted in 100-ns units.
constexpr std::uint64_t UnitsPerMillisecond = 10'000;
constexpr std::uint64_t MillisecondsPerSecond = 1000;

} // namespace

std::unique_ptr<IInitializer> CreateInitializer(oxa::IServiceLocator* locator, ILazyInitializedObject* target,
                                                std::uint32_t initTime)
{
    oxa::Check(target != nullptr);
    std::uint64_t uptime = 0;
    oxa::CheckResult(oxa::sys_info::GetUptime(uptime));
    const oxa::objptr_t<oxa::ITracer> tracer = oxa::GetTracer(locator);

    const std::uint64_t uptimeMs = uptime / UnitsPerMillisecond;
    oxa::tracer::Trace(tracer.Get(), oxa::trace_level::Info, "wz::helpers::lazy_initializer::CreateInitializer",
                       " Current uptime: ", uptimeMs / MillisecondsPerSecond, "s ", uptimeMs % MillisecondsPerSecond,
                       "ms", ", init time: ", initTime, "ms");

    const std::uint64_t due = std::uint64_t{initTime} * UnitsPerMillisecond;
    const std::uint64_t remaining = uptime < due ? due - uptime : 0;
    // Never more than the init time itself.
    const auto remainingMs = static_cast<std::uint32_t>(remaining / UnitsPerMillisecond);
    if (remainingMs == 0) {
        return std::make_unique<ImmediatelyInitializer>(target, tracer.Get());
    }
    return std::make_unique<PostponedInitializer>(locator, target, remainingMs, tracer.Get());
}

} // namespace wz::helpers::lazy_initializer
