#include "host/unpacker.h"

#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/io/memory_io.h"
#include "internal/oxa/object_base.h"
#include "internal/oxa/object_client.h"
#include "oxa/io.h"
#include "oxa/vector.h"

#include <cstdint>
#include <limits>

namespace wz::host {

namespace {

oxa::bytes_t ReadAll(oxa::IIO& io)
{
    std::uint64_t size = 0;
    oxa::CheckResult(io.GetSize(&size));
    if (size > std::numeric_limits<std::uint32_t>::max()) {
        throw oxa::CheckResultFailedException(oxa::result::OutOfMemory);
    }
    oxa::CheckResult(io.Seek(oxa::IIO::FromBegin, 0, nullptr));
    oxa::bytes_t bytes;
    bytes.resize(static_cast<std::uint32_t>(size));
    std::uint32_t filled = 0;
    while (filled < bytes.size()) {
        std::uint32_t done = 0;
        oxa::CheckResult(io.Read(bytes.data() + filled, bytes.size() - filled, &done));
        if (done == 0) {
            break;
        }
        filled += done;
    }
    bytes.resize(filled);
    return bytes;
}

class Unpacker : public storage::IUnpacker, public oxa::ObjectRootEx<oxa::NoServiceStrategy>, oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<storage::IUnpacker>;

    oxa::result_t Unpack(oxa::IIO* packed, oxa::IIO** unpacked) noexcept override
    {
        if (packed == nullptr || unpacked == nullptr) {
            return oxa::result::InvalidArgument;
        }
        return oxa::AtBoundarySilently([&] {
            const oxa::bytes_t bytes = ReadAll(*packed);
            oxa::objptr_t<oxa::memory_io::ReadOnlyVectorIO> copy;
            oxa::CheckResult(oxa::memory_io::CreateReadOnlyVectorIO(copy.Receive()));
            oxa::CheckResult(copy->Init(bytes));
            *unpacked = copy.Detach();
        });
    }
};

} // namespace

oxa::objptr_t<storage::IUnpacker> CreateUnpacker()
{
    return oxa::CreateObject<storage::IUnpacker, Unpacker>(nullptr);
}

} // namespace wz::host
