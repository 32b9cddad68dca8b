// The steps by which a host offers the module's components: each creates an object of one of
// the module's classes, asks it for an interface or hands it its settings, and may fail; the first
// failure keeps its code and says in one line which component, which class or step, and how. One
// thread.
#pragma once

#include "host/hex_text.h"
#include "host/module.h"
#include "host/module_services.h"
#include "host/service_locator.h"
#include "oxa/objptr.h"
#include "oxa/result.h"

#include <string>
#include <utility>

namespace wz::host {

class Offering
{
public:
    Offering(const Module& module, ServiceLocator& locator, std::string& reason)
        : m_module(module), m_locator(locator), m_reason(reason)
    {}

    // A new object of class `classId` as I, made with `locator`; false when that failed.
    template <class I>
    bool Create(const char* what, oxa::clsid_t classId, oxa::objptr_t<I>& object)
    {
        return Create(what, classId, m_locator, object);
    }
    template <class I>
    bool Create(const char* what, oxa::clsid_t classId, ServiceLocator& locator, oxa::objptr_t<I>& object)
    {
        m_code = CreateModuleObject(m_module, locator, classId, object);
        if (oxa::Failed(m_code)) {
            m_reason = CreationFailure(what, classId, m_code);
            return false;
        }
        return true;
    }
    template <class I>
    bool Query(const char* what, oxa::IObject& object, oxa::objptr_t<I>& found)
    {
        m_code = QueryModuleObject(object, found);
        if (oxa::Failed(m_code)) {
            m_reason = std::string("the ") + what + " has no interface " + Hex(I::Iid) + ": " + Hex(m_code);
            return false;
        }
        return true;
    }
    // Whether `step` of `what` answered success.
    bool Succeeded(const char* what, const char* step, oxa::result_t code)
    {
        m_code = code;
        if (oxa::Failed(code)) {
            m_reason = std::string("the ") + what + " refused " + step + ": " + Hex(code);
            return false;
        }
        return true;
    }

    // A failure of a step of the host's own: `reason` and `code`; false.
    bool Fail(std::string reason, oxa::result_t code)
    {
        m_code = code;
        m_reason = std::move(reason);
        return false;
    }

    oxa::result_t Code() const noexcept
    {
        return m_code;
    }

private:
    const Module& m_module;
    ServiceLocator& m_locator;
    std::string& m_reason;
    oxa::result_t m_code = oxa::result::Ok;
};

} // namespace wz::host
