// How the host's update service tells a component that files it reads from outside its storage
// were replaced: VerifyUpdate with the list of updates, then HandleUpdate when the whole update
// succeeded and RollbackUpdate when it failed. The host makes these calls one after another.
#pragma once

#include "oxa/object.h"
#include "oxa/string.h"
#include "oxa/vector.h"

namespace app_core::service_manager {

// One replaced file.
struct UpdatedFile
{
    // The file's full path.
    oxa::string16_t path;
};

// One update: the files it replaced.
struct Update
{
    oxa::types::vector_t<UpdatedFile> files;
};

using Updates = oxa::types::vector_t<Update>;

struct IUpdateDelegate : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0xFF89859B;

    // Slot 3: reads what the update changed and says whether it is usable; what is in force stays.
    virtual oxa::result_t VerifyUpdate(const Updates* updates) noexcept = 0;
    // Slot 4: what the last VerifyUpdate read is in force from now on.
    virtual oxa::result_t HandleUpdate() noexcept = 0;
    // Slot 5: forgets what VerifyUpdate read.
    virtual oxa::result_t RollbackUpdate() noexcept = 0;
};

} // namespace app_core::service_manager
