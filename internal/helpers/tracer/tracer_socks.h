// A tracer that puts a fixed prefix and a TAB before every record of the tracer it wraps, so that
// the records of one object (one HTTP filter, say) can be told apart. It reserves room for the
// prefix in front of every record it hands out and writes the prefix there at commit. Immutable
// after creation: any thread may use it.
#pragma once

#include "internal/oxa/object_base.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "oxa/string.h"
#include "oxa/tracer.h"

#include <cstdint>

namespace wz {

class TracerSocks : public oxa::ITracer, public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>, oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<oxa::ITracer>;

    // The wrapped tracer is the tracer of `locator`.
    TracerSocks(oxa::IServiceLocator* locator, const oxa::string8_t& prefix);

    // The wrapped tracer's answer. On any answer but 0 `*buffer` is left as it came.
    oxa::result_t GetRecord(std::uint32_t level, char** buffer, std::uint32_t size) noexcept override;
    oxa::result_t Commit(char* buffer, std::uint32_t length) noexcept override;

private:
    // The prefix and its TAB.
    oxa::string8_t m_prefix;
};

// A prefix tracer over the tracer of `locator`, on the module heap. A failure throws
// CheckResultFailedException with the code.
oxa::objptr_t<oxa::ITracer> CreateTracerSocks(oxa::IServiceLocator* locator, const oxa::string8_t& prefix);

} // namespace wz
