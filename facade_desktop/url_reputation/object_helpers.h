// The creation of the internal objects of the typed analyzers, which have no interface IDs of
// their own.
#pragma once

#include "internal/oxa/exception.h"
#include "internal/oxa/object_base.h"
#include "oxa/object.h"
#include "oxa/objptr.h"

#include <utility>

namespace wz::url_reputation {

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
