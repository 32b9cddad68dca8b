// The JSON text of a described record, for traces: the host's JSON services print it, knowing the
// record by its type ID alone. The services are taken once and shared; any thread.
#pragma once

#include "internal/oxa/serialization/record_descriptor.h"
#include "oxa/allocator.h"
#include "oxa/json.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "oxa/serialization.h"
#include "oxa/string.h"
#include "oxa/tracer.h"

namespace wz::helpers {

struct SerializationServices
{
    // Each service is mandatory: a missing one throws oxa::GetInterfaceException.
    explicit SerializationServices(oxa::IServiceLocator* locator);

    oxa::objptr_t<oxa::IAllocator> allocator;
    oxa::objptr_t<oxa::ISerObjDescriptorRegistry> registry;
    oxa::objptr_t<oxa::IJsonWriterFactory> writerFactory;
    oxa::objptr_t<oxa::IJsonSerializer> serializer;
};

// The record `record` of the type `typeId` as one JSON object. A failing step throws
// oxa::CheckResultFailedException with its code; the record is not changed.
oxa::string8_t SerializableToJson(const SerializationServices& services, const void* record, oxa::type_id_t typeId);

template <oxa::DescribedRecord Record>
oxa::string8_t SerializableToJson(const SerializationServices& services, const Record& record)
{
    return SerializableToJson(services, &record, Record::TypeId);
}

// Traces `text`, a blank and the record's JSON at the info level, and costs nothing when that
// level is off. The text is only for the trace: a record that cannot be printed is traced with
// nothing after the blank, and its failure is traced at level 300; nothing throws.
void TraceAsJson(oxa::ITracer* tracer, oxa::IServiceLocator* locator, const char* text, const void* record,
                 oxa::type_id_t typeId) noexcept;

template <oxa::DescribedRecord Record>
void TraceAsJson(oxa::ITracer* tracer, oxa::IServiceLocator* locator, const char* text, const Record& record) noexcept
{
    TraceAsJson(tracer, locator, text, &record, Record::TypeId);
}

} // namespace wz::helpers
