// A client process of the host's process monitor that answers no call (each answers
// NotImplemented), for tests that give a process only the answers they are about: a test derives
// from it and overrides those calls. `Object` gives the reference counting: a test's stack object
// by default, or the host's own.
#pragma once

#include "app_ctrl/process_monitor.h"
#include "oxa/result.h"
#include "tests/support/fake_object.h"

#include <cstdint>

namespace wz::test {

template <class Object = FakeObject<app_ctrl::IProcess>>
class UnansweringProcess : public Object
{
public:
    oxa::result_t GetUniqueId(std::uint64_t* /*uniqueId*/) noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t Reserved4() noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t GetImage(app_ctrl::IImage** /*image*/) noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t Reserved6() noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t Reserved7() noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t GetParent(app_ctrl::IProcess** /*parent*/) noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t Reserved9() noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t Reserved10() noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t GetStrings(app_ctrl::ProcessStrings* /*strings*/) noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t GetUserSid(oxa::bytes_t* /*sid*/) noexcept override
    {
        return oxa::result::NotImplemented;
    }
};

} // namespace wz::test
