#include "host/process_monitor.h"

#include "host/host_call_faults.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_base.h"
#include "oxa/result.h"
#include "oxa/string.h"
#include "oxa/vector.h"

#include <algorithm>
#include <string_view>
#include <utility>

namespace wz::host {

namespace {

using Processes = std::shared_ptr<const ProcessTable>;

const ProcessRecord* Find(const ProcessTable& processes, std::uint32_t processId)
{
    const auto found = std::find_if(processes.begin(), processes.end(), [processId](const ProcessRecord& process) {
        return process.processId == processId;
    });
    return found == processes.end() ? nullptr : &*found;
}

oxa::string16_t Text(const std::u16string& text)
{
    return oxa::string16_t(std::u16string_view(text));
}

// Makes a host object T with `args` and hands its interface I to `out`.
template <class I, class T, class... Args>
oxa::result_t Hand(I** out, Args&&... args) noexcept
{
    if (out == nullptr) {
        return oxa::result::InvalidArgument;
    }
    *out = nullptr;
    oxa::Object<T, oxa::SimpleObjectFactory>* created = nullptr;
    const oxa::result_t code = oxa::CreateSimpleObject<T>(nullptr, &created, std::forward<Args>(args)...);
    if (oxa::Succeeded(code)) {
        *out = created;
    }
    return code;
}

// The objects below keep the table, and so their record, alive.
class File : public app_ctrl::IFile, public oxa::ObjectRootEx<oxa::NoServiceStrategy>, oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<app_ctrl::IFile>;

    File(Processes processes, const ProcessRecord& process) : m_processes(std::move(processes)), m_process(process)
    {}

    oxa::result_t Reserved3() noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t GetName(oxa::string16_t* name) noexcept override
    {
        if (name == nullptr) {
            return oxa::result::InvalidArgument;
        }
        if (HostCallFaults::ThisCallFails()) {
            return HostCallFaults::InjectedFailure;
        }
        return oxa::AtBoundarySilently([&] { *name = Text(m_process.imageFileName); });
    }
    oxa::result_t GetSize(std::uint64_t* size) noexcept override
    {
        if (size == nullptr) {
            return oxa::result::InvalidArgument;
        }
        *size = m_process.imageFileSize;
        return oxa::result::Ok;
    }

private:
    const Processes m_processes;
    const ProcessRecord& m_process;
};

class Image : public app_ctrl::IImage, public oxa::ObjectRootEx<oxa::NoServiceStrategy>, oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<app_ctrl::IImage>;

    Image(Processes processes, const ProcessRecord& process) : m_processes(std::move(processes)), m_process(process)
    {}

    oxa::result_t Reserved3() noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t GetFile(app_ctrl::IFile** file) noexcept override
    {
        if (const auto fault = HostCallFaults::ObjectCallFault(file)) {
            return *fault;
        }
        return Hand<app_ctrl::IFile, File>(file, m_processes, m_process);
    }

private:
    const Processes m_processes;
    const ProcessRecord& m_process;
};

class Process : public app_ctrl::IProcess, public oxa::ObjectRootEx<oxa::NoServiceStrategy>, oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<app_ctrl::IProcess>;

    Process(Processes processes, const ProcessRecord& process) : m_processes(std::move(processes)), m_process(process)
    {}

    oxa::result_t GetUniqueId(std::uint64_t* uniqueId) noexcept override
    {
        if (uniqueId == nullptr) {
            return oxa::result::InvalidArgument;
        }
        *uniqueId = m_process.uniqueId;
        return oxa::result::Ok;
    }
    oxa::result_t Reserved4() noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t GetImage(app_ctrl::IImage** image) noexcept override
    {
        if (const auto fault = HostCallFaults::ObjectCallFault(image)) {
            return *fault;
        }
        return Hand<app_ctrl::IImage, Image>(image, m_processes, m_process);
    }
    oxa::result_t Reserved6() noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t Reserved7() noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t GetParent(app_ctrl::IProcess** parent) noexcept override
    {
        if (const auto fault = HostCallFaults::ObjectCallFault(parent)) {
            return *fault;
        }
        const ProcessRecord* found =
            m_process.parentProcessId == 0 ? nullptr : Find(*m_processes, m_process.parentProcessId);
        if (found == nullptr) {
            if (parent != nullptr) {
                *parent = nullptr;
            }
            return oxa::result::NotFound;
        }
        return Hand<app_ctrl::IProcess, Process>(parent, m_processes, *found);
    }
    oxa::result_t Reserved9() noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t Reserved10() noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t GetStrings(app_ctrl::ProcessStrings* strings) noexcept override
    {
        if (strings == nullptr) {
            return oxa::result::InvalidArgument;
        }
        if (HostCallFaults::ThisCallFails()) {
            return HostCallFaults::InjectedFailure;
        }
        return oxa::AtBoundarySilently([&] {
            app_ctrl::ProcessStrings filled{Text(m_process.firstString), Text(m_process.commandLine),
                                            Text(m_process.thirdString)};
            *strings = std::move(filled);
        });
    }
    oxa::result_t GetUserSid(oxa::bytes_t* sid) noexcept override
    {
        if (sid == nullptr) {
            return oxa::result::InvalidArgument;
        }
        if (HostCallFaults::ThisCallFails()) {
            return HostCallFaults::InjectedFailure;
        }
        return oxa::AtBoundarySilently([&] {
            oxa::bytes_t bytes;
            bytes.append(m_process.userSid.begin(), m_process.userSid.end());
            *sid = std::move(bytes);
        });
    }

private:
    const Processes m_processes;
    const ProcessRecord& m_process;
};

class ProcessMonitor : public app_ctrl::IProcessMonitor,
                       public oxa::ObjectRootEx<oxa::NoServiceStrategy>,
                       oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<app_ctrl::IProcessMonitor>;

    explicit ProcessMonitor(Processes processes) : m_processes(std::move(processes))
    {}

    oxa::result_t Reserved3() noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t Reserved4() noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t GetProcessByPID(std::uint32_t processId, app_ctrl::IProcess** process) noexcept override
    {
        if (const auto fault = HostCallFaults::ObjectCallFault(process)) {
            return *fault;
        }
        const ProcessRecord* found = Find(*m_processes, processId);
        if (found == nullptr) {
            if (process != nullptr) {
                *process = nullptr;
            }
            return oxa::result::NotFound;
        }
        return Hand<app_ctrl::IProcess, Process>(process, m_processes, *found);
    }

private:
    const Processes m_processes;
};

class FileHashProvider : public app_ctrl::IFileHashProvider,
                         public oxa::ObjectRootEx<oxa::NoServiceStrategy>,
                         oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<app_ctrl::IFileHashProvider>;

    explicit FileHashProvider(Processes processes) : m_processes(std::move(processes))
    {}

    oxa::result_t GetFileHash(app_ctrl::IFile* file, std::uint8_t (*hash)[16]) noexcept override
    {
        if (file == nullptr || hash == nullptr) {
            return oxa::result::InvalidArgument;
        }
        if (HostCallFaults::ThisCallFails()) {
            return HostCallFaults::InjectedFailure;
        }
        return oxa::AtBoundarySilently([&] {
            oxa::string16_t name;
            if (const oxa::result_t named = file->GetName(&name); oxa::Failed(named)) {
                return named;
            }
            const auto found =
                std::find_if(m_processes->begin(), m_processes->end(),
                             [&](const ProcessRecord& process) { return process.imageFileName == name.view(); });
            if (found == m_processes->end()) {
                return oxa::result::NotFound;
            }
            std::copy(found->imageFileHash.begin(), found->imageFileHash.end(), *hash);
            return oxa::result::Ok;
        });
    }

private:
    const Processes m_processes;
};

} // namespace

oxa::objptr_t<app_ctrl::IProcessMonitor> CreateProcessMonitor(std::shared_ptr<const ProcessTable> processes)
{
    oxa::Object<ProcessMonitor, oxa::SimpleObjectFactory>* created = nullptr;
    oxa::CheckResult(oxa::CreateSimpleObject<ProcessMonitor>(nullptr, &created, std::move(processes)));
    return oxa::objptr_t<app_ctrl::IProcessMonitor>::Adopt(created);
}

oxa::objptr_t<app_ctrl::IFileHashProvider> CreateFileHashProvider(std::shared_ptr<const ProcessTable> processes)
{
    oxa::Object<FileHashProvider, oxa::SimpleObjectFactory>* created = nullptr;
    oxa::CheckResult(oxa::CreateSimpleObject<FileHashProvider>(nullptr, &created, std::move(processes)));
    return oxa::objptr_t<app_ctrl::IFileHashProvider>::Adopt(created);
}

} // namespace wz::host
