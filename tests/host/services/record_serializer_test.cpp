/*
 * Writes sample records to an in-memory blob with the record serializer, reads them back, and
 * checks that damaged or mismatched data is refused. Write and Read pass the descriptor of the
 * record's static type, and both work from the blob's current position, so a test seeks to the
 * beginning between writing and reading the same blob. The tests of damaged data take the stored
 * bytes of a full sample, shorten or change them, and read them from a new blob.
 */
#include "host/record_serializer.h"
#include "internal/oxa/io/memory_io.h"
#include "internal/oxa/serialization/record_descriptor.h"
#include "oxa/io.h"
#include "oxa/objptr.h"
#include "tests/internal/oxa/serialization/sample_records.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

using oxa::IIO;
using wz::testing::records::Derived;
using wz::testing::records::IdOnly;
using wz::testing::records::Inner;
using wz::testing::records::Sample;
using wz::testing::records::Twin;
using wz::testing::records::WithUnknown;

oxa::objptr_t<IIO> BlobOf(const std::string& bytes)
{
    oxa::objptr_t<oxa::memory_io::VectorIO> blob;
    EXPECT_EQ(oxa::memory_io::CreateVectorIO(blob.Receive()), oxa::result::Ok);
    oxa::bytes_t content;
    content.append(bytes.begin(), bytes.end());
    EXPECT_EQ(blob->Init(content), oxa::result::Ok);
    return oxa::objptr_t<IIO>(blob.Get());
}

std::string BytesOf(IIO& blob)
{
    std::uint64_t size = 0;
    EXPECT_EQ(blob.GetSize(&size), oxa::result::Ok);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    std::uint32_t done = 0;
    // A write leaves the position behind the record, so reading without this seek would miss the
    // data.
    EXPECT_EQ(blob.Seek(IIO::FromBegin, 0, nullptr), oxa::result::Ok);
    EXPECT_EQ(blob.Read(bytes.data(), static_cast<std::uint32_t>(size), &done), oxa::result::Ok);
    return bytes;
}

// Picks values that a wrong width or sign, or a stop at a zero byte, would change: 200 does not
// fit a signed byte, the last character of `wide` takes two UTF-16 units, and `bytes` starts with
// 0.
Sample FullSample()
{
    Sample sample;
    sample.small = 200;
    sample.word = 0xBEEF;
    sample.number = 0xDEADBEEF;
    sample.big = 0x0123456789ABCDEFULL;
    sample.ratio = -1.25e-3;
    sample.enabled = false;
    sample.stamp = 132537600000000000ULL;
    sample.text = "text \"with\" quotes and a long enough tail";
    sample.wide = u"wide \u00e4\U0001F600";
    sample.bytes = {0, 1, 255};
    sample.numbers = {1, 0xFFFFFFFF};
    sample.texts.push_back(oxa::string8_t("first"));
    sample.texts.push_back(oxa::string8_t(""));
    sample.digest[0] = 0xAB;
    sample.digest[15] = 0xCD;
    sample.triple[0] = 1;
    sample.triple[2] = 3;
    sample.inner = Inner{11, oxa::string8_t("eleven")};
    sample.inners.push_back(Inner{1, oxa::string8_t("one")});
    sample.inners.push_back(Inner{2, oxa::string8_t("")});
    return sample;
}

class RecordSerializer : public ::testing::Test
{
protected:
    template <class Record>
    oxa::result_t Write(IIO& blob, const Record& record)
    {
        return m_serializer->WriteRecord(&blob, &record, oxa::ser::DescriptorOf<Record>());
    }

    template <class Record>
    oxa::result_t Read(IIO& blob, Record& record)
    {
        // ReadRecord takes the address of a pointer to the record. That pointer is const, so the
        // caller's existing record is what gets filled.
        void* const place = &record;
        return m_serializer->ReadRecord(&blob, &place, oxa::ser::DescriptorOf<Record>());
    }

    std::string Stored(const Sample& sample)
    {
        const oxa::objptr_t<IIO> blob = BlobOf("");
        EXPECT_EQ(Write(*blob, sample), oxa::result::Ok);
        return BytesOf(*blob);
    }

    oxa::objptr_t<storage::ISerializer> m_serializer = wz::host::CreateRecordSerializer();
};

TEST_F(RecordSerializer, ARecordOfEveryFieldKindComesBackEqual)
{
    const Sample written = FullSample();
    const oxa::objptr_t<IIO> blob = BlobOf("");
    ASSERT_EQ(Write(*blob, written), oxa::result::Ok);

    ASSERT_EQ(blob->Seek(IIO::FromBegin, 0, nullptr), oxa::result::Ok);
    Sample read;
    // Four numbers and five inner records, where the stored sample has two of each: a reader that
    // appended, or kept the old tail, would end up with more than two.
    read.numbers = {7, 7, 7, 7};
    read.inners.resize(5);
    ASSERT_EQ(Read(*blob, read), oxa::result::Ok);
    EXPECT_EQ(read, written) << "the stored vectors replace the ones the record had";
}

TEST_F(RecordSerializer, RecordsFollowOneAnotherInABlob)
{
    const oxa::objptr_t<IIO> blob = BlobOf("");
    const Derived first = [] {
        Derived record;
        record.id = 1;
        record.label = "base fields";
        return record;
    }();
    const Inner second{2, oxa::string8_t("second")};
    ASSERT_EQ(Write(*blob, first), oxa::result::Ok);
    ASSERT_EQ(Write(*blob, second), oxa::result::Ok);

    // One seek serves both reads: the first has to stop exactly behind its own record for the
    // second to find the next one.
    ASSERT_EQ(blob->Seek(IIO::FromBegin, 0, nullptr), oxa::result::Ok);
    Derived readFirst;
    Inner readSecond;
    ASSERT_EQ(Read(*blob, readFirst), oxa::result::Ok);
    ASSERT_EQ(Read(*blob, readSecond), oxa::result::Ok);
    EXPECT_EQ(readFirst.id, 1U);
    EXPECT_EQ(readFirst.label, "base fields");
    EXPECT_EQ(readSecond, second);
}

TEST_F(RecordSerializer, EveryCutOfTheDataIsRefusedAndLeavesTheRecordAlone)
{
    const std::string stored = Stored(FullSample());
    for (std::size_t length = 0; length < stored.size(); ++length) {
        const oxa::objptr_t<IIO> blob = BlobOf(stored.substr(0, length));
        Sample target;
        // Differs from the stored 0xDEADBEEF. That value lies at offsets 11 to 14, behind the
        // eight-byte header and fields of 1 and 2 bytes, so a cut at 15 or later holds it whole
        // and the target must still keep 99.
        target.number = 99;
        ASSERT_EQ(Read(*blob, target), oxa::result::InvalidArgument) << "cut at " << length;
        ASSERT_EQ(target.number, 99U);
        ASSERT_TRUE(target.inners.empty());
    }
}

TEST_F(RecordSerializer, DataOfAnotherTypeOrLayoutIsRefused)
{
    const std::string stored = Stored(FullSample());
    const oxa::objptr_t<IIO> innerBlob = BlobOf("");
    ASSERT_EQ(Write(*innerBlob, Inner{1, oxa::string8_t("one")}), oxa::result::Ok);
    ASSERT_EQ(innerBlob->Seek(IIO::FromBegin, 0, nullptr), oxa::result::Ok);
    Twin twin;
    EXPECT_EQ(Read(*innerBlob, twin), oxa::result::InvalidArgument) << "the same layout under another type ID";

    std::string longer = stored;
    // The header's length field counts the body without the eight header bytes. It is raised by
    // one to match the byte appended below, so that the leftover byte is refused and not a wrong
    // length. A body of 300 bytes would give 301, or 0x12D, stored at offsets 4 to 7 as 2D 01 00
    // 00.
    const std::uint32_t length = static_cast<std::uint32_t>(stored.size() - 8) + 1;
    for (std::size_t index = 0; index < 4; ++index) {
        longer[4 + index] = static_cast<char>((length >> (8 * index)) & 0xFF);
    }
    longer += '\0';
    Sample sample;
    EXPECT_EQ(Read(*BlobOf(longer), sample), oxa::result::InvalidArgument) << "a body with bytes left over";

    // The byte count of `text` follows the eight-byte header and the scalars (1 + 2 + 4 + 8 + 8 + 1 + 8).
    std::string huge = stored;
    const std::size_t textCount = 8 + 32;
    // Lowest byte first this is 0x7FFFFFFF, the largest signed 32-bit value and far more than the
    // blob holds.
    huge.replace(textCount, 4, "\xFF\xFF\xFF\x7F", 4);
    EXPECT_EQ(Read(*BlobOf(huge), sample), oxa::result::InvalidArgument) << "a count beyond the data";
    // Both refused reads were given this one sample, so neither may have left a partial result in
    // it.
    EXPECT_EQ(sample, Sample());
}

TEST_F(RecordSerializer, ARecordTypeWithoutDescriptorCannotBeWritten)
{
    WithUnknown record;
    record.unknowns.resize(1);
    const oxa::objptr_t<IIO> blob = BlobOf("");
    EXPECT_EQ(Write(*blob, record), oxa::result::NotFound);
    IdOnly idOnly;
    EXPECT_EQ(m_serializer->WriteRecord(blob.Get(), &idOnly, oxa::ser::DescriptorOf<IdOnly>()),
              oxa::result::InvalidArgument);
}

TEST_F(RecordSerializer, RefusesMissingArguments)
{
    const Inner record;
    Inner target;
    const oxa::objptr_t<IIO> blob = BlobOf("");
    const oxa::SerObjDescriptor* descriptor = oxa::ser::DescriptorOf<Inner>();
    EXPECT_EQ(m_serializer->WriteRecord(nullptr, &record, descriptor), oxa::result::InvalidArgument);
    EXPECT_EQ(m_serializer->WriteRecord(blob.Get(), nullptr, descriptor), oxa::result::InvalidArgument);
    void* const place = &target;
    EXPECT_EQ(m_serializer->ReadRecord(blob.Get(), &place, nullptr), oxa::result::InvalidArgument);
    // Here the outer pointer is valid and the one it points to is null, so a check of the argument
    // alone would not catch it.
    void* const nowhere = nullptr;
    EXPECT_EQ(m_serializer->ReadRecord(blob.Get(), &nowhere, descriptor), oxa::result::InvalidArgument);
}

} // namespace
