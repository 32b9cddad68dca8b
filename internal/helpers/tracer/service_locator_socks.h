// A service locator that answers one interface with a substitute of its own and everything else
// as the locator it wraps: the way an object hands its helpers a tracer that marks their records
// (TracerSocks). Asked for the locator itself, it answers the wrapped locator. Immutable after
// creation: any thread may use it.
#pragma once

#include "internal/oxa/object_base.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "oxa/tracer.h"

namespace wz {

template <class I>
class ServiceLocatorSocks : public oxa::IServiceLocator,
                            public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                            oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<oxa::IServiceLocator>;

    // `substitute` may be null: then I is answered as null.
    ServiceLocatorSocks(oxa::IServiceLocator* parent, I* substitute) : ObjectRootEx(parent), m_substitute(substitute)
    {}

    oxa::result_t GetService(oxa::iid_t iid, oxa::clsid_t classId, void** out) noexcept override
    {
        if (out == nullptr) {
            return oxa::result::InvalidArgument;
        }
        if (iid == I::Iid) {
            *out = oxa::objptr_t<I>(m_substitute).Detach();
            return oxa::result::Ok;
        }
        if (iid == oxa::IServiceLocator::Iid) {
            *out = oxa::objptr_t<oxa::IServiceLocator>(Locator()).Detach();
            return oxa::result::Ok;
        }
        return Locator()->GetService(iid, classId, out);
    }

private:
    const oxa::objptr_t<I> m_substitute;
};

// A locator over `parent` that answers `tracer` (may be null) as its tracer, on the module heap.
// `parent` must offer an allocator and a tracer. A failure throws CheckResultFailedException with
// the code.
oxa::objptr_t<oxa::IServiceLocator> CreateServiceLocatorSocks(oxa::IServiceLocator* parent, oxa::ITracer* tracer);

} // namespace wz
