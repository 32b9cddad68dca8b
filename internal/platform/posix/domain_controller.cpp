#include "internal/platform/domain_controller.h"

namespace oxa::platform {
namespace {

// A POSIX machine belongs to no domain that these functions could ask, so every question has the
// same answer: there is nothing to find.
class NoDomainController final : public DomainController
{
public:
    result_t FindTimeServerDomain(std::u16string& /*domain*/) noexcept override
    {
        return result::NotFound;
    }

    result_t GetNetworkTime(const std::u16string& /*server*/, NetworkTimeOfDay& /*time*/) noexcept override
    {
        return result::NotFound;
    }
};

} // namespace

result_t DomainController::Load(std::unique_ptr<DomainController>& controller, DomainFunction& /*missing*/)
{
    controller = std::make_unique<NoDomainController>();
    return result::Ok;
}

} // namespace oxa::platform
