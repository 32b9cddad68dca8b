// The component behind class 0xCBC3A783: starts ICU once per process and checks with one sample
// conversion that it converts. The start-up is process-wide and serialized by one lock, so any
// thread may call Initialize at any time; a failed start-up is tried again by the next call.
// Initialize never traces.
#pragma once

#include "internal/oxa/object_base.h"
#include "oxa/object.h"
#include "wz/icu/icu_initializer.h"

#include <cstdint>

namespace wz::icu {

class IcuInitializer : public wz::icu::IIcuInitializer,
                       public wz::engines::IIcuInitializer,
                       public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                       oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<wz::icu::IIcuInitializer, wz::engines::IIcuInitializer>;

    explicit IcuInitializer(oxa::IServiceLocator* locator);

    // Slot 3 of both interfaces.
    oxa::result_t Initialize() noexcept override;
};

// The two ICU calls of the start-up, each answering ICU's status (above 0 is a failure): u_init,
// and the sample conversion of "abcdef" from UTF-8 to UTF-16 that asks only for the needed size.
struct IcuCalls
{
    std::int32_t (*start)() noexcept;
    std::int32_t (*runSample)() noexcept;
};

// For tests only: makes the start-up use `calls` and forgets an earlier success, so that the next
// Initialize runs them. Answers the calls used before.
IcuCalls ReplaceIcuCallsForTesting(IcuCalls calls);

} // namespace wz::icu
