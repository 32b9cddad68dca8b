/*
 * Prints a record known only by its type ID as JSON, and traces that text on request. The registry
 * supplies the descriptor for the ID, and the serializer walks the record through it into a writer
 * whose stream fills a string. Tracing wraps the same path so that a failure costs only the JSON
 * part of the line.
 */
#include "internal/helpers/serialization/serializable_to_json.h"

#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/io/memory_io.h"
#include "internal/oxa/object_client.h"
#include "internal/oxa/record_stream.h"

namespace wz::helpers {

namespace {

// Version 4 of the host's writer, two blanks per level, one member per line, text as it is.
constexpr oxa::JsonWriterOptions WriterOptions{4, 2, 1, 0};

} // namespace

SerializationServices::SerializationServices(oxa::IServiceLocator* locator)
    : allocator(oxa::GetInterface<oxa::IAllocator>(locator)),
      registry(oxa::GetInterface<oxa::ISerObjDescriptorRegistry>(locator)),
      writerFactory(oxa::GetInterface<oxa::IJsonWriterFactory>(locator)),
      serializer(oxa::GetInterface<oxa::IJsonSerializer>(locator))
{}

oxa::string8_t SerializableToJson(const SerializationServices& services, const void* record, oxa::type_id_t typeId)
{
    oxa::string8_t text;
    {
        // The inner scope releases the writer and the stream, which works on text, before text is
        // returned.
        oxa::objptr_t<oxa::memory_io::StringIO> stream;
        oxa::CheckResult(oxa::memory_io::CreateStringIO(stream.Receive()));
        oxa::CheckResult(stream->Init(text));

        oxa::objptr_t<oxa::IJsonWriter> writer;
        oxa::CheckResult(services.writerFactory->CreateWriter(stream.Get(), &WriterOptions, writer.Receive()));

        const oxa::SerObjDescriptor* descriptor = nullptr;
        oxa::CheckResult(services.registry->GetDescriptor(typeId, &descriptor));

        const oxa::SerObjView view{record, descriptor, services.allocator.Get()};
        oxa::CheckResult(services.serializer->Serialize(&view, writer.Get(), 0, 0));
        // The writer has to be completed before the text is used as a finished document.
        oxa::CheckResult(writer->Complete());
    }
    return text;
}

void TraceAsJson(oxa::ITracer* tracer, oxa::IServiceLocator* locator, const char* text, const void* record,
                 oxa::type_id_t typeId) noexcept
{
    oxa::tracer::RecordStream trace(tracer, oxa::trace_level::Info);
    // Leaves before any service is looked up or any JSON is made.
    if (!trace) {
        return;
    }
    oxa::string8_t json;
    // The services are taken inside the boundary as well, so a missing one is handled like a
    // failed print. The assignment comes last, so json stays empty on failure.
    oxa::AtBoundary(tracer, [&] { json = SerializableToJson(SerializationServices(locator), record, typeId); });
    trace << text << " " << json;
    trace.Commit();
}

} // namespace wz::helpers
