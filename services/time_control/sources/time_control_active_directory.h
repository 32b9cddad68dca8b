// The network time of the machine's domain, as a time source. The accessor wraps the system's
// network management functions (internal/platform/domain_controller.h); the source answers false
// whenever the accessor throws. Used on the timer's thread only.
#pragma once

#include "internal/platform/domain_controller.h"
#include "oxa/string.h"
#include "services/time_control/sources/time_source.h"

#include <cstdint>
#include <memory>

namespace wz::services::time_control_internal {

class IActiveDirectoryApiAccessor
{
public:
    // The name of the machine's domain; std::runtime_error "could not find domain controller" when
    // there is none.
    virtual void GetDomainName(oxa::string16_t& domain) = 0;
    // The network time of `server` (FILETIME ticks, UTC, whole seconds); std::runtime_error
    // "could not get network time" when it refuses.
    virtual void GetNetworkTime(std::uint64_t& time, const oxa::string16_t& server) = 0;
    virtual ~IActiveDirectoryApiAccessor() = default;

protected:
    IActiveDirectoryApiAccessor() = default;
    IActiveDirectoryApiAccessor(const IActiveDirectoryApiAccessor&) = default;
    IActiveDirectoryApiAccessor& operator=(const IActiveDirectoryApiAccessor&) = default;
};

class ActiveDirectoryApiAccessor final : public IActiveDirectoryApiAccessor
{
public:
    // Loads the system's functions; one that cannot be found throws CheckResultFailedException
    // with the system's error.
    ActiveDirectoryApiAccessor();
    // Over functions loaded already.
    explicit ActiveDirectoryApiAccessor(std::unique_ptr<oxa::platform::DomainController> controller);

    void GetDomainName(oxa::string16_t& domain) override;
    void GetNetworkTime(std::uint64_t& time, const oxa::string16_t& server) override;

private:
    std::unique_ptr<oxa::platform::DomainController> m_controller;
};

class TimeControlActiveDirectory final : public ITimeControl
{
public:
    explicit TimeControlActiveDirectory(std::shared_ptr<IActiveDirectoryApiAccessor> accessor);

    bool GetTime(std::uint64_t& time) override;

private:
    std::shared_ptr<IActiveDirectoryApiAccessor> m_accessor;
};

} // namespace wz::services::time_control_internal
