// An object that is not counted: it lives on the stack of the operation that made it and is
// handed to a callee that may use it only during the call. AddRef and Release do nothing and
// answer 0, so that a callee that follows the counting rules does no harm and one that keeps the
// object is not protected by them. QueryInterface answers as for counted objects (object_base.h):
// the ID 0 with the first interface of T::Interfaces, each listed ID with its interface, anything
// else with 0x80000001, a null `out` with 0x80000046. It takes no part in the module's object
// count. The thread of the operation that made it.
#pragma once

#include "internal/oxa/object_base.h"
#include "oxa/object.h"
#include "oxa/result.h"

#include <cstdint>
#include <utility>

namespace wz::dnt_facade {

template <class T>
class UncountedObject final : public T
{
public:
    template <class... Args>
    explicit UncountedObject(Args&&... args) : T(std::forward<Args>(args)...)
    {}

    std::uint32_t AddRef() noexcept override
    {
        return 0;
    }
    std::uint32_t Release() noexcept override
    {
        return 0;
    }
    oxa::result_t QueryInterface(oxa::iid_t iid, void** out) noexcept override
    {
        if (out == nullptr) {
            return oxa::result::InvalidArgument;
        }
        *out = oxa::detail::FindInterface(this, iid, typename T::Interfaces{});
        return *out == nullptr ? oxa::result::NoInterface : oxa::result::Ok;
    }
};

} // namespace wz::dnt_facade
