#include "internal/platform/guid.h"

#include "internal/platform/replaceable.h"
#include "internal/platform/system.h"

#include <functional>
#include <utility>

namespace oxa::platform {
namespace {

Replaceable<result_t(Guid&)> g_create;

// The replacement that always succeeds with the GUIDs of `create`; none for an empty one.
std::function<result_t(Guid&)> Answering(std::function<Guid()> create)
{
    if (!create) {
        return {};
    }
    return [create = std::move(create)](Guid& guid) {
        guid = create();
        return result::Ok;
    };
}

} // namespace

result_t CreateGuid(Guid& guid) noexcept
{
    if (const auto replacement = g_create.Current()) {
        return (*replacement)(guid);
    }
    return system::CreateGuid(guid);
}

GuidOverride::GuidOverride(std::function<Guid()> create) : GuidOverride(Answering(std::move(create)))
{}

GuidOverride::GuidOverride(std::function<result_t(Guid&)> answer)
{
    g_create.Replace(std::move(answer));
}

GuidOverride::~GuidOverride()
{
    g_create.Replace({});
}

} // namespace oxa::platform
