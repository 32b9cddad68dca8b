#include "internal/helpers/icu/icu_initializer.h"

#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "internal/platform/library.h"

#include <unicode/uclean.h>
#include <unicode/ucnv.h>
#include <unicode/utypes.h>

#include <mutex>

namespace wz::icu {
namespace {

constexpr char SampleText[] = "abcdef";

std::int32_t StartIcu() noexcept
{
    UErrorCode status = U_ZERO_ERROR;
    u_init(&status);
    return status;
}

// Asks only for the size that the UTF-16 form would need: ICU answers U_BUFFER_OVERFLOW_ERROR
// when it works.
std::int32_t ConvertSample() noexcept
{
    UErrorCode status = U_ZERO_ERROR;
    ucnv_convert("utf-16", "utf-8", nullptr, 0, SampleText, sizeof(SampleText), &status);
    return status;
}

// An ICU linked into the module is the module's alone and leaves with it. A shared ICU keeps state
// that the process may share with the host: once started it stays loaded when the module leaves,
// so that its state is neither lost nor cleaned up under someone else.
#if defined(U_STATIC_IMPLEMENTATION)
constexpr bool IcuIsTheModulesOwn = true;
#else
constexpr bool IcuIsTheModulesOwn = false;
#endif

struct StartUp
{
    std::mutex lock;
    bool done = false;
    IcuCalls calls{StartIcu, ConvertSample};
};

// Made on first use, so it is ready whichever static initialiser asks first; no start-up runs
// before the first Initialize.
StartUp& TheStartUp()
{
    static StartUp startUp;
    return startUp;
}

bool SampleWorked(std::int32_t status) noexcept
{
    return status == U_BUFFER_OVERFLOW_ERROR || status <= U_ZERO_ERROR;
}

void StartOnce()
{
    auto& startUp = TheStartUp();
    const std::lock_guard lock(startUp.lock);
    if (startUp.done) {
        return;
    }
    if (startUp.calls.start() > U_ZERO_ERROR) {
        throw oxa::SystemException(oxa::result::UnspecifiedError, u"Failed to initialize ICU");
    }
    if (!SampleWorked(startUp.calls.runSample())) {
        throw oxa::SystemException(oxa::result::UnspecifiedError, u"Failed to run sample ICU call");
    }
    if constexpr (!IcuIsTheModulesOwn) {
        oxa::platform::Library::PinLibraryOf(
            reinterpret_cast<const void*>(&u_init)); // NOLINT(cppcoreguidelines-pro-type-reinterpret-cast)
    }
    startUp.done = true;
}

} // namespace

IcuInitializer::IcuInitializer(oxa::IServiceLocator* locator) : ObjectRootEx(locator)
{}

oxa::result_t IcuInitializer::Initialize() noexcept
{
    // The start-up throws only its own 0x8000004B; whatever else stops it leaves ICU just as
    // unusable to the caller.
    const oxa::result_t result = oxa::AtBoundarySilently(StartOnce);
    return oxa::Failed(result) ? oxa::result::UnspecifiedError : result;
}

IcuCalls ReplaceIcuCallsForTesting(IcuCalls calls)
{
    auto& startUp = TheStartUp();
    const std::lock_guard lock(startUp.lock);
    startUp.done = false;
    const IcuCalls previous = startUp.calls;
    startUp.calls = calls;
    return previous;
}

} // namespace wz::icu
