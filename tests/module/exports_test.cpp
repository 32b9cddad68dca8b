// The built module, loaded as a host loads it.
#include "host/module.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class LoadedModule : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string reason;
        ASSERT_EQ(wz::host::Module::Load(WZ_MODULE_PATH, m_module, reason), oxa::result::Ok) << reason;
    }

    wz::host::Module m_module;
};

// An address that no factory has, so that a module that leaves the output alone is caught.
oxa::IObjectFactory* Sentinel()
{
    static char object;
    return reinterpret_cast<oxa::IObjectFactory*>(&object); // NOLINT(*-reinterpret-cast)
}

class UnknownClass : public LoadedModule, public ::testing::WithParamInterface<oxa::clsid_t>
{};

TEST_P(UnknownClass, HasNoFactory)
{
    oxa::IObjectFactory* factory = Sentinel();
    EXPECT_EQ(m_module.GetObjectFactory(nullptr, GetParam(), &factory), oxa::result::NotImplemented);
    EXPECT_EQ(factory, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Ids, UnknownClass, ::testing::Values(0x00000000U, 0x00000001U, 0xDEADBEEFU, 0xFFFFFFFFU));

TEST_F(LoadedModule, MayUnloadWhileNoObjectLives)
{
    EXPECT_TRUE(m_module.CanUnload());
}

TEST_F(LoadedModule, LastReferenceReleasedChangesNothing)
{
    m_module.LastReferenceReleased();
    m_module.LastReferenceReleased();

    oxa::IObjectFactory* factory = Sentinel();
    EXPECT_EQ(m_module.GetObjectFactory(nullptr, 0, &factory), oxa::result::NotImplemented);
    EXPECT_EQ(factory, nullptr);
    EXPECT_TRUE(m_module.CanUnload());
}

// Every export is used first: a module may pin itself in the process when one of them runs.
TEST_F(LoadedModule, LeavesTheProcessWhenUnloadedAfterUse)
{
    oxa::IObjectFactory* factory = Sentinel();
    ASSERT_EQ(m_module.GetObjectFactory(nullptr, 0, &factory), oxa::result::NotImplemented);
    ASSERT_TRUE(m_module.CanUnload());
    m_module.LastReferenceReleased();
    ASSERT_TRUE(oxa::platform::Library::IsLoaded(WZ_MODULE_PATH));

    EXPECT_TRUE(m_module.Unload());
    EXPECT_FALSE(oxa::platform::Library::IsLoaded(WZ_MODULE_PATH));
}

} // namespace
