// The Do Not Track task settings in the drovan form of the host's older framework, and back: the
// host creates the converter (class 0xCD905EF0) whenever the settings travel in that form. Its
// drovan strings and lists live on the heap of the host's drovan root. Any thread; a structure
// and a record are used by one thread at a time.
#pragma once

#include "drovan/settings.h"
#include "oxa/object.h"
#include "wz/dnt/task_settings.h"

namespace wz::dnt {

inline constexpr oxa::clsid_t DntTaskDrovanSettingsConverterClassId = 0xCD905EF0;

struct IDntTaskDrovanSettingsConverter : oxa::IObject
{
    // The number of DntTaskSettings.
    static constexpr oxa::iid_t Iid = 0x78FA985D;

    // Slot 3: `source` replaces what `target` holds, lists included.
    virtual oxa::result_t ConvertFromDrovan(const ::drovan::cDrDntTaskSettings* source,
                                            DntTaskSettings* target) noexcept = 0;
    // Slot 4: `source` replaces what `target` holds. Every list gets all of its entries or none;
    // one that the drovan heap cannot hold whole fails the call with 0x80000041.
    virtual oxa::result_t ConvertToDrovan(const DntTaskSettings* source,
                                          ::drovan::cDrDntTaskSettings* target) noexcept = 0;
};

} // namespace wz::dnt
