/*
 * Turns the packed zone file into an in-memory list and answers whether a label is on it. A load
 * runs in one line: open and unpack the content, parse it into a tree, walk the tree to the zones;
 * a failed step throws, so a Configuration comes into being only from a completely read list.
 * UpdateableConfiguration holds one such list in force behind a shared pointer and, between
 * Prepare and SwitchToUpdate or RollbackUpdate, a second one that lookups cannot see. Lookups take
 * a reference under the lock and search without it.
 */
#include "services/webnetstat/zones/configuration.h"

#include "app_core/environment.h"
#include "internal/helpers/storage/checked_call.h"
#include "internal/helpers/storage/data_storage_reader.h"
#include "internal/helpers/text/file_name.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/io/file_io.h"
#include "internal/oxa/object_client.h"
#include "internal/oxa/record_stream.h"
#include "oxa/io.h"
#include "oxa/objptr.h"
#include "oxa/tracer.h"
#include "oxa/variant.h"
#include "storage/data_tree.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

namespace webnetstat {

namespace {

using oxa::detail::VariantValue;
using oxa::trace_level::Info;
using oxa::tracer::Trace;
namespace variant_tag = oxa::detail::variant_tag;

constexpr const char* ConstructorName = "webnetstat::UpdateableConfiguration::UpdateableConfiguration";
constexpr const char* SwitchToUpdateName = "webnetstat::UpdateableConfiguration::SwitchToUpdate";
constexpr const char* RollbackUpdateName = "webnetstat::UpdateableConfiguration::RollbackUpdate";

constexpr const char* KeyTag = "key";
constexpr const char* StringTag = "tSTRING";
constexpr const char* NameAttribute = "name";
// The attribute name that asks a node for its own value.
constexpr const char* OwnValue = "";
constexpr std::uint32_t AttributeOptions = 0;
constexpr std::u16string_view SectionName = u"WebNetStat";
constexpr std::u16string_view ZonesName = u"Zones";
constexpr std::u16string_view ZoneName = u"Name";

// Independent of the locale: 'K' gives 'K' - 'A' + 'a' = 'k', while digits, hyphens and the bytes
// of multi-byte UTF-8 characters pass unchanged.
char LowerAscii(char character) noexcept
{
    return character >= 'A' && character <= 'Z' ? static_cast<char>(character - 'A' + 'a') : character;
}

oxa::string16_t ExpandPath(oxa::IServiceLocator* locator, const oxa::string16_t& path)
{
    const auto environment = oxa::GetInterface<app_core::IEnvironment>(locator);
    oxa::string16_t expanded;
    oxa::CheckResult(environment->Expand(path, &expanded));
    return expanded;
}

oxa::objptr_t<oxa::IIO> ReadFromFile(oxa::IServiceLocator* locator, oxa::ITracer* tracer, storage::IUnpacker& unpacker,
                                     const oxa::string16_t& configFile)
{
    Trace(tracer, Info, "Reading ", configFile, " from file...");
    // Only this road expands variables; the traces show the name as it was configured.
    const oxa::string16_t path = ExpandPath(locator, configFile);
    const auto file = oxa::RequireObject<oxa::IIO>([&](oxa::IIO** io) { return oxa::detail::FileIO::Open(path, io); });
    return oxa::RequireObject<oxa::IIO>([&](oxa::IIO** io) { return unpacker.Unpack(file.Get(), io); });
}

oxa::objptr_t<oxa::IIO> ReadFromStorage(oxa::IServiceLocator* locator, oxa::ITracer* tracer,
                                        storage::IDataStorage* storage, const oxa::string16_t& configFile)
{
    Trace(tracer, Info, "Reading ", configFile, " from storage...");
    // Only the file name part of configFile is used, so variables in its directory part need no
    // expansion here.
    auto content =
        wz::data_storage_reader::ReadUnpackedFileFromStorage(locator, storage, {}, wz::helpers::FileNameOf(configFile));
    // Turns a null answer into a failed load, before the parser is handed the content.
    oxa::Check(content != nullptr);
    return content;
}

oxa::objptr_t<storage::IDataTreeNode>
ReadConfigurationTree(oxa::IServiceLocator* locator, storage::IDataStorage* storage, const oxa::string16_t& configFile)
{
    const auto tracer = oxa::GetTracer(locator);
    // Taken before anything is read, so that a missing one is named on both roads: the storage
    // helper would report the unpacker's absence as a failed call.
    const auto unpacker = oxa::GetInterface<storage::IUnpacker>(locator);
    const auto reader = oxa::GetInterface<storage::IDataTreeReader>(locator);
    // A null storage is a choice, not an error: it selects the file system. Both roads yield
    // unpacked content, so the parser below need not know where it came from.
    const auto content = storage == nullptr ? ReadFromFile(locator, tracer.Get(), *unpacker, configFile)
                                            : ReadFromStorage(locator, tracer.Get(), storage, configFile);
    Trace(tracer.Get(), Info, "Reading ", configFile, " done");
    return oxa::RequireObject<storage::IDataTreeNode>([&](storage::IDataTreeNode** root) {
        return reader->Parse(content.Get(), storage::tree_flags::Default, root);
    });
}

// Only the first child with `tag` counts: a later sibling with the wanted name is never looked at.
oxa::objptr_t<storage::IDataTreeNode> FindNamedChild(storage::IDataTreeNode& node, const char* tag,
                                                     std::u16string_view name)
{
    auto child = oxa::RequireObject<storage::IDataTreeNode>(
        [&](storage::IDataTreeNode** found) { return node.FindChild(tag, found); });
    VariantValue value;
    oxa::CheckResult(child->GetAttribute(NameAttribute, AttributeOptions, &value));
    // By value or by reference, but a reference must point somewhere.
    const oxa::string16_t* text = value.IfString16();
    // The comparison is exact, case included. A name attribute that holds no string fails just as
    // a wrong name does, and with it the whole load.
    oxa::Check(text != nullptr && text->view() == name);
    return child;
}

oxa::string16_t ReadZone(storage::IDataTreeNode& entry)
{
    const auto name = FindNamedChild(entry, StringTag, ZoneName);
    VariantValue value;
    oxa::CheckResult(name->GetAttribute(OwnValue, AttributeOptions, &value));
    // Stricter than the check of names in FindNamedChild, which also takes a string by reference:
    // here the tag itself must be String16 before the value is read as one.
    oxa::Check(value.Tag() == variant_tag::String16);
    return value.AsString16();
}

// All or nothing: one entry without a readable name fails the load instead of being skipped. A
// Zones node without children is accepted and gives an empty list; ContainsZone then answers false
// for every label, and IsLocalUrl takes each dotted host name for local.
std::vector<oxa::string16_t> ReadZones(storage::IDataTreeNode& root)
{
    const auto section = FindNamedChild(root, KeyTag, SectionName);
    const auto zonesNode = FindNamedChild(*section, KeyTag, ZonesName);
    std::uint32_t count = 0;
    oxa::CheckResult(zonesNode->GetChildCount(&count));
    std::vector<oxa::string16_t> zones;
    zones.reserve(count);
    for (std::uint32_t index = 0; index < count; ++index) {
        // The entry's own tag and name are not looked at; only its "tSTRING" child matters.
        const auto entry = oxa::RequireObject<storage::IDataTreeNode>(
            [&](storage::IDataTreeNode** child) { return zonesNode->GetChild(index, child); });
        zones.push_back(ReadZone(*entry));
    }
    return zones;
}

} // namespace

std::unique_ptr<Configuration> Configuration::Load(oxa::IServiceLocator* locator, storage::IDataStorage* storage,
                                                   const oxa::string16_t& configFile)
{
    oxa::Check(locator != nullptr);
    const auto root = ReadConfigurationTree(locator, storage, configFile);
    // ReadZones returns copies of the strings, so the configuration does not depend on the tree,
    // which is let go here.
    return std::make_unique<Configuration>(ReadZones(*root));
}

Configuration::Configuration(std::vector<oxa::string16_t> zones) : m_zones(std::move(zones))
{
    m_index.reserve(m_zones.size());
    // Reads the member, not the parameter, which has been moved from by now.
    for (const oxa::string16_t& zone : m_zones) {
        // A repeated zone is dropped by the set but stays in m_zones: "com", "com" gives two zones
        // and one index entry.
        m_index.emplace(zone.view());
    }
}

// The label "COM" becomes the units 0x63 0x6F 0x6D and is found if the file lists "com". Zones are
// not lower-cased on loading, so one written with capital ASCII letters matches no label.
bool Configuration::ContainsZone(const oxa::string8_t& label) const
{
    // Widened as locale text: byte n is unit n.
    std::u16string key(label.size(), u'\0');
    for (oxa::string8_t::size_type index = 0; index < label.size(); ++index) {
        // The step through unsigned char keeps bytes above 0x7F in the range 0x80 to 0xFF; where
        // char is signed, 0xC3 would otherwise widen to 0xFFC3.
        key[index] = static_cast<char16_t>(static_cast<unsigned char>(LowerAscii(label[index])));
    }
    return m_index.contains(key);
}

const std::vector<oxa::string16_t>& Configuration::Zones() const noexcept
{
    return m_zones;
}

struct UpdateableConfiguration::State
{
    // Kept because Prepare needs the host's services again long after construction.
    oxa::objptr_t<oxa::IServiceLocator> locator;
    oxa::objptr_t<oxa::ITracer> tracer;
    // Fixed for the life of the object: each Prepare reads this same name, whatever storage it is
    // given.
    oxa::string16_t configFile;
    // Guards `current` alone: lookups take a reference to it and read it outside the lock.
    mutable std::mutex lock;
    // Not null once the constructor has finished, since SwitchToUpdate puts only a non-null
    // configuration here; ContainsZone relies on that.
    std::shared_ptr<const Configuration> current;
    // Only the update calls, which the host makes one at a time, touch it.
    std::shared_ptr<const Configuration> prepared;
};

UpdateableConfiguration::UpdateableConfiguration(oxa::IServiceLocator* locator, storage::IDataStorage* storage,
                                                 const oxa::string16_t& configFile)
    : m_state(std::make_unique<State>())
{
    oxa::Check(locator != nullptr);
    m_state->locator = oxa::objptr_t<oxa::IServiceLocator>(locator);
    m_state->tracer = oxa::GetTracer(locator);
    m_state->configFile = configFile;
    // Loaded into a local first: if this throws, no object comes into being, so none exists
    // without zones.
    std::shared_ptr<const Configuration> loaded = Configuration::Load(locator, storage, configFile);
    {
        const std::lock_guard guard(m_state->lock);
        m_state->current = std::move(loaded);
    }
    Trace(m_state->tracer.Get(), Info, ConstructorName, " created, config = ", configFile);
}

// Defined here because destroying the unique_ptr needs the complete State, which the header only
// declares.
UpdateableConfiguration::~UpdateableConfiguration() = default;

void UpdateableConfiguration::Prepare(storage::IDataStorage* storage)
{
    Trace(m_state->tracer.Get(), Info, "Prepare for update");
    // The assignment happens only after Load has returned, which is why a throw leaves the earlier
    // prepared configuration alone. A second Prepare without a switch replaces the first. The lock
    // is not taken, so lookups go on while the file is read.
    m_state->prepared = Configuration::Load(m_state->locator.Get(), storage, m_state->configFile);
}

void UpdateableConfiguration::SwitchToUpdate()
{
    Trace(m_state->tracer.Get(), Info, SwitchToUpdateName);
    // A switch with nothing prepared is no error; the zones in force stay.
    if (m_state->prepared == nullptr) {
        Trace(m_state->tracer.Get(), Info, SwitchToUpdateName, ": nothing to update. Skip.");
        return;
    }
    // Dropped once the lock is left: a lookup that still reads it holds its own reference.
    std::shared_ptr<const Configuration> replaced;
    {
        const std::lock_guard guard(m_state->lock);
        oxa::Check(m_state->current != nullptr);
        // The move leaves `prepared` null, so a repeated switch ends at the test above and a later
        // rollback cannot bring the replaced zones back.
        replaced = std::exchange(m_state->current, std::move(m_state->prepared));
    }
}

void UpdateableConfiguration::RollbackUpdate()
{
    Trace(m_state->tracer.Get(), Info, RollbackUpdateName);
    if (m_state->prepared == nullptr) {
        Trace(m_state->tracer.Get(), Info, RollbackUpdateName, ": nothing to rollback. Skip.");
        return;
    }
    // Needs no lock, as lookups read only `current`.
    m_state->prepared.reset();
}

bool UpdateableConfiguration::ContainsZone(const oxa::string8_t& label) const
{
    std::shared_ptr<const Configuration> current;
    {
        const std::lock_guard guard(m_state->lock);
        // The copied pointer keeps this configuration alive: if a switch comes right after the
        // lock is left, this lookup still finishes on the old zones and the next one sees the new.
        current = m_state->current;
    }
    return current->ContainsZone(label);
}

} // namespace webnetstat
