#include "internal/helpers/drovan/exported_routines.h"

#include "drovan/root.h"
#include "drovan/routines.h"

#include <atomic>
#include <bit>

namespace wz::helpers::drovan {

namespace {

// Found once and kept: the host's routines outlive the module. Threads that resolve at the same
// time store the same address.
std::atomic<::drovan::AssignTextWithCodePageRoutine> g_assignTextWithCodePage{nullptr};
std::atomic<::drovan::InitDateTimeRoutine> g_initDateTime{nullptr};
std::atomic<::drovan::CompareTextRoutine> g_compareText{nullptr};

// The routine of `cache`, resolved through the global root when it is not known yet. A routine
// that cannot be resolved now is looked up again on the next call. The routines work on the
// root's heap, so without a root none is called, even when it is known.
template <class Routine>
::drovan::error_t Resolve(std::atomic<Routine>& cache, ::drovan::ExportedRoutine routine, Routine& resolved) noexcept
{
    ::drovan::cRoot* const root = ::drovan::GlobalRoot();
    if (root == nullptr) {
        return ::drovan::error::NoRoot;
    }
    resolved = cache.load(std::memory_order_acquire);
    if (resolved != nullptr) {
        return ::drovan::error::Ok;
    }
    void* address = nullptr;
    if (const ::drovan::error_t code = root->ResolveExport(&address, routine.moduleNumber, routine.routineId, 0);
        ::drovan::Failed(code)) {
        return code;
    }
    if (address == nullptr) {
        return ::drovan::error::NoRoot;
    }
    resolved = std::bit_cast<Routine>(address);
    cache.store(resolved, std::memory_order_release);
    return ::drovan::error::Ok;
}

} // namespace

::drovan::error_t AssignTextWithCodePage(::drovan::cDrString16& string, const void* text,
                                         ::drovan::CodePage codePage) noexcept
{
    ::drovan::AssignTextWithCodePageRoutine routine = nullptr;
    if (const ::drovan::error_t code =
            Resolve(g_assignTextWithCodePage, ::drovan::AssignTextWithCodePageExport, routine);
        ::drovan::Failed(code)) {
        return code;
    }
    return routine(&string, 0, ::drovan::TextMaximum, text, 0, codePage);
}

::drovan::error_t InitDateTime(std::uint64_t& dateTime) noexcept
{
    ::drovan::InitDateTimeRoutine routine = nullptr;
    if (const ::drovan::error_t code = Resolve(g_initDateTime, ::drovan::InitDateTimeExport, routine);
        ::drovan::Failed(code)) {
        return code;
    }
    return routine(&dateTime);
}

::drovan::error_t CompareText(const ::drovan::cDrString16& string, const char* text, bool& equal) noexcept
{
    ::drovan::CompareTextRoutine routine = nullptr;
    if (const ::drovan::error_t code = Resolve(g_compareText, ::drovan::CompareTextExport, routine);
        ::drovan::Failed(code)) {
        return code;
    }
    equal = ::drovan::Succeeded(routine(&string, 0, ::drovan::TextMaximum, text, 0, ::drovan::CompareCodePage, 0, 0));
    return ::drovan::error::Ok;
}

} // namespace wz::helpers::drovan
