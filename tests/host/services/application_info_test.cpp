/*
 * Takes one application's record from the host's process monitor through persistent storage and on
 * to JSON, and checks that nothing is lost on the way. The fixture builds the host services around
 * a one-process table and publishes them in a locator, where the provider and the JSON helper look
 * them up. The first case fills a record by process id, writes it to a committed blob, reads it
 * back through a second storage over the same folder and prints it. The second case prints a
 * record made by hand and needs no storage.
 */
#include "host/core_services.h"
#include "host/descriptor_registry.h"
#include "host/json_serializer.h"
#include "host/json_writer.h"
#include "host/persistent_storage.h"
#include "host/process_monitor.h"
#include "host/record_serializer.h"
#include "internal/helpers/process_info/application_info_provider.h"
#include "internal/helpers/serialization/serializable_to_json.h"
#include "internal/oxa/serialization/application_info_descriptor.h"
#include "oxa/objptr.h"
#include "webnetstat/application_info.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace {

namespace fs = std::filesystem;
using webnetstat::ApplicationInfo;

constexpr const char* BlobKey = "application";
constexpr std::uint32_t BrowserProcessId = 4242;

std::shared_ptr<const wz::host::ProcessTable> Processes()
{
    wz::host::ProcessRecord browser;
    browser.processId = BrowserProcessId;
    browser.uniqueId = 0x1122334455667788ULL;
    // The ö is a single UTF-16 unit here and must come out as the two UTF-8 bytes C3 B6 in the
    // JSON. The backslashes must come out escaped.
    browser.imageFileName = u"C:\\Program Files\\Br\u00f6wser\\browser.exe";
    // The size does not fit in 32 bits, so a narrowing anywhere between the table, the blob and
    // the JSON would change the number.
    browser.imageFileSize = 123456789012ULL;
    // The bytes rise from 0xF0, so in a 16-byte hash they run from 240 to 255. They all have the
    // top bit set and all differ, so a sign error or a swap shows.
    for (std::size_t index = 0; index < browser.imageFileHash.size(); ++index) {
        browser.imageFileHash[index] = static_cast<std::uint8_t>(0xF0 + index);
    }
    return std::make_shared<const wz::host::ProcessTable>(wz::host::ProcessTable{browser});
}

class ApplicationInfoRecord : public ::testing::Test
{
protected:
    // The locator gets plain pointers from the members that own the services. m_host is declared
    // after those members, so it is destroyed before them.
    ApplicationInfoRecord()
    {
        m_host.locator.Publish<app_ctrl::IProcessMonitor>(m_monitor.Get());
        m_host.locator.Publish<app_ctrl::IFileHashProvider>(m_hashes.Get());
        m_host.locator.Publish<oxa::ISerObjDescriptorRegistry>(m_registry.Get());
        m_host.locator.Publish<oxa::IJsonWriterFactory>(m_writers.Get());
        m_host.locator.Publish<oxa::IJsonSerializer>(m_printer.Get());
    }

    void SetUp() override
    {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        // The test's name is part of the folder name, so the cases do not share a storage folder.
        m_folder = fs::path(::testing::TempDir()) / (std::string("application_info_") + test->name());
        // A run that was cut short may have left its folder behind. remove_all does not mind a
        // missing path.
        fs::remove_all(m_folder);
    }

    void TearDown() override
    {
        fs::remove_all(m_folder);
    }

    // The record of the browser, as the statistics builders fill it.
    ApplicationInfo FromTheProcessMonitor()
    {
        ApplicationInfo info;
        wz::helpers::ApplicationInfoProvider(&m_host.locator).GetApplicationInfoByProcessId(BrowserProcessId, info);
        return info;
    }

    fs::path m_folder;
    const oxa::SerObjDescriptor* m_descriptor = oxa::ser::DescriptorOf<ApplicationInfo>();
    // The order of these members matters: m_known copies m_descriptor, and m_registry is then
    // built from m_known.
    const oxa::SerObjDescriptor* m_known[1] = {m_descriptor};
    oxa::objptr_t<storage::ISerializer> m_serializer = wz::host::CreateRecordSerializer();
    oxa::objptr_t<app_ctrl::IProcessMonitor> m_monitor = wz::host::CreateProcessMonitor(Processes());
    oxa::objptr_t<app_ctrl::IFileHashProvider> m_hashes = wz::host::CreateFileHashProvider(Processes());
    oxa::objptr_t<oxa::ISerObjDescriptorRegistry> m_registry = wz::host::CreateDescriptorRegistry(m_known);
    oxa::objptr_t<oxa::IJsonWriterFactory> m_writers = wz::host::CreateJsonWriterFactory();
    oxa::objptr_t<oxa::IJsonSerializer> m_printer = wz::host::CreateJsonSerializer();
    wz::host::CoreServices m_host;
};

TEST_F(ApplicationInfoRecord, FilledFromTheProcessMonitorComesBackEqualFromACommittedBlob)
{
    const ApplicationInfo written = FromTheProcessMonitor();
    // Without this check, two empty records would compare equal below and the round trip would
    // prove nothing.
    ASSERT_EQ(written.fileHash.size(), 16U);
    {
        // The inner scope closes the blob and the storage before the folder is opened again, so
        // the record has to come from what was committed.
        const auto storage = wz::host::CreatePersistentStorage(m_folder);
        oxa::objptr_t<oxa::IIO> blob;
        ASSERT_EQ(storage->CreateBlob(oxa::string8_t(BlobKey), blob.Receive()), oxa::result::Ok);
        ASSERT_EQ(m_serializer->WriteRecord(blob.Get(), &written, m_descriptor), oxa::result::Ok);
        ASSERT_EQ(storage->Commit(), oxa::result::Ok);
    }

    const auto storage = wz::host::CreatePersistentStorage(m_folder);
    oxa::objptr_t<oxa::IIO> blob;
    ASSERT_EQ(storage->OpenBlob(oxa::string8_t(BlobKey), blob.Receive()), oxa::result::Ok);
    ApplicationInfo read;
    // ReadRecord takes the address of a pointer to the record. The pointer already leads to read,
    // which is the object compared afterwards.
    void* const place = &read;
    ASSERT_EQ(m_serializer->ReadRecord(blob.Get(), &place, m_descriptor), oxa::result::Ok);
    EXPECT_EQ(read, written);

    const wz::helpers::SerializationServices services(&m_host.locator);
    const oxa::string8_t json = wz::helpers::SerializableToJson(services, read);
    const std::string_view text = json.view();
    EXPECT_TRUE(text.starts_with("{\n  \"fileHash\": [\n    240,\n    241,\n")) << text;
    EXPECT_NE(text.find("    255\n  ],\n  \"fileSize\": 123456789012,\n"), std::string_view::npos) << text;
    EXPECT_TRUE(text.ends_with("  \"fileName\": \"C:\\\\Program Files\\\\Br\xC3\xB6wser\\\\browser.exe\"\n}")) << text;
}

TEST_F(ApplicationInfoRecord, PrintsAsJsonWithTheFieldNamesAsKeys)
{
    const wz::helpers::SerializationServices services(&m_host.locator);

    ApplicationInfo info;
    // Two bytes are enough here: 0xDE prints as 222 and 0xAD as 173, one array element for each
    // byte.
    info.fileHash = {0xDE, 0xAD};
    info.fileSize = 42;
    info.fileName = u"br\u00f6wser \"x\".exe";

    EXPECT_EQ(wz::helpers::SerializableToJson(services, info), "{\n"
                                                               "  \"fileHash\": [\n"
                                                               "    222,\n"
                                                               "    173\n"
                                                               "  ],\n"
                                                               "  \"fileSize\": 42,\n"
                                                               "  \"fileName\": \"br\xC3\xB6wser \\\"x\\\".exe\"\n"
                                                               "}");
    // The JSON text was a temporary of the statement above and is gone by now, so a block still
    // alive would be a leak.
    EXPECT_EQ(m_host.allocator.LiveBlocks(), 0U);
}

} // namespace
