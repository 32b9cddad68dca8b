// What the rule-engine tests stand on: a normalizer that brings names to lower case and refuses
// the ones no host would take, a public-suffix service over a fixed set, and filter lists loaded
// from text through the loader, as the rules provider loads a storage's files.
#pragma once

#include "app_core/url_text_normalizer.h"
#include "host/host_object.h"
#include "host/tracer.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/io/memory_io.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "oxa/string.h"
#include "services/anti_banner/rules_provider/parsing/filter_lists_loader.h"
#include "wz/domain_public_suffix/domain_public_suffix.h"

#include <initializer_list>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace wz::tests {

// Lower-cases ASCII letters and keeps everything else, '*' included. It refuses, with Refused, a
// name with a byte of 0x80 or above, a space or an empty label ("..").
class FakeNormalizer final : public host::HostObject<app_core::IUrlTextNormalizer>
{
public:
    static constexpr oxa::result_t Refused = oxa::result::InvalidArgument;

    struct DomainCall
    {
        std::string domain;
        std::u16string wildcards;
        std::uint32_t mode;
    };

    oxa::result_t Normalize(const oxa::string8_t& url, const std::uint32_t* mode,
                            oxa::string8_t* normalized) noexcept override
    {
        if (mode == nullptr || *mode != 0) {
            return oxa::result::InvalidArgument;
        }
        return Lowered(url.view(), *normalized);
    }

    oxa::result_t NormalizeDomain(const oxa::string8_t& domain, const oxa::string16_t& wildcards,
                                  const std::uint32_t* mode, oxa::string8_t* normalized) noexcept override
    {
        {
            const std::lock_guard lock(m_mutex);
            m_domainCalls.push_back({std::string(domain.view()), std::u16string(wildcards.view()), *mode});
        }
        return Lowered(domain.view(), *normalized);
    }

    std::vector<DomainCall> DomainCalls() const
    {
        const std::lock_guard lock(m_mutex);
        return m_domainCalls;
    }

private:
    static oxa::result_t Lowered(std::string_view text, oxa::string8_t& normalized) noexcept
    {
        constexpr unsigned char FirstNonAscii = 0x80;
        if (text.find("..") != std::string_view::npos || text.find(' ') != std::string_view::npos) {
            return Refused;
        }
        std::string lowered;
        for (const char character : text) {
            if (static_cast<unsigned char>(character) >= FirstNonAscii) {
                return Refused;
            }
            lowered.push_back(character >= 'A' && character <= 'Z' ? static_cast<char>(character - 'A' + 'a')
                                                                   : character);
        }
        normalized = oxa::string8_t(std::string_view(lowered));
        return oxa::result::Ok;
    }

    mutable std::mutex m_mutex;
    std::vector<DomainCall> m_domainCalls;
};

// Public suffixes from a fixed set, with every name asked kept; a name on `failing` answers
// Failure.
class FakePublicSuffix final : public host::HostObject<IDomainPublicSuffix>
{
public:
    static constexpr oxa::result_t Failure = oxa::result::NotInitialized;

    explicit FakePublicSuffix(std::set<std::string, std::less<>> suffixes = {"example", "com", "net", "org"})
        : m_suffixes(std::move(suffixes))
    {}

    oxa::result_t IsPublicSuffix(const oxa::string8_t& domain, bool* isPublicSuffix) noexcept override
    {
        const std::lock_guard lock(m_mutex);
        m_asked.emplace_back(domain.view());
        if (m_failing.contains(domain.view())) {
            return Failure;
        }
        *isPublicSuffix = m_suffixes.contains(domain.view());
        return oxa::result::Ok;
    }

    void Fail(std::string name)
    {
        const std::lock_guard lock(m_mutex);
        m_failing.insert(std::move(name));
    }
    std::vector<std::string> Asked() const
    {
        const std::lock_guard lock(m_mutex);
        return m_asked;
    }

private:
    mutable std::mutex m_mutex;
    std::set<std::string, std::less<>> m_suffixes;
    std::set<std::string, std::less<>> m_failing;
    std::vector<std::string> m_asked;
};

// One opened file of the given bytes.
inline oxa::objptr_t<oxa::IIO> FileOf(std::string_view content)
{
    oxa::bytes_t bytes;
    bytes.append(content.begin(), content.end());
    oxa::objptr_t<oxa::memory_io::ReadOnlyVectorIO> io;
    oxa::CheckResult(oxa::memory_io::CreateReadOnlyVectorIO(io.Receive()));
    oxa::CheckResult(io->Init(bytes));
    return oxa::objptr_t<oxa::IIO>(io.Get());
}

// The lists of `files`, one text each, loaded as the rules provider loads them.
inline anti_banner::rule_processing::FilterLists
LoadLists(std::initializer_list<std::string_view> files, oxa::ITracer* tracer, app_core::IUrlTextNormalizer& normalizer)
{
    helpers::StorageFiles opened;
    for (const std::string_view file : files) {
        opened.push_back(FileOf(file));
    }
    return anti_banner::rule_processing::LoadFilterLists(opened, tracer, normalizer);
}

// The texts of `records`, in order.
inline std::vector<std::string> Texts(const std::vector<host::TraceRecord>& records)
{
    std::vector<std::string> texts;
    texts.reserve(records.size());
    for (const host::TraceRecord& record : records) {
        texts.push_back(record.text);
    }
    return texts;
}

} // namespace wz::tests
