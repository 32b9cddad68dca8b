// The host of the anti-banner control tests: the stand-in host's core services, drovan root, task
// manager and URL text normalizer (watched), with a task called "AntiBannerTask", a primary-domain service
// that keeps a host's last two labels and a partner list of whole hosts, both fakes that can be
// told to fail. The classes under test are created through their class-table entry, as the host
// creates them.
#pragma once

#include "app_core/task_manager/task.h"
#include "app_core/task_manager/task_manager.h"
#include "app_core/url_text_normalizer.h"
#include "host/core_services.h"
#include "host/drovan.h"
#include "host/host_object.h"
#include "host/task_manager.h"
#include "host/url_text_normalizer.h"
#include "internal/helpers/settings_descriptors/anti_banner_settings_descriptors.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/convert_utf.h"
#include "internal/oxa/module_lock.h"
#include "internal/oxa/object_client.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "oxa/serialization.h"
#include "oxa/string.h"
#include "oxa/vector.h"
#include "services/anti_banner/task_control/task_control_factories.h"
#include "tests/support/switched_task.h"
#include "wz/anti_banner/partner_information.h"
#include "wz/anti_banner/task_settings.h"
#include "wz/domain_public_suffix/domain_public_suffix.h"
#include "wz/enabled_string16.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace wz::tests {

inline constexpr const char* TaskName = "AntiBannerTask";

inline oxa::string16_t Wide(std::string_view utf8)
{
    return helpers::text::ToUtf16(oxa::string8_t(utf8));
}

inline std::string Narrow(const oxa::string16_t& text)
{
    return std::string(helpers::text::ToUtf8(text).view());
}

inline oxa::bytes_t Sid(std::initializer_list<unsigned char> bytes)
{
    return oxa::bytes_t(bytes);
}

inline EnabledString16 Entry(std::string_view value, bool enabled = true)
{
    return {.value = Wide(value), .enabled = enabled};
}

// The host name of a URL or bare host: what stands after "://", up to the path.
inline std::string_view HostOf(std::string_view url)
{
    if (const auto scheme = url.find("://"); scheme != std::string_view::npos) {
        url.remove_prefix(scheme + 3);
    }
    return url.substr(0, url.find('/'));
}

// The last two labels of the host of a URL; the calls it had, in order.
class FakePrimaryDomains final : public host::HostObject<IPrimaryDomainGetter>
{
public:
    oxa::result_t GetPrimaryDomain(const oxa::string16_t& url, oxa::string16_t* primaryDomain) noexcept override
    {
        const std::lock_guard lock(m_mutex);
        const std::string text = Narrow(url);
        m_calls.push_back(text);
        if (m_failure != oxa::result::Ok) {
            return m_failure;
        }
        const std::string_view host = HostOf(text);
        const auto last = host.rfind('.');
        const auto start = last == std::string_view::npos ? std::string_view::npos : host.rfind('.', last - 1);
        *primaryDomain = Wide(start == std::string_view::npos ? host : host.substr(start + 1));
        return oxa::result::Ok;
    }

    void Fail(oxa::result_t code)
    {
        const std::lock_guard lock(m_mutex);
        m_failure = code;
    }
    std::vector<std::string> Calls() const
    {
        const std::lock_guard lock(m_mutex);
        return m_calls;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_calls;
    oxa::result_t m_failure = oxa::result::Ok;
};

// Partner sites by their exact host; the URLs it was asked about, in order.
class FakePartners final : public host::HostObject<anti_banner::IPartnerInformation>
{
public:
    explicit FakePartners(std::set<std::string, std::less<>> hosts) : m_hosts(std::move(hosts))
    {}

    oxa::result_t GetPartnerSites(oxa::types::vector_t<oxa::string16_t>* sites) noexcept override
    {
        const std::lock_guard lock(m_mutex);
        if (m_failure != oxa::result::Ok) {
            return m_failure;
        }
        return oxa::AtBoundarySilently([&] {
            sites->clear();
            for (const std::string& site : m_hosts) {
                sites->push_back(Wide(site));
            }
        });
    }
    oxa::result_t IsPartnerSite(const oxa::string8_t& url, bool* isPartner) noexcept override
    {
        const std::lock_guard lock(m_mutex);
        m_asked.emplace_back(url.view());
        if (m_failure != oxa::result::Ok) {
            return m_failure;
        }
        *isPartner = m_hosts.contains(HostOf(url.view()));
        return oxa::result::Ok;
    }

    void Fail(oxa::result_t code)
    {
        const std::lock_guard lock(m_mutex);
        m_failure = code;
    }
    std::vector<std::string> Asked() const
    {
        const std::lock_guard lock(m_mutex);
        return m_asked;
    }

private:
    mutable std::mutex m_mutex;
    const std::set<std::string, std::less<>> m_hosts;
    std::vector<std::string> m_asked;
    oxa::result_t m_failure = oxa::result::Ok;
};

// The host's URL text normalizer, keeping the mode of every call.
class WatchedNormalizer final : public host::HostObject<app_core::IUrlTextNormalizer>
{
public:
    oxa::result_t Normalize(const oxa::string8_t& url, const std::uint32_t* mode,
                            oxa::string8_t* normalized) noexcept override
    {
        {
            const std::lock_guard lock(m_mutex);
            m_modes.push_back(*mode);
        }
        return m_normalizer.Normalize(url, mode, normalized);
    }
    oxa::result_t NormalizeDomain(const oxa::string8_t& domain, const oxa::string16_t& wildcards,
                                  const std::uint32_t* mode, oxa::string8_t* normalized) noexcept override
    {
        return m_normalizer.NormalizeDomain(domain, wildcards, mode, normalized);
    }

    std::vector<std::uint32_t> Modes() const
    {
        const std::lock_guard lock(m_mutex);
        return m_modes;
    }

private:
    host::UrlTextNormalizer m_normalizer;
    mutable std::mutex m_mutex;
    std::vector<std::uint32_t> m_modes;
};

// The host services that the control classes find in the locator. Each service is published
// unless the test leaves it out.
struct Published
{
    bool taskManager = true;
    bool primaryDomains = true;
    bool partners = true;
    bool normalizer = true;
};

struct TaskControlHost
{
    // Published in the locator, so declared before it.
    host::TaskManager tasks;
    wz::test::IdleTask task;
    FakePrimaryDomains domains;
    FakePartners partners{{"partner.example.org"}};
    WatchedNormalizer normalizer;
    host::CoreServices core;
    host::DrovanHost drovan{core.locator};
    // The module's objects before the test made any; the host's drovan services count too.
    const std::int32_t objectsAtStart = oxa::detail::ModuleObjectCount();

    explicit TaskControlHost(const anti_banner::TaskSettings& settings = {}, Published published = {})
    {
        tasks.AddTask(TaskName, oxa::ser::ViewOf(settings, nullptr));
        tasks.AttachTask(TaskName, oxa::objptr_t<app_core::task_manager::task::ITask>(&task),
                         [](const oxa::SerObjView&) { return oxa::result::Ok; });
        if (published.taskManager) {
            core.locator.Publish<app_core::task_manager::ITaskManager>(&tasks);
        }
        if (published.primaryDomains) {
            core.locator.Publish<IPrimaryDomainGetter>(&domains);
        }
        if (published.partners) {
            core.locator.Publish<anti_banner::IPartnerInformation>(&partners);
        }
        if (published.normalizer) {
            core.locator.Publish<app_core::IUrlTextNormalizer>(&normalizer);
        }
    }
    TaskControlHost(const TaskControlHost&) = delete;
    TaskControlHost& operator=(const TaskControlHost&) = delete;
    ~TaskControlHost()
    {
        tasks.Clear();
    }

    // A new object of the class `classId`, as I (oxa::IObject: as the interface of ID 0), made by
    // its class factory; the code of a creation that fails.
    template <class I>
    oxa::result_t Create(oxa::clsid_t classId, oxa::objptr_t<I>& created)
    {
        oxa::objptr_t<oxa::IObjectFactory> factory;
        if (const oxa::result_t found = anti_banner::GetTaskControlFactory(&core.locator, classId, factory.Receive());
            oxa::Failed(found)) {
            return found;
        }
        oxa::iid_t iid = 0;
        if constexpr (requires { I::Iid; }) {
            iid = I::Iid;
        }
        return factory->CreateInstance(&core.locator, iid, created.ReceiveObject());
    }
    template <class I>
    oxa::objptr_t<I> Create(oxa::clsid_t classId)
    {
        oxa::objptr_t<I> created;
        EXPECT_EQ(Create(classId, created), oxa::result::Ok);
        return created;
    }

    // The settings that the task manager keeps for the task.
    anti_banner::TaskSettings Kept() const
    {
        const oxa::SerObjHolder kept = tasks.Settings(TaskName);
        return *static_cast<const anti_banner::TaskSettings*>(kept.Object());
    }
    // How many times the settings were written.
    std::size_t Writes() const
    {
        const auto calls = tasks.Calls(TaskName);
        return static_cast<std::size_t>(
            std::count_if(calls.begin(), calls.end(), [](const host::TaskControlCall& call) {
                return call.step == host::TaskControlStep::SetSettings;
            }));
    }
};

} // namespace wz::tests
