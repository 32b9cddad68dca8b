// The host of a drovan settings converter's tests: the core services and the drovan host, the
// converter made as the class table's factory makes it, and at the end the check that it left no
// module object and no drovan block behind. One thread.
#pragma once

#include "host/core_services.h"
#include "host/drovan.h"
#include "internal/oxa/module_lock.h"
#include "internal/oxa/object_client.h"
#include "oxa/objptr.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace wz::test {

template <class IConverter, class Converter>
class DrovanConverterHost : public ::testing::Test
{
protected:
    DrovanConverterHost() : m_converter(oxa::CreateInstance<IConverter, Converter>(&m_core.locator))
    {}
    ~DrovanConverterHost() override
    {
        m_converter.Reset();
        EXPECT_EQ(oxa::detail::ModuleObjectCount(), m_objectsBefore);
        EXPECT_EQ(m_drovan.LiveBlocks(), 0U);
    }

    host::CoreServices m_core;
    host::DrovanHost m_drovan{m_core.locator};
    // The host's drovan services count among the objects too.
    const std::int32_t m_objectsBefore = oxa::detail::ModuleObjectCount();
    oxa::objptr_t<IConverter> m_converter;
};

} // namespace wz::test
