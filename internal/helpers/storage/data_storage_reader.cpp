#include "internal/helpers/storage/data_storage_reader.h"

#include "internal/helpers/storage/checked_call.h"
#include "internal/helpers/storage/data_storage_helper.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_client.h"
#include "internal/oxa/record_stream.h"
#include "oxa/tracer.h"
#include "oxa/vector.h"

#include <algorithm>
#include <cstdint>
#include <source_location>

namespace wz::data_storage_reader {

namespace {

using helpers::detail::GetCheckedService;
using oxa::trace_level::Error;
using oxa::trace_level::Info;
using oxa::tracer::Trace;

constexpr const char* GetComponentStoragePathName = "wz::data_storage_reader::GetComponentStoragePath";
constexpr const char* OpenFileFromStorageName = "wz::data_storage_reader::OpenFileFromStorage";
constexpr const char* ReadUnpackedFileFromStorageName = "wz::data_storage_reader::ReadUnpackedFileFromStorage";

void CheckFileArguments(oxa::IServiceLocator* locator, storage::IDataStorage* storage, const oxa::string16_t& fileName,
                        std::source_location where = std::source_location::current())
{
    oxa::Check(locator != nullptr, where);
    oxa::Check(storage != nullptr, where);
    oxa::Check(!fileName.empty(), where);
}

} // namespace

oxa::string16_t GetComponentStoragePath(oxa::IServiceLocator* locator, const oxa::string16_t& componentName)
{
    oxa::Check(locator != nullptr);
    oxa::Check(!componentName.empty());
    const auto tracer = GetCheckedService<oxa::ITracer>(locator);
    Trace(tracer.Get(), Info, GetComponentStoragePathName, " component name = ", componentName);
    const auto resolver = GetCheckedService<storage::IComponentStorageResolver>(locator);
    oxa::string16_t key;
    oxa::CheckResult(resolver->GetComponentKey(componentName, &key));
    oxa::string16_t path;
    oxa::CheckResult(resolver->GetStoragePath(key, &path));
    return path;
}

oxa::objptr_t<storage::IDataStorage> OpenStorage(oxa::IServiceLocator* locator, const oxa::string16_t& path)
{
    oxa::Check(locator != nullptr);
    const auto factory = GetCheckedService<storage::IDataStorageFactory>(locator);
    return oxa::RequireObject<storage::IDataStorage>(
        [&](storage::IDataStorage** storage) { return factory->OpenStorage(path, 0, storage); });
}

oxa::objptr_t<storage::IDataStorage> OpenComponentStorage(oxa::IServiceLocator* locator,
                                                          const oxa::string16_t& componentName, oxa::string16_t* path)
{
    oxa::Check(locator != nullptr);
    oxa::Check(!componentName.empty());
    const oxa::string16_t storagePath = GetComponentStoragePath(locator, componentName);
    auto storage = OpenStorage(locator, storagePath);
    if (path != nullptr) {
        *path = storagePath;
    }
    return storage;
}

oxa::objptr_t<oxa::IIO> OpenFileFromStorage(oxa::IServiceLocator* locator, storage::IDataStorage* storage,
                                            const oxa::string16_t& directory, const oxa::string16_t& fileName)
{
    CheckFileArguments(locator, storage, fileName);
    const auto tracer = GetCheckedService<oxa::ITracer>(locator);
    Trace(tracer.Get(), Info, OpenFileFromStorageName, " directory = ", directory, ", filename = ", fileName);

    oxa::types::vector_t<storage::DataStorageItem> items;
    oxa::CheckResult(storage->GetItems(directory, &items));
    Trace(tracer.Get(), Info, OpenFileFromStorageName, " GetItems: found ", items.size(), " items");

    const bool found = std::any_of(items.begin(), items.end(),
                                   [&](const storage::DataStorageItem& item) { return item.name == fileName; });
    if (!found) {
        Trace(tracer.Get(), Error, "file not found in storage: ", fileName);
        throw oxa::ResultCodeException(oxa::SourceLocation::From(std::source_location::current()),
                                       oxa::result::NotFound, {});
    }
    Trace(tracer.Get(), Info, OpenFileFromStorageName, " Start reading for item: ", fileName);
    const oxa::string16_t path = helpers::JoinStoragePath(directory, fileName);
    auto io = oxa::RequireObject<oxa::IIO>([&](oxa::IIO** opened) { return storage->OpenItem(path, 0, opened); });
    Trace(tracer.Get(), Info, OpenFileFromStorageName, " Read is ended for item: ", fileName);
    return io;
}

oxa::objptr_t<oxa::IIO> ReadUnpackedFileFromStorage(oxa::IServiceLocator* locator, storage::IDataStorage* storage,
                                                    const oxa::string16_t& directory, const oxa::string16_t& fileName)
{
    CheckFileArguments(locator, storage, fileName);
    const auto packed = OpenFileFromStorage(locator, storage, directory, fileName);
    const auto unpacker = GetCheckedService<storage::IUnpacker>(locator);
    auto unpacked = oxa::RequireObject<oxa::IIO>([&](oxa::IIO** io) { return unpacker->Unpack(packed.Get(), io); });
    const auto tracer = GetCheckedService<oxa::ITracer>(locator);
    Trace(tracer.Get(), Info, ReadUnpackedFileFromStorageName, " Unpack is ended for item ", fileName);
    return unpacked;
}

} // namespace wz::data_storage_reader
