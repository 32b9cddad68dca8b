#include "host/localization.h"

#include "host/host_call_faults.h"
#include "host/utf8_text.h"
#include "internal/oxa/convert_utf.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_base.h"
#include "oxa/result.h"
#include "oxa/string.h"

#include <boost/json.hpp>

#include <charconv>
#include <fstream>
#include <iterator>
#include <memory>
#include <string_view>
#include <system_error>
#include <utility>

namespace wz::host {
namespace {

using Table = std::shared_ptr<const LocalizationTable>;
using CultureTexts = std::map<std::uint32_t, std::map<std::u16string, std::u16string>>;

constexpr std::string_view ScopeExtension = ".json";
// The one parameter the host's texts may name, as it stands in a text and as the resolver knows it.
constexpr std::u16string_view TimestampParameter = u"{Timestamp}";
constexpr std::u16string_view TimestampName = u"Timestamp";

[[noreturn]] void Fail(const std::filesystem::path& file, std::string_view what)
{
    throw LocalizationError(Utf8Path(file) + ": " + std::string(what));
}

std::u16string Utf16(std::string_view text, const std::filesystem::path& file)
{
    oxa::string16_t converted;
    if (oxa::Failed(wz::helpers::ConvertUtf8ToUtf16(text.data(), text.data() + text.size(), converted))) {
        Fail(file, "a text is no UTF-8");
    }
    return std::u16string(converted.view());
}

std::string ReadFile(const std::filesystem::path& file)
{
    std::ifstream stream(file, std::ios::binary);
    if (!stream.is_open()) {
        Fail(file, "cannot be opened");
    }
    std::string text{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
    if (stream.bad()) {
        Fail(file, "cannot be read");
    }
    return text;
}

std::uint32_t ReadCulture(std::string_view name, const std::filesystem::path& file)
{
    std::uint32_t culture = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), culture);
    if (name.empty() || error != std::errc() || end != name.data() + name.size()) {
        Fail(file, "\"" + std::string(name) + "\" is no culture value");
    }
    return culture;
}

CultureTexts ReadScope(const std::filesystem::path& file)
{
    const std::string json = ReadFile(file);
    boost::system::error_code error;
    const boost::json::value root = boost::json::parse(json, error);
    if (error) {
        Fail(file, error.message());
    }
    const boost::json::object* cultures = root.if_object();
    if (cultures == nullptr) {
        Fail(file, "expected an object of cultures");
    }
    CultureTexts scope;
    for (const auto& [cultureName, keys] : *cultures) {
        const std::string_view name(cultureName.data(), cultureName.size());
        const boost::json::object* texts = keys.if_object();
        if (texts == nullptr) {
            Fail(file, std::string(name) + ": expected an object of texts");
        }
        auto& culture = scope[ReadCulture(name, file)];
        for (const auto& [key, text] : *texts) {
            const boost::json::string* value = text.if_string();
            if (value == nullptr) {
                Fail(file, std::string(name) + ": " + std::string(key.data(), key.size()) + ": expected a text");
            }
            culture[Utf16({key.data(), key.size()}, file)] = Utf16({value->data(), value->size()}, file);
        }
    }
    return scope;
}

// The text as the caller is to see it: each "{Timestamp}" replaced by what `resolver` answers now.
std::u16string Resolved(std::u16string text, localization_manager::IParamResolver* resolver)
{
    const std::size_t first = text.find(TimestampParameter);
    if (first == std::u16string::npos || resolver == nullptr) {
        return text;
    }
    oxa::string16_t value;
    if (oxa::Failed(resolver->ResolveParam(oxa::string16_t(TimestampName), &value))) {
        return text;
    }
    std::u16string result;
    std::size_t position = 0;
    for (std::size_t found = first; found != std::u16string::npos; found = text.find(TimestampParameter, position)) {
        result.append(text, position, found - position).append(value.view());
        position = found + TimestampParameter.size();
    }
    result.append(text, position);
    return result;
}

class Localizer : public localization_manager::ILocalizer,
                  public oxa::ObjectRootEx<oxa::NoServiceStrategy>,
                  oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<localization_manager::ILocalizer>;

    // `scope` belongs to `table`, which the localizer keeps alive.
    Localizer(Table table, const CultureTexts& scope, std::uint32_t culture,
              localization_manager::IParamResolver* resolver)
        : m_table(std::move(table)), m_scope(scope), m_culture(culture), m_resolver(resolver)
    {}

    oxa::result_t GetText(const oxa::string16_t& key, oxa::string16_t* text) noexcept override
    {
        if (text == nullptr) {
            return oxa::result::InvalidArgument;
        }
        const std::u16string* found = Find(std::u16string(key.view()), m_culture);
        if (found == nullptr && m_culture != FallbackCulture) {
            found = Find(std::u16string(key.view()), FallbackCulture);
        }
        if (found == nullptr) {
            return oxa::result::NotFound;
        }
        if (HostCallFaults::ThisCallFails()) {
            return HostCallFaults::InjectedFailure;
        }
        return oxa::AtBoundarySilently(
            [&] { *text = oxa::string16_t(std::u16string_view(Resolved(*found, m_resolver.Get()))); });
    }

private:
    const std::u16string* Find(const std::u16string& key, std::uint32_t culture) const
    {
        const auto texts = m_scope.find(culture);
        if (texts == m_scope.end()) {
            return nullptr;
        }
        const auto found = texts->second.find(key);
        return found == texts->second.end() ? nullptr : &found->second;
    }

    const Table m_table;
    const CultureTexts& m_scope;
    const std::uint32_t m_culture;
    const oxa::objptr_t<localization_manager::IParamResolver> m_resolver;
};

class LocalizationManager : public localization_manager::ILocalizationManager,
                            public oxa::ObjectRootEx<oxa::NoServiceStrategy>,
                            oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<localization_manager::ILocalizationManager>;

    explicit LocalizationManager(Table table) : m_table(std::move(table))
    {}

    oxa::result_t Reserved3() noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t GetLocalizer(const oxa::string16_t& scope, const wz::helpers::ProcessCulture& culture,
                               localization_manager::IParamResolver* resolver,
                               localization_manager::ILocalizer** localizer) noexcept override
    {
        if (localizer == nullptr) {
            return oxa::result::InvalidArgument;
        }
        *localizer = nullptr;
        if (const auto fault = HostCallFaults::ObjectCallFault(localizer)) {
            return *fault;
        }
        return oxa::AtBoundarySilently([&] {
            const auto found = m_table->find(std::u16string(scope.view()));
            if (found == m_table->end()) {
                return oxa::result::NotFound;
            }
            oxa::Object<Localizer, oxa::SimpleObjectFactory>* created = nullptr;
            const oxa::result_t code = oxa::CreateSimpleObject<Localizer>(nullptr, &created, m_table, found->second,
                                                                          culture.culture, resolver);
            if (oxa::Succeeded(code)) {
                *localizer = created;
            }
            return code;
        });
    }

private:
    const Table m_table;
};

} // namespace

LocalizationTable LoadLocalization(const std::filesystem::path& folder)
{
    std::error_code error;
    std::filesystem::directory_iterator entries(folder, error);
    if (error) {
        Fail(folder, "cannot be listed");
    }
    LocalizationTable table;
    // With error codes throughout: a folder that changes or fails while it is read is a folder of
    // unusable texts, not a filesystem error.
    for (; entries != std::filesystem::directory_iterator(); entries.increment(error)) {
        const std::filesystem::directory_entry& entry = *entries;
        // A link to nothing is no file; one that cannot be followed is an error.
        const std::filesystem::file_status status = entry.status(error);
        if (error && status.type() != std::filesystem::file_type::not_found) {
            Fail(entry.path(), "cannot be examined: " + error.message());
        }
        if (std::filesystem::is_regular_file(status) && entry.path().extension() == ScopeExtension) {
            table[Utf16(Utf8Path(entry.path().stem()), entry.path())] = ReadScope(entry.path());
        }
    }
    if (error) {
        Fail(folder, "cannot be listed");
    }
    return table;
}

oxa::objptr_t<localization_manager::ILocalizationManager> CreateLocalizationManager(LocalizationTable table)
{
    oxa::Object<LocalizationManager, oxa::SimpleObjectFactory>* created = nullptr;
    oxa::CheckResult(oxa::CreateSimpleObject<LocalizationManager>(
        nullptr, &created, std::make_shared<const LocalizationTable>(std::move(table))));
    return oxa::objptr_t<localization_manager::ILocalizationManager>::Adopt(created);
}

} // namespace wz::host
