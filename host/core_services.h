// The host services that every object of the module takes from its locator: a counting
// allocator and a tracer, published in a locator. The owner configures and inspects them through
// the members. A further service published in the locator must outlive this object, since the
// locator holds a reference to it until it goes: declare it first.
#pragma once

#include "host/counting_allocator.h"
#include "host/service_locator.h"
#include "host/tracer.h"

namespace wz::host {

struct CoreServices
{
    CountingAllocator allocator;
    Tracer tracer;
    ServiceLocator locator;

    // The tracer keeps its records in memory.
    CoreServices()
    {
        PublishCore();
    }
    // The tracer writes its records to `lines` and keeps them when told to.
    explicit CoreServices(std::ostream& lines, Tracer::Keep keep = Tracer::Keep::No) : tracer(lines, keep)
    {
        PublishCore();
    }

private:
    void PublishCore()
    {
        locator.Publish<oxa::IAllocator>(&allocator);
        locator.Publish<oxa::ITracer>(&tracer);
    }
};

} // namespace wz::host
