// The controls of lookups that ended inside the strategy's Request: there is nothing left to stop,
// so Cancel does nothing. Internal objects (ID 0 only); any thread.
#pragma once

#include "facade_desktop/url_reputation/request/request_interfaces.h"
#include "internal/oxa/object_base.h"
#include "internal/oxa/weak_reference.h"
#include "oxa/object.h"
#include "oxa/objptr.h"

namespace wz::url_reputation {

class SynchronousCacheRequestControl : public internal::ICacheRequestControl,
                                       public oxa::ObjectRootEx<oxa::NoServiceStrategy>,
                                       public oxa::WeaklyReferenced,
                                       oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<internal::ICacheRequestControl>;

    void Cancel() override;
    oxa::weakptr_t<internal::ICacheRequestControl> GetWeakReference() noexcept override;
};

class SynchronousCloudRequestControl : public internal::ICloudRequestControl,
                                       public oxa::ObjectRootEx<oxa::NoServiceStrategy>,
                                       public oxa::WeaklyReferenced,
                                       oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<internal::ICloudRequestControl>;

    void Cancel() override;
    oxa::weakptr_t<internal::ICloudRequestControl> GetWeakReference() noexcept override;
};

// New controls, with the caller's only reference; a failure is traced through `locator` and
// thrown.
oxa::objptr_t<internal::ICacheRequestControl> NewSynchronousCacheRequestControl(oxa::IServiceLocator* locator);
oxa::objptr_t<internal::ICloudRequestControl> NewSynchronousCloudRequestControl(oxa::IServiceLocator* locator);

} // namespace wz::url_reputation
