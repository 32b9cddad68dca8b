// Named 32-bit values in the host's persistent storage: the cells the wrapper hands over, what
// counts as "nothing stored", and the messages of the failures, with and without a position.
#include "internal/helpers/storage/stored_value.h"
#include "internal/helpers/storage/xml_storage_exception.h"
#include "internal/oxa/exception.h"
#include "oxa/result.h"
#include "oxa/string.h"
#include "oxa/variant.h"
#include "storage/persistent_storage.h"
#include "tests/support/fake_object.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

namespace tag = oxa::detail::variant_tag;
using oxa::wrappers::CommitStorage;
using oxa::wrappers::ReadInt32;
using oxa::wrappers::TryReadInt32;
using oxa::wrappers::WriteInt32;
using oxa::wrappers::XmlStorageException;

constexpr const char* Name = "LocalTimeZoneBias";
// Not one of the codes that mean nothing is stored, so even TryReadInt32 has to throw on it.
constexpr oxa::result_t StorageFailure = static_cast<oxa::result_t>(0x80000221U);

struct Position : wz::test::FakeObject<storage::IXmlStoragePosition>
{
    oxa::result_t GetPosition(std::uint32_t* row, std::uint32_t* column) noexcept override
    {
        *row = 12;
        *column = 34;
        // Row and column are filled in even when this is a failure, so a caller that ignored the
        // code would show 12 and 34.
        return answer;
    }
    oxa::result_t answer = oxa::result::Ok;
};

// A storage whose every answer the test sets; it keeps the cells it was given.
class FakeStorage : public wz::test::FakeObject<storage::IPersistentStorage>
{
public:
    // Offers a position only when a test has set one, which decides the kind of exception a
    // failure becomes. The caller receives a reference of its own, hence the AddRef; the tests
    // later check that the count is back at 0.
    oxa::result_t QueryInterface(oxa::iid_t iid, void** out) noexcept override
    {
        if (iid == storage::IXmlStoragePosition::Iid && position != nullptr) {
            position->AddRef();
            *out = static_cast<storage::IXmlStoragePosition*>(position);
            return oxa::result::Ok;
        }
        *out = nullptr;
        return oxa::result::NoInterface;
    }
    // Blobs play no part in these tests; the method only completes the interface.
    oxa::result_t CreateBlob(const oxa::string8_t& /*key*/, oxa::IIO** /*blob*/) noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t RemoveBlob(const oxa::string8_t& /*key*/) noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t Reserved5() noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t OpenBlob(const oxa::string8_t& /*key*/, oxa::IIO** /*blob*/) noexcept override
    {
        return oxa::result::NotImplemented;
    }
    // Works in two steps. A null buffer asks for the length without the terminator; with a buffer,
    // *length is its capacity on entry and the length of the path on return. For "/settings/time"
    // the first call gives 14, and the second needs room for at least 15 and gives 14 again.
    oxa::result_t GetNodePath(char16_t* buffer, std::uint32_t* length) noexcept override
    {
        if (oxa::Failed(pathAnswer)) {
            return pathAnswer;
        }
        if (buffer == nullptr) {
            *length = static_cast<std::uint32_t>(path.size());
            return oxa::result::Ok;
        }
        if (*length < path.size() + 1) {
            return oxa::result::InvalidArgument;
        }
        // copy writes no terminator, so it is added by hand; the check above made sure that there
        // is room for it.
        path.copy(buffer, path.size());
        buffer[path.size()] = u'\0';
        *length = static_cast<std::uint32_t>(path.size());
        return oxa::result::Ok;
    }
    oxa::result_t Reserved8() noexcept override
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
    oxa::result_t Reserved11() noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t WriteValue(const char* name, const oxa::detail::VariantValue* value) noexcept override
    {
        // Recorded before the answer is given, so a failing write leaves its cell in the list too.
        written.emplace_back(name, value->Tag(), value->AsInt32());
        return answer;
    }
    oxa::result_t Reserved13() noexcept override
    {
        return oxa::result::NotImplemented;
    }
    // Serves two kinds of request, told apart by the cell handed in. If the cell refers to a
    // variable, the number goes straight into that variable. Otherwise the cell itself is
    // overwritten with a copy, which may be of another type.
    oxa::result_t ReadValue(const char* name, oxa::detail::VariantValue* value) noexcept override
    {
        // Name and tag are noted first, because the tag on entry shows how the caller asked and a
        // copy would overwrite it.
        readNames.emplace_back(name);
        readTags.push_back(value->Tag());
        // A failing answer takes precedence. NotFound is given only when the answer is a success
        // and nothing is stored.
        if (oxa::Failed(answer) || !stored) {
            return oxa::Failed(answer) ? answer : oxa::result::NotFound;
        }
        if (std::int32_t* variable = value->Int32Variable()) {
            *variable = *stored;
        } else if (storedAsText) {
            *value = oxa::detail::VariantValue::String16(u"-60");
        } else {
            *value = oxa::detail::VariantValue::Int32(*stored);
        }
        return answer;
    }
    oxa::result_t Commit() noexcept override
    {
        ++commits;
        return answer;
    }

    // Keeps plain values and not the cell, which belongs to the caller and need not outlive the
    // call.
    struct Written
    {
        std::string name;
        std::uint32_t tag;
        std::int32_t value;
    };

    std::u16string path = u"/settings/time";
    // Separate from answer, because the path is asked for while another failure is being reported,
    // and a test may want only one of the two to fail.
    oxa::result_t pathAnswer = oxa::result::Ok;
    // Shared by WriteValue, ReadValue and Commit, so setting it once makes whichever operation a
    // test runs fail.
    oxa::result_t answer = oxa::result::Ok;
    // Empty means that nothing is stored. The name asked for is recorded but not compared, so a
    // value here answers to any name.
    std::optional<std::int32_t> stored;
    // Affects only a read by copy, which then gets text. A read by reference still receives the
    // number.
    bool storedAsText = false;
    // Not owned; the tests point it at an object of their own.
    Position* position = nullptr;
    std::vector<Written> written;
    std::vector<std::string> readNames;
    std::vector<std::uint32_t> readTags;
    int commits = 0;
};

TEST(StoredValue, WritesASigned32BitCellUnderTheName)
{
    FakeStorage storage;

    WriteInt32(storage, Name, -180);

    ASSERT_EQ(storage.written.size(), 1U);
    EXPECT_EQ(storage.written[0].name, Name);
    EXPECT_EQ(storage.written[0].tag, tag::Int32);
    EXPECT_EQ(storage.written[0].value, -180);
}

TEST(StoredValue, TryReadFillsAVariableByReference)
{
    FakeStorage storage;
    storage.stored = -120;
    // Differs from the stored number, so -120 can only have come from the read.
    std::int32_t value = 7;

    EXPECT_TRUE(TryReadInt32(storage, Name, value));

    EXPECT_EQ(value, -120);
    EXPECT_EQ(storage.readNames, std::vector<std::string>{Name});
    // The tag shows that the storage was given the variable itself to fill and not a cell to copy
    // from.
    EXPECT_EQ(storage.readTags, std::vector<std::uint32_t>{tag::Int32Reference});
}

// Each parameter is a failure code that the lenient read takes for an absent value, answering
// false instead of throwing.
class NoValueCode : public ::testing::TestWithParam<oxa::result_t>
{};

TEST_P(NoValueCode, MeansNothingIsStored)
{
    FakeStorage storage;
    storage.answer = GetParam();
    std::int32_t value = 7;

    EXPECT_FALSE(TryReadInt32(storage, Name, value));

    // The variable keeps what it held, so a caller can put a default there before the read.
    EXPECT_EQ(value, 7);
}

INSTANTIATE_TEST_SUITE_P(StoredValue, NoValueCode,
                         ::testing::Values(oxa::result::PathNotFound, oxa::result::FileNotFound,
                                           oxa::result::NotFound));

TEST(StoredValue, StrictReadAsksForACopyOfTheCell)
{
    FakeStorage storage;
    storage.stored = -60;

    EXPECT_EQ(ReadInt32(storage, Name), -60);

    // A plain cell and not a reference: the storage may put a value of another type into it, which
    // the next test relies on.
    EXPECT_EQ(storage.readTags, std::vector<std::uint32_t>{tag::Int32});
}

TEST(StoredValue, StrictReadOfAnotherTypeIsABadCast)
{
    FakeStorage storage;
    storage.stored = -60;
    storage.storedAsText = true;

    // The cell comes back as the text "-60". It spells the stored number, but the strict read does
    // not convert it.
    EXPECT_THROW(ReadInt32(storage, Name), std::bad_cast);
}

TEST(StoredValue, CommitsTheStorage)
{
    FakeStorage storage;

    CommitStorage(storage);

    EXPECT_EQ(storage.commits, 1);
}

// Each operation, made to fail, and the message it gives without a position.
struct Failing
{
    const char* operation;
    // A plain function pointer is enough, because the lambdas in the table capture nothing.
    void (*run)(FakeStorage& storage);
    std::u16string message;
};

class FailingOperation : public ::testing::TestWithParam<Failing>
{};

TEST_P(FailingOperation, IsAnInvalidResultNamingValueAndNode)
{
    FakeStorage storage;
    storage.answer = StorageFailure;

    // Handlers are tried in order, so the one for XmlStorageException stands first; otherwise a
    // more general handler could take an exception that claims a position.
    try {
        GetParam().run(storage);
        ADD_FAILURE() << GetParam().operation << " did not throw";
    } catch (const XmlStorageException&) {
        ADD_FAILURE() << GetParam().operation << " claimed a position";
    } catch (const oxa::InvalidResultException& failure) {
        EXPECT_EQ(failure.Code(), StorageFailure) << GetParam().operation;
        EXPECT_EQ(std::u16string(failure.Description().c_str()), GetParam().message) << GetParam().operation;
    }
}

TEST_P(FailingOperation, IsAnXmlStorageFailureWhenTheStorageHasAPosition)
{
    FakeStorage storage;
    Position position;
    // The only change from the test before: the same failure now has a place to report.
    storage.position = &position;
    storage.answer = StorageFailure;

    try {
        GetParam().run(storage);
        ADD_FAILURE() << GetParam().operation << " did not throw";
    } catch (const XmlStorageException& failure) {
        EXPECT_EQ(failure.Code(), StorageFailure) << GetParam().operation;
        EXPECT_EQ(failure.Row(), 12U);
        EXPECT_EQ(failure.Column(), 34U);
        EXPECT_STREQ(failure.what(), "XmlStorageException");
        // The place is appended to the plain message, so the write gives "LocalTimeZoneBias at
        // node /settings/time (row 12, column 34)".
        EXPECT_EQ(std::u16string(failure.Description().c_str()), GetParam().message + u" (row 12, column 34)")
            << GetParam().operation;
    }
    // The reference obtained through QueryInterface is given back although the operation ended in
    // an exception.
    EXPECT_EQ(position.References(), 0U);
}

TEST_P(FailingOperation, IsAnInvalidResultWhenThePositionIsRefused)
{
    FakeStorage storage;
    Position position;
    // The storage offers a position, but asking it for row and column fails. That second failure
    // must not hide the first: the plain message comes out, without 12 and 34.
    position.answer = StorageFailure;
    storage.position = &position;
    storage.answer = StorageFailure;

    try {
        GetParam().run(storage);
        ADD_FAILURE() << GetParam().operation << " did not throw";
    } catch (const XmlStorageException&) {
        ADD_FAILURE() << GetParam().operation << " claimed a position";
    } catch (const oxa::InvalidResultException& failure) {
        EXPECT_EQ(std::u16string(failure.Description().c_str()), GetParam().message) << GetParam().operation;
    }
    // The refused position has to be released as well.
    EXPECT_EQ(position.References(), 0U);
}

TEST_P(FailingOperation, WhoseNodePathCannotBeHadIsACheckFailure)
{
    FakeStorage storage;
    storage.answer = StorageFailure;
    // Operation and path both fail here, and the code of the path comes out. The message names the
    // node, so it cannot be made without one.
    storage.pathAnswer = oxa::result::AccessDenied;

    try {
        GetParam().run(storage);
        ADD_FAILURE() << GetParam().operation << " did not throw";
    } catch (const oxa::CheckResultFailedException& failure) {
        EXPECT_EQ(failure.Code(), oxa::result::AccessDenied) << GetParam().operation;
    }
}

// Every row runs through each FailingOperation test. A commit concerns no single value, so its
// message has nothing before " at node" and starts with the space.
INSTANTIATE_TEST_SUITE_P(StoredValue, FailingOperation,
                         ::testing::Values(Failing{"write", [](FakeStorage& storage) { WriteInt32(storage, Name, 1); },
                                                   u"LocalTimeZoneBias at node /settings/time"},
                                           Failing{"try-read",
                                                   [](FakeStorage& storage) {
                                                       std::int32_t value = 0;
                                                       TryReadInt32(storage, Name, value);
                                                   },
                                                   u"LocalTimeZoneBias at node /settings/time"},
                                           Failing{"strict read",
                                                   [](FakeStorage& storage) { ReadInt32(storage, Name); },
                                                   u"LocalTimeZoneBias at node /settings/time"},
                                           Failing{"commit", [](FakeStorage& storage) { CommitStorage(storage); },
                                                   u" at node /settings/time"}));

TEST(StoredValue, StrictReadOfNothingStoredIsAFailure)
{
    FakeStorage storage;

    // The storage answers NotFound here. TryReadInt32 takes that code for an absent value, but the
    // strict read has no way to say so except to throw.
    EXPECT_THROW(ReadInt32(storage, Name), oxa::InvalidResultException);
}

} // namespace
