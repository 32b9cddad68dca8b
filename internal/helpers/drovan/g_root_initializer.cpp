#include "internal/helpers/drovan/g_root_initializer.h"

#include "drovan/root.h"
#include "internal/helpers/drovan/drovan_result.h"
#include "internal/oxa/exception.h"
#include "oxa/objptr.h"
#include "oxa/result.h"

#include <atomic>
#include <cstdint>
#include <source_location>

namespace {

// Components on several threads may set the root while others build structures on it; every
// writer stores the same host object, so the last store wins harmlessly.
std::atomic<::drovan::cRoot*> g_root{nullptr};

// The heap interface of the global root; null without a root.
::drovan::IDrovanHeap* Heap() noexcept
{
    return ::drovan::GlobalRoot();
}

} // namespace

namespace drovan {

cRoot* GlobalRoot() noexcept
{
    return g_root.load(std::memory_order_acquire);
}

error_t HeapAlloc(void** block, std::uint32_t size) noexcept
{
    IDrovanHeap* const heap = Heap();
    return heap == nullptr ? error::NoRoot : heap->Alloc(block, size);
}

error_t HeapRealloc(void** block, void* old, std::uint32_t size) noexcept
{
    IDrovanHeap* const heap = Heap();
    return heap == nullptr ? error::NoRoot : heap->Realloc(block, old, size);
}

void HeapFree(void* block) noexcept
{
    if (IDrovanHeap* const heap = Heap(); heap != nullptr) {
        heap->Free(block);
    }
}

void ThrowFailure(error_t code, std::source_location where)
{
    throw oxa::CheckResultFailedException(wz::helpers::drovan::ConvertResult(code), {}, where);
}

} // namespace drovan

namespace wz::helpers::drovan {

void InitializeGlobalRoot(oxa::IServiceLocator* locator)
{
    if (locator == nullptr) {
        throw oxa::CheckResultFailedException(oxa::result::InvalidArgument);
    }
    oxa::objptr_t<::drovan::IDrovanRootProvider> provider;
    if (const oxa::result_t code = locator->GetService(::drovan::IDrovanRootProvider::Iid, 0, provider.ReceiveObject());
        oxa::Failed(code)) {
        // A failed lookup hands out no reference, whatever it left in the pointer.
        provider.Detach();
        throw oxa::CheckResultFailedException(code);
    }
    if (!provider) {
        throw oxa::CheckResultFailedException(oxa::result::NotFound);
    }
    // The root is taken into a local, so that a failing provider leaves the global one as it was.
    ::drovan::cRoot* root = nullptr;
    if (const oxa::result_t code = provider->GetRoot(&root); oxa::Failed(code)) {
        throw oxa::CheckResultFailedException(code);
    }
    // A provider that answers success without a root has none to give: taking its null would
    // leave every structure built so far unable to free its members.
    if (root == nullptr) {
        throw oxa::CheckResultFailedException(oxa::result::NotInitialized);
    }
    g_root.store(root, std::memory_order_release);
}

} // namespace wz::helpers::drovan
