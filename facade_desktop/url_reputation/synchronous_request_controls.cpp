#include "facade_desktop/url_reputation/synchronous_request_controls.h"

#include "facade_desktop/url_reputation/object_helpers.h"

namespace wz::url_reputation {

void SynchronousCacheRequestControl::Cancel()
{}

oxa::weakptr_t<internal::ICacheRequestControl> SynchronousCacheRequestControl::GetWeakReference() noexcept
{
    return {this, WeakCell()};
}

void SynchronousCloudRequestControl::Cancel()
{}

oxa::weakptr_t<internal::ICloudRequestControl> SynchronousCloudRequestControl::GetWeakReference() noexcept
{
    return {this, WeakCell()};
}

oxa::objptr_t<internal::ICacheRequestControl> NewSynchronousCacheRequestControl(oxa::IServiceLocator* locator)
{
    return NewInternalObject<internal::ICacheRequestControl, SynchronousCacheRequestControl>(locator);
}

oxa::objptr_t<internal::ICloudRequestControl> NewSynchronousCloudRequestControl(oxa::IServiceLocator* locator)
{
    return NewInternalObject<internal::ICloudRequestControl, SynchronousCloudRequestControl>(locator);
}

} // namespace wz::url_reputation
