// The zone configuration of the statistics client: the top-level domains that the cloud knows. A
// host name whose last label is not listed is local and never leaves the machine. The file comes
// from the host's component storage or from the file system and is read into a data tree by the
// host's services:
//
//   root
//     key name="WebNetStat"      the first "key" child of the root
//       key name="Zones"         the first "key" child of that
//         (any) ...              one per zone, in file order
//           tSTRING name="Name"  its first "tSTRING" child; its own value is the zone
#pragma once

#include "oxa/object.h"
#include "oxa/string.h"
#include "storage/data_storage.h"

#include <memory>
#include <unordered_set>
#include <vector>

namespace webnetstat {

// Immutable once loaded; any thread may read it.
class Configuration
{
public:
    // Reads the zones from `storage` (the file name of `configFile` at its root) or, without a
    // storage, from the file `configFile` with its %NAME% variables expanded. A file that is
    // missing, cannot be unpacked or parsed, or lacks the tree above throws.
    static std::unique_ptr<Configuration> Load(oxa::IServiceLocator* locator, storage::IDataStorage* storage,
                                               const oxa::string16_t& configFile);

    explicit Configuration(std::vector<oxa::string16_t> zones);

    // `label` lower-cased as ASCII and widened, compared exactly with the zones as written.
    bool ContainsZone(const oxa::string8_t& label) const;
    // In file order, duplicates kept.
    const std::vector<oxa::string16_t>& Zones() const noexcept;

private:
    std::vector<oxa::string16_t> m_zones;
    // The same zones, so that a lookup costs the same however many there are.
    std::unordered_set<std::u16string> m_index;
};

// The configuration in force and, during an update cycle, a prepared one that replaces it on
// SwitchToUpdate. Lookups may come from any thread at any time; the update calls come from the
// host one at a time.
class UpdateableConfiguration
{
public:
    // Loads the configuration in force at once; a failed load throws.
    UpdateableConfiguration(oxa::IServiceLocator* locator, storage::IDataStorage* storage,
                            const oxa::string16_t& configFile);
    UpdateableConfiguration(const UpdateableConfiguration&) = delete;
    UpdateableConfiguration& operator=(const UpdateableConfiguration&) = delete;
    ~UpdateableConfiguration();

    // Loads a configuration from `storage`, or from the file without one, as the prepared one; a
    // failed load throws and keeps what was prepared before.
    void Prepare(storage::IDataStorage* storage);
    void SwitchToUpdate();
    void RollbackUpdate();
    // Asks the configuration in force.
    bool ContainsZone(const oxa::string8_t& label) const;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// Whether `url` (UTF-8) is local: a loopback or link-local address, a host name without a dot, or
// one whose last label `configuration` does not list. A URL that the URL parser rejects throws
// its oxa::network::UrlSyntaxError.
bool IsLocalUrl(const oxa::string8_t& url, const UpdateableConfiguration& configuration);

} // namespace webnetstat
