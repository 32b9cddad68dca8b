// What the objects of the typed analyzers share: the boundary of objects that keep a service
// locator rather than a tracer, and the creation of internal objects, which have no interface IDs
// of their own.
#pragma once

#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_base.h"
#include "oxa/object.h"
#include "oxa/objptr.h"

#include <type_traits>
#include <utility>

namespace wz::url_reputation {

// Runs `body` and answers its result code (0 for a body that returns nothing). An exception is
// traced at level 300 through the tracer of `locator`, asked for only then, and answered as its
// code.
template <class Body>
oxa::result_t AtLocatorBoundary(oxa::IServiceLocator* locator, Body&& body) noexcept
{
    try {
        if constexpr (std::is_void_v<std::invoke_result_t<Body>>) {
            body();
            return oxa::result::Ok;
        } else {
            return body();
        }
    } catch (...) {
        return oxa::ManageException(locator, nullptr);
    }
}

template <class T>
using InternalObject = oxa::Object<T, oxa::SimpleObjectFactory>;

// A new T on the module heap, built with `args`, as its interface I (or as the object itself).
// A failure is traced through `locator` and thrown as oxa::CheckResultFailedException.
template <class I, class T, class... Args>
oxa::objptr_t<I> NewInternalObject(oxa::IServiceLocator* locator, Args&&... args)
{
    InternalObject<T>* created = nullptr;
    oxa::CheckResult(oxa::CreateSimpleObject<T>(locator, &created, std::forward<Args>(args)...));
    return oxa::objptr_t<I>::Adopt(created);
}

} // namespace wz::url_reputation
