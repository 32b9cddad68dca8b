#include "internal/oxa/serialization/application_info_descriptor.h"

namespace {

using webnetstat::ApplicationInfo;

constexpr auto ApplicationInfoFields = oxa::ser::Fields({
    OXA_SER_FIELD(ApplicationInfo, fileHash),
    OXA_SER_FIELD(ApplicationInfo, fileSize),
    OXA_SER_FIELD(ApplicationInfo, fileName),
});

constexpr auto ApplicationInfoDescriptor =
    oxa::ser::Describe<ApplicationInfo>("ApplicationInfo", ApplicationInfoFields);

} // namespace

constinit const oxa::SerObjDescriptor* const oxa::SerRecordTraits<ApplicationInfo>::Cell = &ApplicationInfoDescriptor;
