#include "app_core/environment.h"
#include "host/data_tree_reader.h"
#include "host/folder_data_storage.h"
#include "host/tracer.h"
#include "host/unpacker.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_base.h"
#include "internal/oxa/object_client.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "oxa/string.h"
#include "oxa/variant.h"
#include "services/webnetstat/zones/configuration.h"
#include "storage/data_tree.h"
#include "zones_test_host.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace webnetstat::tests {
namespace {

using wz::host::TraceRecord;
namespace result = oxa::result;

constexpr std::uint32_t Info = 700;
// Needs the environment service to become a real path on the file road. The storage road looks up
// the last part, which is why it has to equal FileName.
constexpr const char16_t* ConfigFile = u"%ZoneFolder%/zones.json";
constexpr const char* FileName = "zones.json";
constexpr const char* SwitchName = "webnetstat::UpdateableConfiguration::SwitchToUpdate";
constexpr const char* RollbackName = "webnetstat::UpdateableConfiguration::RollbackUpdate";

// A caught exception reduced to what the tests compare, its text and its code, so that expected
// failures can stand in tables.
struct Failure
{
    std::string what;
    // The code of a failure that carries one, 0 otherwise.
    oxa::result_t code = 0;

    bool operator==(const Failure&) const = default;
    friend std::ostream& operator<<(std::ostream& out, const Failure& failure)
    {
        // The cast shows a negative code as its 32 bits in hexadecimal, the usual form of such
        // codes.
        return out << failure.what << " " << std::hex << static_cast<std::uint32_t>(failure.code);
    }
};

// Handlers are tried in order, so the one that can read a code comes before the general one. An
// exception of another kind passes through and fails the test; nullopt means that the action did
// not throw.
std::optional<Failure> FailureOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const oxa::ResultCodeException& failure) {
        return Failure{failure.what(), failure.Code()};
    } catch (const oxa::Exception& failure) {
        return Failure{failure.what()};
    }
    return std::nullopt;
}

TEST(ConfigurationLoad, ReadsTheSampleFileFromTheHostStorageByItsFileName)
{
    ZonesHost host;
    // The storage road expands nothing: without an environment the name still serves.
    host.core.locator.Fail(app_core::IEnvironment::Iid, result::NotFound);
    const auto storage = wz::host::CreateFolderDataStorage(WZ_HOST_STORAGE_DIR);
    // The path holds a variable and folders that the storage knows nothing of. The load still
    // works, because the file name alone is looked up, while the trace shows the path as it was
    // given.
    const auto configuration =
        Configuration::Load(host.Locator(), storage.Get(), u"C:\\Program Files\\%Product%\\webnetstat_zones.json");
    EXPECT_EQ(Narrow(configuration->Zones()), (std::vector<std::string>{"com", "net", "org"}));
    EXPECT_EQ(
        host.TakeRecords(),
        (std::vector<TraceRecord>{{Info, "Reading C:\\Program Files\\%Product%\\webnetstat_zones.json from storage..."},
                                  {Info, "Reading C:\\Program Files\\%Product%\\webnetstat_zones.json done"}}));
}

TEST(ConfigurationLoad, ReadsAFileWithItsVariablesExpandedAndKeepsTheZonesAsWritten)
{
    ZonesHost host;
    host.Write(FileName, ZoneFile({"com", "NET", "com", ""}));
    // A null storage selects the file road.
    const auto configuration = Configuration::Load(host.Locator(), nullptr, ConfigFile);
    EXPECT_EQ(Narrow(configuration->Zones()), (std::vector<std::string>{"com", "NET", "com", ""}));
    EXPECT_EQ(host.TakeRecords(), (std::vector<TraceRecord>{{Info, "Reading %ZoneFolder%/zones.json from file..."},
                                                            {Info, "Reading %ZoneFolder%/zones.json done"}}));

    // Labels are lower-cased; zones are compared as written.
    EXPECT_TRUE(configuration->ContainsZone("com"));
    EXPECT_TRUE(configuration->ContainsZone("COM"));
    // The label is already lower case but the zone is kept as "NET", so the two differ. Asking for
    // "NET" fails as well, since it is lowered to "net" first: a zone written in capitals matches
    // no label.
    EXPECT_FALSE(configuration->ContainsZone("net"));
    EXPECT_FALSE(configuration->ContainsZone("NET"));
    // Found because the file lists an empty zone; an empty label gets no special treatment.
    EXPECT_TRUE(configuration->ContainsZone(""));
    EXPECT_FALSE(configuration->ContainsZone("org"));
    // Whole labels are compared: "co" is no match for "com".
    EXPECT_FALSE(configuration->ContainsZone("co"));
}

// An empty list is valid, unlike a section that lacks the Zones key, which fails to load.
TEST(ConfigurationLoad, TakesAZonesKeyWithoutChildrenAsNoZones)
{
    ZonesHost host;
    host.Write(FileName, ZoneFile({}));
    const auto configuration = Configuration::Load(host.Locator(), nullptr, ConfigFile);
    EXPECT_TRUE(configuration->Zones().empty());
    EXPECT_FALSE(configuration->ContainsZone("com"));
}

TEST(ConfigurationLoad, NeedsEveryHostServiceOfItsRoad)
{
    struct Road
    {
        bool fromStorage;
        std::vector<oxa::iid_t> needs;
    };
    // The storage road has no IEnvironment in its list, because it expands no variables.
    for (const auto& [fromStorage, needs] :
         {Road{false, {app_core::IEnvironment::Iid, storage::IUnpacker::Iid, storage::IDataTreeReader::Iid}},
          Road{true, {storage::IUnpacker::Iid, storage::IDataTreeReader::Iid}}}) {
        for (const oxa::iid_t missing : needs) {
            SCOPED_TRACE(testing::Message() << (fromStorage ? "storage " : "file ") << std::hex << missing);
            // A new host for each missing service, so exactly one interface is refused per load.
            ZonesHost host;
            host.Write(FileName, ZoneFile({"com"}));
            host.core.locator.Fail(missing, result::NotFound);
            // Load takes a plain pointer, so this local keeps the storage alive during the call.
            // On the file road it stays empty and Get() gives null.
            const auto folderStorage = fromStorage ? host.Storage() : oxa::objptr_t<storage::IDataStorage>();
            try {
                Configuration::Load(host.Locator(), folderStorage.Get(), ConfigFile);
                // Reached only when Load did not throw, which means that the refused service was
                // never asked for.
                ADD_FAILURE() << "not needed";
            } catch (const oxa::GetInterfaceException& failure) {
                // The exception must name the refused interface, so a failure over some other
                // service does not pass for the expected one.
                EXPECT_EQ(failure.Iid(), missing);
            } catch (const oxa::Exception& failure) {
                ADD_FAILURE() << failure.what();
            }
        }
    }
}

// How a host's services may answer where the stand-in ones answer otherwise.
enum class Quirk : std::uint8_t
{
    // "name" attributes by reference, to a copy that the node keeps.
    NameByReference,
    // "name" attributes by a reference to no variable.
    NameByNullReference,
    // The nodes' own values by reference.
    ValueByReference,
    // Parse succeeds and gives no root.
    NoRoot,
    // Unpack succeeds and gives no content.
    NoContent,
};

// A node of the stand-in reader, answering with its quirk.
class QuirkyNode : public storage::IDataTreeNode, public oxa::ObjectRootEx<oxa::NoServiceStrategy>, oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<storage::IDataTreeNode>;

    QuirkyNode(oxa::objptr_t<storage::IDataTreeNode> inner, Quirk quirk) : m_inner(std::move(inner)), m_quirk(quirk)
    {}

    // CheckResult throws when the creation fails, so the noexcept methods call Wrap inside
    // AtBoundarySilently. Adopt takes over the reference that came with the new object.
    static oxa::objptr_t<storage::IDataTreeNode> Wrap(oxa::objptr_t<storage::IDataTreeNode> inner, Quirk quirk)
    {
        oxa::Object<QuirkyNode, oxa::SimpleObjectFactory>* created = nullptr;
        oxa::CheckResult(oxa::CreateSimpleObject<QuirkyNode>(nullptr, &created, std::move(inner), quirk));
        return oxa::objptr_t<storage::IDataTreeNode>::Adopt(created);
    }

    // The interface demands these reserved methods, and a node has nothing to answer in them; a
    // load that came to depend on one would get a failure.
    oxa::result_t Reserved3() noexcept override
    {
        return result::NotImplemented;
    }
    oxa::result_t Reserved4() noexcept override
    {
        return result::NotImplemented;
    }
    oxa::result_t GetChild(std::uint32_t index, storage::IDataTreeNode** child) noexcept override
    {
        // The child is wrapped too, so the quirk reaches every node that a load walks to from the
        // root.
        return Pass([&](storage::IDataTreeNode** inner) { return m_inner->GetChild(index, inner); }, child);
    }
    oxa::result_t FindChild(const char* tag, storage::IDataTreeNode** child) noexcept override
    {
        return Pass([&](storage::IDataTreeNode** inner) { return m_inner->FindChild(tag, inner); }, child);
    }
    oxa::result_t Reserved7() noexcept override
    {
        return result::NotImplemented;
    }
    oxa::result_t GetChildCount(std::uint32_t* count) noexcept override
    {
        return m_inner->GetChildCount(count);
    }
    oxa::result_t Reserved9() noexcept override
    {
        return result::NotImplemented;
    }
    oxa::result_t Reserved10() noexcept override
    {
        return result::NotImplemented;
    }
    oxa::result_t Reserved11() noexcept override
    {
        return result::NotImplemented;
    }
    oxa::result_t Reserved12() noexcept override
    {
        return result::NotImplemented;
    }
    oxa::result_t Reserved13() noexcept override
    {
        return result::NotImplemented;
    }
    oxa::result_t GetAttribute(const char* name, std::uint32_t options,
                               oxa::detail::VariantValue* value) noexcept override
    {
        // The inner node answers first. Its failures, and values that are not strings, go through
        // unchanged, so a quirk alters the form of an answer and never turns a missing attribute
        // into a present one.
        const oxa::result_t answered = m_inner->GetAttribute(name, options, value);
        if (oxa::Failed(answered) || !ByReference(name) || value->Tag() != oxa::detail::variant_tag::String16) {
            return answered;
        }
        return oxa::AtBoundarySilently([&] {
            // The copy lives in the node, so the reference stays valid as long as the node does;
            // the next answer by reference overwrites it. Copying a string can throw, hence the
            // boundary inside this noexcept method.
            m_kept = value->AsString16();
            *value =
                oxa::detail::VariantValue::String16Reference(m_quirk == Quirk::NameByNullReference ? nullptr : &m_kept);
        });
    }

private:
    bool ByReference(std::string_view name) const noexcept
    {
        switch (m_quirk) {
        case Quirk::NameByReference:
        case Quirk::NameByNullReference:
            return name == "name";
        // A node's own value is asked for with an empty attribute name.
        case Quirk::ValueByReference:
            return name.empty();
        // NoRoot and NoContent do not concern attributes, so a node with one of them answers like
        // its inner node.
        default:
            return false;
        }
    }

    // Runs `call` to get an inner node and hands it out wrapped. On failure the inner code is
    // returned and `child` is left untouched; on success Detach passes the reference on to the
    // caller.
    template <class Call>
    oxa::result_t Pass(Call&& call, storage::IDataTreeNode** child) noexcept
    {
        oxa::objptr_t<storage::IDataTreeNode> inner;
        if (const oxa::result_t answered = call(inner.Receive()); oxa::Failed(answered)) {
            return answered;
        }
        return oxa::AtBoundarySilently([&] { *child = Wrap(std::move(inner), m_quirk).Detach(); });
    }

    oxa::objptr_t<storage::IDataTreeNode> m_inner;
    Quirk m_quirk;
    // What an answer by reference points to.
    oxa::string16_t m_kept;
};

// The stand-in tree reader, answering with its quirk.
class QuirkyReader : public storage::IDataTreeReader, public oxa::ObjectRootEx<oxa::NoServiceStrategy>, oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<storage::IDataTreeReader>;

    explicit QuirkyReader(Quirk quirk) : m_quirk(quirk)
    {}

    oxa::result_t Reserved3() noexcept override
    {
        return result::NotImplemented;
    }
    oxa::result_t Reserved4() noexcept override
    {
        return result::NotImplemented;
    }
    oxa::result_t Parse(oxa::IIO* content, std::uint32_t flags, storage::IDataTreeNode** root) noexcept override
    {
        oxa::objptr_t<storage::IDataTreeNode> inner;
        // The real parse runs first, so content that cannot be read fails in the usual way
        // whatever the quirk.
        if (const oxa::result_t answered = m_inner->Parse(content, flags, inner.Receive()); oxa::Failed(answered)) {
            return answered;
        }
        // Success with a null root, to see that the caller checks the pointer and not just the
        // code.
        if (m_quirk == Quirk::NoRoot) {
            *root = nullptr;
            return result::Ok;
        }
        return oxa::AtBoundarySilently([&] { *root = QuirkyNode::Wrap(std::move(inner), m_quirk).Detach(); });
    }

private:
    oxa::objptr_t<storage::IDataTreeReader> m_inner = wz::host::CreateDataTreeReader();
    Quirk m_quirk;
};

// Reports success and hands out nothing, whatever it is given: the counterpart of NoRoot one step
// earlier in the load.
class EmptyUnpacker : public storage::IUnpacker, public oxa::ObjectRootEx<oxa::NoServiceStrategy>, oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<storage::IUnpacker>;

    oxa::result_t Unpack(oxa::IIO* /*packed*/, oxa::IIO** unpacked) noexcept override
    {
        *unpacked = nullptr;
        return result::Ok;
    }
};

TEST(ConfigurationLoad, TakesWhatAHostAnswersOnlyWhereItMakesSense)
{
    struct Case
    {
        std::string name;
        Quirk quirk;
        bool fromStorage;
        // None: the file's zones load.
        std::optional<Failure> failure;
    };
    // A reference is accepted for a name as long as it points to a string, but not for a zone's
    // value, which has to be held directly.
    const Case cases[] = {
        {"a name by reference", Quirk::NameByReference, false, std::nullopt},
        {"a name by a null reference", Quirk::NameByNullReference, false, Failure{"CheckFailedException"}},
        {"a zone by reference", Quirk::ValueByReference, false, Failure{"CheckFailedException"}},
        // A host's success without the object it hands out counts as NotFound.
        {"no root", Quirk::NoRoot, false, Failure{"CheckResultFailedException", result::NotFound}},
        {"no content from the file", Quirk::NoContent, false, Failure{"CheckResultFailedException", result::NotFound}},
        {"no content from the storage", Quirk::NoContent, true,
         Failure{"CheckResultFailedException", result::NotFound}},
    };
    for (const auto& [name, quirk, fromStorage, failure] : cases) {
        SCOPED_TRACE(name);
        // The quirky reader serves each case, while the empty unpacker replaces the normal one for
        // NoContent alone.
        ZonesHost host(oxa::CreateObject<storage::IDataTreeReader, QuirkyReader>(nullptr, quirk),
                       quirk == Quirk::NoContent ? oxa::CreateObject<storage::IUnpacker, EmptyUnpacker>(nullptr)
                                                 : wz::host::CreateUnpacker());
        host.Write(FileName, ZoneFile({"com", "net"}));
        const auto folderStorage = fromStorage ? host.Storage() : oxa::objptr_t<storage::IDataStorage>();
        std::unique_ptr<Configuration> configuration;
        // The assignment sits inside the action, so after a throw the pointer is still null and
        // the zones are checked just for the case that expects no failure.
        EXPECT_EQ(
            FailureOf([&] { configuration = Configuration::Load(host.Locator(), folderStorage.Get(), ConfigFile); }),
            failure);
        if (!failure) {
            ASSERT_NE(configuration, nullptr);
            EXPECT_EQ(Narrow(configuration->Zones()), (std::vector<std::string>{"com", "net"}));
        }
    }
}

// The two roads fail differently: the file road with FileNotFound from a failed check, the storage
// road with NotFound in a plain ResultCodeException.
TEST(ConfigurationLoad, FailsForAFileThatIsMissing)
{
    ZonesHost host;
    EXPECT_EQ(FailureOf([&] { Configuration::Load(host.Locator(), nullptr, ConfigFile); }),
              (Failure{"CheckResultFailedException", result::FileNotFound}));
    EXPECT_EQ(FailureOf([&] { Configuration::Load(host.Locator(), host.Storage().Get(), ConfigFile); }),
              (Failure{"ResultCodeException", result::NotFound}));
}

// A file content and the failure it must give, the same on each road and in the constructor.
struct BadFile
{
    std::string name;
    std::string content;
    Failure failure;
};

void PrintTo(const BadFile& file, std::ostream* out)
{
    *out << file.name;
}

class BadZoneFile : public testing::TestWithParam<BadFile>
{};

// The reader could not make a tree out of the content.
Failure Unreadable()
{
    return {"CheckResultFailedException", result::BasesCorrupted};
}
// A child or an attribute that the load asks for is not there.
Failure Missing()
{
    return {"CheckResultFailedException", result::NotFound};
}
// Something is there but has the wrong name or type. This exception carries no code, so `code`
// keeps its 0.
Failure WrongShape()
{
    return {"CheckFailedException"};
}
// ZoneEntry takes the value as JSON text, so a string brings its own quotes, whereas the bare 7 of
// NumberEntry is a number.
std::string GoodEntry()
{
    return ZoneEntry(R"("com")");
}
std::string NumberEntry()
{
    return ZoneEntry("7");
}

// The first key at each level is the one that counts: with "Other" ahead of "WebNetStat" the load
// fails with WrongShape and does not search on, although the right section follows. Entries are
// all checked, so one bad zone after a good one fails the whole file. The names contain spaces, so
// they are printed with the parameter and do not become test names.
INSTANTIATE_TEST_SUITE_P(
    Shapes, BadZoneFile,
    testing::Values(
        BadFile{"no JSON", "{", Unreadable()}, BadFile{"a node without a tag", R"({"children":[]})", Unreadable()},
        BadFile{"no key under the root", Root({}), Missing()},
        BadFile{"another section first", Root({Key("Other", {}), Key("WebNetStat", {Key("Zones", {GoodEntry()})})}),
                WrongShape()},
        BadFile{"a section without a name", Root({R"({"tag":"key","children":[]})"}), Missing()},
        BadFile{"a section named by a number", Root({R"({"tag":"key","attributes":{"name":7}})"}), WrongShape()},
        BadFile{"a section named in another case", Root({Key("webnetstat", {Key("Zones", {GoodEntry()})})}),
                WrongShape()},
        BadFile{"no zones key", Root({Key("WebNetStat", {})}), Missing()},
        BadFile{"another key first in the section",
                Root({Key("WebNetStat", {Key("Other", {}), Key("Zones", {GoodEntry()})})}), WrongShape()},
        BadFile{"an entry without a string", Root({Key("WebNetStat", {Key("Zones", {R"({"tag":"zone"})"})})}),
                Missing()},
        BadFile{
            "a string not named Name",
            Root({Key(
                "WebNetStat",
                {Key(
                    "Zones",
                    {R"({"tag":"zone","children":[{"tag":"tSTRING","attributes":{"name":"Title"},"value":"com"}]})"})})}),
            WrongShape()},
        BadFile{"a string without a value",
                Root({Key("WebNetStat",
                          {Key("Zones",
                               {R"({"tag":"zone","children":[{"tag":"tSTRING","attributes":{"name":"Name"}}]})"})})}),
                Missing()},
        BadFile{"a zone that is a number", Root({Key("WebNetStat", {Key("Zones", {NumberEntry()})})}), WrongShape()},
        BadFile{"a bad zone after a good one", Root({Key("WebNetStat", {Key("Zones", {GoodEntry(), NumberEntry()})})}),
                WrongShape()}));

// Three contents are in play: org is current, net is prepared, and the bad file comes last. No
// failed attempt may disturb the first two.
TEST_P(BadZoneFile, FailsToLoadAndLeavesTheConfigurationsAlone)
{
    const auto& [name, content, failure] = GetParam();
    ZonesHost host;
    host.Write(FileName, ZoneFile({"org"}));
    UpdateableConfiguration configuration(host.Locator(), nullptr, ConfigFile);
    host.Write(FileName, ZoneFile({"net"}));
    // The file is read here, so overwriting it below does not change what was prepared.
    configuration.Prepare(host.Storage().Get());

    host.Write(FileName, content);
    // The same content is tried from the storage, from the file and in a new object's constructor,
    // and has to fail alike in all three.
    EXPECT_EQ(FailureOf([&] { configuration.Prepare(host.Storage().Get()); }), failure);
    EXPECT_EQ(FailureOf([&] { configuration.Prepare(nullptr); }), failure);
    EXPECT_EQ(FailureOf([&] { UpdateableConfiguration(host.Locator(), nullptr, ConfigFile); }), failure);
    EXPECT_TRUE(configuration.ContainsZone("org"));

    // What was prepared before is still there.
    host.TakeRecords();
    configuration.SwitchToUpdate();
    // A single record, without the "nothing to update" one, shows that net was still prepared. A
    // Prepare that dropped the old configuration before reading the new one would fail here.
    EXPECT_EQ(host.TakeRecords(), (std::vector<TraceRecord>{{Info, SwitchName}}));
    EXPECT_FALSE(configuration.ContainsZone("org"));
    EXPECT_TRUE(configuration.ContainsZone("net"));
}

class UpdateCycle : public testing::Test
{
protected:
    UpdateCycle()
    {
        // Written first, because the constructor reads the file at once and throws when it is
        // missing.
        m_host.Write(FileName, ZoneFile({"com", "net", "org"}));
        m_configuration = std::make_unique<UpdateableConfiguration>(m_host.Locator(), nullptr, ConfigFile);
    }

    // Prepares a configuration of `zones` from the storage.
    void Prepare(const std::vector<std::string>& zones)
    {
        // Overwrites the very file that the current zones came from; they stay in force because
        // they were already read into memory.
        m_host.Write(FileName, ZoneFile(zones));
        m_configuration->Prepare(m_host.Storage().Get());
    }

    // Declared before m_configuration and so destroyed after it, which keeps the host alive for as
    // long as the configuration that was given its locator.
    ZonesHost m_host;
    std::unique_ptr<UpdateableConfiguration> m_configuration;
};

// The "created" record comes last, after a successful read, and shows the path with its variable
// not expanded.
TEST_F(UpdateCycle, TracesWhatTheConstructionRead)
{
    EXPECT_EQ(m_host.TakeRecords(),
              (std::vector<TraceRecord>{{Info, "Reading %ZoneFolder%/zones.json from file..."},
                                        {Info, "Reading %ZoneFolder%/zones.json done"},
                                        {Info, "webnetstat::UpdateableConfiguration::UpdateableConfiguration created, "
                                               "config = %ZoneFolder%/zones.json"}}));
}

TEST_F(UpdateCycle, SkipsSwitchAndRollbackWithNothingPrepared)
{
    m_host.TakeRecords();
    m_configuration->SwitchToUpdate();
    m_configuration->RollbackUpdate();
    // Each call traces its name before it looks for a prepared configuration, so a skipped call
    // leaves two records and an effective one leaves one.
    EXPECT_EQ(m_host.TakeRecords(),
              (std::vector<TraceRecord>{{Info, SwitchName},
                                        {Info, std::string(SwitchName) + ": nothing to update. Skip."},
                                        {Info, RollbackName},
                                        {Info, std::string(RollbackName) + ": nothing to rollback. Skip."}}));
    EXPECT_TRUE(m_configuration->ContainsZone("com"));
}

TEST_F(UpdateCycle, TakesThePreparedZonesOnSwitchOnly)
{
    m_host.TakeRecords();
    Prepare({"net", "org"});
    EXPECT_EQ(m_host.TakeRecords(), (std::vector<TraceRecord>{{Info, "Prepare for update"},
                                                              {Info, "Reading %ZoneFolder%/zones.json from storage..."},
                                                              {Info, "Reading %ZoneFolder%/zones.json done"}}));
    // Preparing alone changes no answer: com is gone from the file but still current.
    EXPECT_TRUE(m_configuration->ContainsZone("com"));

    m_configuration->SwitchToUpdate();
    EXPECT_EQ(m_host.TakeRecords(), (std::vector<TraceRecord>{{Info, SwitchName}}));
    EXPECT_FALSE(m_configuration->ContainsZone("com"));
    EXPECT_TRUE(m_configuration->ContainsZone("net"));

    // The prepared configuration was used up.
    m_configuration->SwitchToUpdate();
    // The skip message is the last record of the second switch, and the zones taken by the first
    // switch stay.
    EXPECT_EQ(m_host.TakeRecords().back().text, std::string(SwitchName) + ": nothing to update. Skip.");
    EXPECT_TRUE(m_configuration->ContainsZone("net"));
}

TEST_F(UpdateCycle, DropsThePreparedZonesOnRollback)
{
    Prepare({"net"});
    m_host.TakeRecords();
    m_configuration->RollbackUpdate();
    EXPECT_EQ(m_host.TakeRecords(), (std::vector<TraceRecord>{{Info, RollbackName}}));
    EXPECT_TRUE(m_configuration->ContainsZone("com"));

    // A switch after the rollback finds nothing, so the dropped zones cannot come back.
    m_configuration->SwitchToUpdate();
    EXPECT_EQ(m_host.TakeRecords().back().text, std::string(SwitchName) + ": nothing to update. Skip.");
    EXPECT_TRUE(m_configuration->ContainsZone("com"));
}

// A second Prepare replaces the first without a rollback in between, and the roads may be mixed.
// After the switch org alone is listed, so the zones are not merged.
TEST_F(UpdateCycle, SwitchesToTheLastOfTwoPreparedConfigurations)
{
    Prepare({"net"});
    // Without a storage the second one comes from the file.
    m_host.Write(FileName, ZoneFile({"org"}));
    m_configuration->Prepare(nullptr);
    m_configuration->SwitchToUpdate();
    EXPECT_FALSE(m_configuration->ContainsZone("com"));
    EXPECT_FALSE(m_configuration->ContainsZone("net"));
    EXPECT_TRUE(m_configuration->ContainsZone("org"));
}

// Lookups on other threads while the zones change: each sees one configuration or the other.
TEST_F(UpdateCycle, AnswersLookupsWhileSwitching)
{
    // Must be even: the cycles run from 0 to 49 and the last, an odd one, prepares com, which the
    // final checks expect. With 51 the test would end on net.
    constexpr int Switches = 50;
    constexpr int LookupThreads = 2;
    std::atomic<bool> done{false};
    std::atomic<int> answers{0};
    std::vector<std::thread> lookups;
    lookups.reserve(LookupThreads);
    for (int thread = 0; thread < LookupThreads; ++thread) {
        lookups.emplace_back([&] {
            while (!done.load()) {
                // The result is ignored, as com is listed or not depending on the moment. What
                // counts is that the lookup runs undisturbed beside the switches.
                m_configuration->ContainsZone("com");
                answers.fetch_add(1);
            }
        });
    }
    // Waits for the first finished lookup; otherwise all the switches could be over before any of
    // the threads had started.
    while (answers.load() == 0) {
        std::this_thread::yield();
    }
    for (int cycle = 0; cycle < Switches; ++cycle) {
        // Preparing and switching stay on this one thread; the others do nothing but look up.
        Prepare({cycle % 2 == 0 ? "net" : "com"});
        m_configuration->SwitchToUpdate();
    }
    // Has to be set before the joins, or the lookup loops would never end. The joins in turn must
    // come before the end of the test, because the threads use its locals by reference.
    done = true;
    for (std::thread& thread : lookups) {
        thread.join();
    }
    EXPECT_TRUE(m_configuration->ContainsZone("com"));
    EXPECT_FALSE(m_configuration->ContainsZone("net"));
}

} // namespace
} // namespace webnetstat::tests
