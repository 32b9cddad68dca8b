// The update list that a test or wz_host hands to a component's IUpdateDelegate.
#include "host/update_list.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The outer list has one entry per update and the inner one that update's paths, which lets a
// single matcher check both the grouping and the order.
std::vector<std::vector<std::u16string>> PathsOf(const app_core::service_manager::Updates& updates)
{
    std::vector<std::vector<std::u16string>> paths;
    for (const app_core::service_manager::Update& update : updates) {
        // The entry is added before the files are read, so an update without files still shows as
        // an empty list in its place.
        auto& files = paths.emplace_back();
        for (const app_core::service_manager::UpdatedFile& file : update.files) {
            files.emplace_back(file.path.view());
        }
    }
    return paths;
}

TEST(HostUpdateList, HoldsEachUpdateWithItsFilesInOrder)
{
    // The last path checks the conversion to UTF-16 beyond ASCII: U+1F310 is four bytes in UTF-8
    // and becomes the surrogate pair D83C DF10. Backslashes must pass through unchanged.
    const auto updates = wz::host::MakeUpdates({
        {"/var/lib/wz/webnetstat.cfg", "C:\\ProgramData\\wz\\zones.txt"},
        {},
        {std::filesystem::path(u8"/srv/donn\u00e9\u0065s/z\U0001F310.cfg")},
    });
    EXPECT_THAT(PathsOf(updates),
                ElementsAre(ElementsAre(u"/var/lib/wz/webnetstat.cfg", u"C:\\ProgramData\\wz\\zones.txt"), IsEmpty(),
                            ElementsAre(u"/srv/donn\u00e9\u0065s/z\U0001F310.cfg")));
    EXPECT_THAT(wz::host::MakeUpdates({}), IsEmpty());
}

TEST(HostUpdateList, RefusesAPathThatIsNoUtf8)
{
    // The byte FF occurs nowhere in valid UTF-8, so the path cannot be converted and has to be
    // refused.
    EXPECT_ANY_THROW(wz::host::MakeUpdates({{"/srv/\xff.cfg"}}));
}

} // namespace
