// The host's two settings stores of an upgrade: the old one hands out copies of its drovan
// structures, the new one keeps copies of the records it is given, each by profile name.
#include "app_core/facade/settings_upgrade.h"
#include "drovan/root.h"
#include "drovan/serializable.h"
#include "drovan/settings.h"
#include "host/drovan.h"
#include "host/service_locator.h"
#include "host/settings_stores.h"
#include "oxa/result.h"
#include "oxa/serialization.h"
#include "tests/internal/oxa/serialization/sample_records.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <stdexcept>

namespace {

using wz::testing::records::Sample;

// Two stores are driven through a fixture each. The old-store fixture seeds one profile, reads it
// through Get into a Handed that frees the structure when it ends, and requires in its destructor
// that no drovan block is left. The new-store fixture registers a profile without settings and
// writes to it through Set, which wraps a numbered record in a holder. Both groups also check the
// failure codes and that a refused call leaves no result behind.
constexpr const char* OldProfile = "OldProfile";
constexpr const char* NewProfile = "NewProfile";

::drovan::cAntibannerTaskSettings OldSettings(std::uint32_t word)
{
    ::drovan::cAntibannerTaskSettings settings;
    settings.taskSettingWord = word;
    ::drovan::cEnabledStrItem* item = settings.items.Append();
    item->enabled = 1;
    // A fatal ASSERT_EQ does not compile in a function that returns a value, so a failed
    // assignment is reported here and the structure is still returned.
    EXPECT_EQ(item->value.AssignText(u"example.org"), ::drovan::error::Ok);
    return settings;
}

class OldSettingsStore : public ::testing::Test
{
protected:
    OldSettingsStore()
    {
        // The structure passed in is a temporary that ends with this statement, so what the tests
        // read later must come from what the store keeps.
        m_store->SetProfile(OldProfile, OldSettings(7));
    }

    ~OldSettingsStore() override
    {
        // Members outlive the destructor's body, so without this reset the store would still hold
        // its blocks when they are counted. Handed objects are locals of the test body and have
        // given theirs back by now.
        m_store.reset();
        EXPECT_EQ(m_drovan.LiveBlocks(), 0U) << "the store freed its copies";
    }

    // What the store hands out for `profile`, freed through the root when the caller is done.
    struct Handed
    {
        oxa::result_t code = oxa::result::Ok;
        ::drovan::cSerializable* settings = nullptr;

        ~Handed()
        {
            // The pointer stays null when a lookup fails, and then there is nothing to free.
            if (settings != nullptr) {
                ::drovan::GlobalRoot()->FreeObject(settings);
            }
        }
    };

    // Pass a fresh Handed: the pointer in it is overwritten, and a structure it already held would
    // no longer be freed.
    void Get(const char* profile, Handed& handed)
    {
        handed.code = m_store->GetProfileSettings(oxa::string8_t(profile), &handed.settings);
    }

    wz::host::ServiceLocator m_locator;
    // Built from the locator, so it must stay declared after it; it is also destroyed before it.
    wz::host::DrovanHost m_drovan{m_locator};
    // Held by pointer so that the destructor can end the store while the drovan host is still
    // there to count blocks.
    std::unique_ptr<wz::host::DrovanSettingsStore> m_store = std::make_unique<wz::host::DrovanSettingsStore>();
};

TEST_F(OldSettingsStore, HandsOutACopyOfAProfilesSettingsEachTime)
{
    Handed first;
    Handed second;
    Get(OldProfile, first);
    Get(OldProfile, second);

    ASSERT_EQ(first.code, oxa::result::Ok);
    ASSERT_EQ(second.code, oxa::result::Ok);
    // Both structures are alive at this point, so equal pointers would mean a shared structure,
    // which the two Handed destructors would then free twice.
    ASSERT_NE(first.settings, second.settings);
    // Fatal on purpose: the static_cast below is valid only for this type.
    ASSERT_EQ(first.settings->GetTypeId(), ::drovan::cAntibannerTaskSettings::TypeId);
    const auto& copy = static_cast<const ::drovan::cAntibannerTaskSettings&>(*first.settings);
    EXPECT_EQ(copy.taskSettingWord, 7U);
    ASSERT_EQ(copy.items.size(), 1U);
    EXPECT_EQ(copy.items[0].value.View(), u"example.org");
}

TEST_F(OldSettingsStore, KeepsTheLastSettingsOfAProfile)
{
    // The fixture has already stored 7 under this name, so reading 8 shows that a second write
    // replaces the first.
    m_store->SetProfile(OldProfile, OldSettings(8));
    Handed handed;
    Get(OldProfile, handed);

    ASSERT_EQ(handed.code, oxa::result::Ok);
    EXPECT_EQ(static_cast<const ::drovan::cAntibannerTaskSettings&>(*handed.settings).taskSettingWord, 8U);
}

TEST_F(OldSettingsStore, AnswersNotFoundForAProfileWithoutSettingsAndTheToldFailure)
{
    Handed missing;
    Get("OtherProfile", missing);
    EXPECT_EQ(missing.code, oxa::result::NotFound);
    EXPECT_EQ(missing.settings, nullptr);

    // The profile asked for next does have settings, so AccessDenied can come only from the told
    // failure.
    m_store->Fail(oxa::result::AccessDenied);
    Handed failed;
    Get(OldProfile, failed);
    EXPECT_EQ(failed.code, oxa::result::AccessDenied);
    EXPECT_EQ(failed.settings, nullptr);
    // The store is still told to fail here, yet the null pointer decides the answer: the argument
    // check wins over the told failure.
    EXPECT_EQ(m_store->GetProfileSettings(oxa::string8_t(OldProfile), nullptr), oxa::result::InvalidArgument);
}

class NewSettingsStore : public ::testing::Test
{
protected:
    NewSettingsStore()
    {
        m_store.AddProfile(NewProfile);
    }

    oxa::result_t Set(const char* profile, std::uint32_t number)
    {
        Sample settings;
        settings.number = number;
        oxa::SerObjHolder holder;
        // The record and the holder are locals that end with this call, so a later read through
        // the store depends on a copy of its own.
        holder.CopyFrom(&settings, oxa::ser::DescriptorOf<Sample>(), nullptr);
        return m_store.SetProfileSettings(oxa::string8_t(profile), &holder);
    }

    wz::host::SettingsStore m_store;
};

TEST_F(NewSettingsStore, KeepsACopyOfTheSettingsOfAProfileItHas)
{
    // A known profile without settings gives an empty holder, while an unknown one throws, as the
    // next test shows.
    EXPECT_EQ(m_store.Settings(NewProfile).Object(), nullptr) << "no settings yet";
    ASSERT_EQ(Set(NewProfile, 3), oxa::result::Ok);

    const oxa::SerObjHolder kept = m_store.Settings(NewProfile);
    ASSERT_NE(kept.Object(), nullptr);
    EXPECT_EQ(kept.Descriptor(), oxa::ser::DescriptorOf<Sample>());
    EXPECT_EQ(static_cast<const Sample*>(kept.Object())->number, 3U);
    EXPECT_EQ(m_store.Writes(), 1U);
}

TEST_F(NewSettingsStore, RefusesAProfileItDoesNotHaveAndStoresNothingWhenToldToFail)
{
    EXPECT_EQ(Set("OtherProfile", 3), oxa::result::NotFound);
    EXPECT_THROW(m_store.Settings("OtherProfile"), std::invalid_argument);
    m_store.Fail(oxa::result::AccessDenied);
    EXPECT_EQ(Set(NewProfile, 3), oxa::result::AccessDenied);
    // The null holder is answered with InvalidArgument although the told AccessDenied is still in
    // force.
    EXPECT_EQ(m_store.SetProfileSettings(oxa::string8_t(NewProfile), nullptr), oxa::result::InvalidArgument);

    // Refused calls are not counted: an unknown profile, a told failure and a null holder leave
    // the count at 0, where the one accepted write above made it 1.
    EXPECT_EQ(m_store.Writes(), 0U);
    EXPECT_EQ(m_store.Settings(NewProfile).Object(), nullptr);
}

} // namespace
