// Owned object pointers: copies of the host's objects that their holder frees through the root.
#include "drovan/host_types.h"
#include "drovan/object_ptr.h"
#include "drovan/root.h"
#include "drovan/serializable.h"
#include "drovan/types.h"
#include "drovan_test_host.h"
#include "oxa/result.h"
#include "test_structures.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <utility>

namespace wz::tests {
namespace {

using ::drovan::cSerializable;
using ::drovan::OwnedObject;
using ::drovan::OwnedTypedObject;
namespace error = ::drovan::error;

using ObjectPtrTest = DrovanTest;

TEST_F(ObjectPtrTest, AnObjectPointerTakesACopyOfAnyType)
{
    cSerializable* const user = CreateHostObject(HostUserTypeId);
    cSerializable* const plain = CreateHostObject(HostPlainTypeId);
    const std::size_t sources = m_drovan.LiveBlocks();

    cSerializable* slot = nullptr;
    ASSERT_EQ(::drovan::AssignDrovanObjectPtr(slot, user), error::Ok);
    ASSERT_NE(slot, nullptr);
    EXPECT_NE(slot, user);
    EXPECT_EQ(slot->GetTypeId(), HostUserTypeId);
    const std::size_t holding = m_drovan.LiveBlocks();
    EXPECT_GT(holding, sources);

    ASSERT_EQ(::drovan::AssignDrovanObjectPtr(slot, plain), error::Ok);
    EXPECT_EQ(slot->GetTypeId(), HostPlainTypeId) << "an object of another type is replaced";

    ASSERT_EQ(::drovan::AssignDrovanObjectPtr(slot, nullptr), error::Ok);
    EXPECT_EQ(slot, nullptr);
    EXPECT_EQ(m_drovan.LiveBlocks(), sources);

    FreeHostObject(user);
    FreeHostObject(plain);
}

TEST_F(ObjectPtrTest, ATypedSlotTakesOnlyItsFamily)
{
    cSerializable* const user = CreateHostObject(HostUserTypeId);
    cSerializable* const plain = CreateHostObject(HostPlainTypeId);

    cSerializable* slot = nullptr;
    EXPECT_EQ(::drovan::AssignTypedObject(slot, plain, HostUserTypeId), error::InvalidArgument);
    EXPECT_EQ(slot, nullptr);

    ASSERT_EQ(::drovan::AssignTypedObject(slot, user, HostUserTypeId), error::Ok);
    ASSERT_NE(slot, nullptr);
    cSerializable* const made = slot;
    EXPECT_EQ(made->GetTypeId(), HostUserTypeId);

    EXPECT_EQ(::drovan::AssignTypedObject(slot, plain, HostUserTypeId), error::InvalidArgument);
    EXPECT_EQ(slot, made) << "the slot is left untouched";
    ASSERT_EQ(::drovan::AssignTypedObject(slot, user, HostUserTypeId), error::Ok);
    EXPECT_EQ(slot, made) << "a filled slot is assigned in place";

    ::drovan::FreeDrovanObject(slot);
    EXPECT_EQ(slot, nullptr);
    ::drovan::FreeDrovanObject(slot);

    m_drovan.FailHeapRequest(1);
    EXPECT_EQ(::drovan::AssignTypedObject(slot, user, HostUserTypeId), error::OutOfMemory);
    EXPECT_EQ(slot, nullptr);

    FreeHostObject(user);
    FreeHostObject(plain);
}

TEST_F(ObjectPtrTest, HoldersCopyMoveAndFreeTheirObjects)
{
    OwnedObject object;
    object.object = CreateHostObject(HostPlainTypeId);
    OwnedTypedObject<HostUserTypeId> user;
    user.object = CreateHostObject(HostUserTypeId);
    const std::size_t sources = m_drovan.LiveBlocks();
    {
        // NOLINTBEGIN(performance-unnecessary-copy-initialization): the copies are under test.
        const OwnedObject objectCopy(object);
        const OwnedTypedObject<HostUserTypeId> userCopy(user);
        const OwnedObject none;
        const OwnedObject noneCopy(none);
        // NOLINTEND(performance-unnecessary-copy-initialization)
        ASSERT_NE(Held(objectCopy), nullptr);
        ASSERT_NE(Held(userCopy), nullptr);
        EXPECT_NE(Held(objectCopy), Held(object));
        EXPECT_NE(Held(userCopy), Held(user));
        EXPECT_EQ(Held(objectCopy)->GetTypeId(), HostPlainTypeId);
        EXPECT_EQ(Held(userCopy)->GetTypeId(), HostUserTypeId);
        EXPECT_EQ(Held(noneCopy), nullptr);
    }
    EXPECT_EQ(m_drovan.LiveBlocks(), sources);

    cSerializable* const held = object.object;
    const OwnedObject moved(std::move(object));
    EXPECT_EQ(Held(moved), held);
    EXPECT_EQ(Held(object), nullptr); // NOLINT(bugprone-use-after-move): a moved holder is empty.

    EXPECT_EQ(user.Assign(user), error::Ok);
    OwnedTypedObject<HostUserTypeId> emptied;
    ASSERT_EQ(user.Assign(emptied), error::Ok);
    EXPECT_EQ(Held(user), nullptr) << "a null source frees the object";
}

TEST_F(ObjectPtrTest, AHolderThatCannotCopyThrowsAndLeaksNothing)
{
    // User items with a name: a copy asks the heap for the object and then for the name.
    const auto namedUser = [] {
        cSerializable* const user = CreateHostObject(HostUserTypeId);
        EXPECT_EQ(static_cast<::drovan::cPerUserSettingsItem*>(user)->userName.AssignText(u"user"), error::Ok);
        return user;
    };
    OwnedObject object;
    object.object = namedUser();
    OwnedTypedObject<HostUserTypeId> typed;
    typed.object = namedUser();
    const std::size_t sources = m_drovan.LiveBlocks();

    for (const std::uint32_t nth : {1U, 2U}) {
        m_drovan.FailHeapRequest(nth);
        EXPECT_EQ(FailureOf([&] { static_cast<void>(OwnedObject(object)); }).code, oxa::result::OutOfMemory) << nth;
        EXPECT_EQ(m_drovan.LiveBlocks(), sources) << nth;
        m_drovan.FailHeapRequest(nth);
        EXPECT_EQ(FailureOf([&] { static_cast<void>(OwnedTypedObject<HostUserTypeId>(typed)); }).code,
                  oxa::result::OutOfMemory)
            << nth;
        EXPECT_EQ(m_drovan.LiveBlocks(), sources) << nth;
    }
}

TEST_F(ObjectPtrTest, ACopyOfAnObjectOfATypeTheRootDoesNotKnowThrowsNotFound)
{
    // The root makes no objects of the tests' own types: its copy answers its not-found code,
    // which reaches the module as the module's own.
    cTestItem unknown;
    cTestRecord record;
    ASSERT_EQ(record.name.AssignText(u"name"), error::Ok);
    record.object.object = &unknown;
    const std::size_t blocks = m_drovan.LiveBlocks();

    EXPECT_EQ(FailureOf([&] { static_cast<void>(cTestRecord(record)); }).code, oxa::result::NotFound);
    EXPECT_EQ(m_drovan.LiveBlocks(), blocks);
    // The item is the test's, not the root's, and is not the root's to free.
    record.object.object = nullptr;
}

} // namespace
} // namespace wz::tests
