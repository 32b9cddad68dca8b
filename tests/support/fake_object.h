// Host objects for the tests: they live on the test's stack, count the references that the code
// under test takes and gives back, and never destroy themselves. They answer no interface query.
#pragma once

#include "oxa/object.h"
#include "oxa/result.h"

#include <cstdint>

namespace wz::test {

template <class I>
class FakeObject : public I
{
public:
    std::uint32_t AddRef() noexcept override
    {
        return ++m_references;
    }
    std::uint32_t Release() noexcept override
    {
        return --m_references;
    }
    oxa::result_t QueryInterface(oxa::iid_t /*iid*/, void** out) noexcept override
    {
        *out = nullptr;
        return oxa::result::NoInterface;
    }

    // The references others hold; the test's own is not one of them.
    std::uint32_t References() const noexcept
    {
        return m_references - 1;
    }

private:
    std::uint32_t m_references = 1;
};

} // namespace wz::test
