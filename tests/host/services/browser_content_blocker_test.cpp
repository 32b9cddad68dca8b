// The browser's content blocker of the web filters: a blocker for each page or image, which records
// its blocks and answers through the callback as set.
#include "browser_integration/content_blocker.h"
#include "host/browser_content_blocker.h"
#include "host/host_object.h"
#include "internal/oxa/object_base.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "oxa/string.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

namespace {

namespace content_blocker = browser_integration::content_blocker;

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using wz::host::BlockedContent;
using wz::host::BrowserBlock;

constexpr std::uint32_t Browser = 4100;

// Notes the calling thread along with each status, so a test can tell an answer given inside Block
// from one handed to another thread.
class Callback final : public wz::host::HostObject<content_blocker::IBlockStatusCallback>
{
public:
    oxa::result_t OnBlockStatus(std::uint32_t status) noexcept override
    {
        statuses.push_back(status);
        threads.push_back(std::this_thread::get_id());
        return oxa::result::Ok;
    }

    std::vector<std::uint32_t> statuses;
    std::vector<std::thread::id> threads;
};

class BrowserContentBlockerTest : public ::testing::Test
{
protected:
    // Walks the whole path from the browser to a factory to a blocker. The factory reference ends
    // with this function, so the blocker must work without the caller holding its factory. The
    // checks are EXPECT because gtest's ASSERT macros need a function that returns void.
    oxa::objptr_t<content_blocker::IContentBlocker> BlockerOf(bool image, const char* url)
    {
        oxa::objptr_t<content_blocker::IContentBlockerFactory> factory;
        EXPECT_EQ(image ? m_browser.GetImageBlockerFactory(factory.Receive())
                        : m_browser.GetPageBlockerFactory(factory.Receive()),
                  oxa::result::Ok);
        oxa::objptr_t<content_blocker::IContentBlocker> blocker;
        EXPECT_EQ(factory->CreateContentBlocker(oxa::string8_t(url), Browser, blocker.Receive()), oxa::result::Ok);
        return blocker;
    }

    void TearDown() override
    {
        // The locals of the test body are gone at this point, but m_browser and m_callback still
        // live. Their lifetime began after the count was taken, so the comparison holds only as
        // long as these two do not add to it.
        EXPECT_EQ(oxa::detail::ModuleObjectCount(), m_objectsBefore) << "every blocker went with its last reference";
    }

    const std::int32_t m_objectsBefore = oxa::detail::ModuleObjectCount();
    wz::host::BrowserContentBlocker m_browser;
    Callback m_callback;
};

TEST_F(BrowserContentBlockerTest, EachBlockerBlocksItsPageOrImageAndAnswersAsSetOnTheCallersThread)
{
    const auto page = BlockerOf(false, "http://arenix.example.com/ä");
    const auto image = BlockerOf(true, "http://arenix.example.com/logo.png");

    EXPECT_EQ(page->Block(&m_callback), oxa::result::Ok);
    // The status is looked up when Block runs, not when the blocker is made: page was created
    // before this call, yet its second block answers 5.
    m_browser.SetStatus(5);
    EXPECT_EQ(image->Block(&m_callback), oxa::result::Ok);
    EXPECT_EQ(page->Block(&m_callback), oxa::result::Ok);

    EXPECT_THAT(m_callback.statuses, ElementsAre(0U, 5U, 5U)) << "at first: 0";
    EXPECT_THAT(m_callback.threads,
                ElementsAre(std::this_thread::get_id(), std::this_thread::get_id(), std::this_thread::get_id()));
    // m_callback is a plain fixture member, so a reference kept by a blocker would point to a dead
    // object after the test.
    EXPECT_EQ(m_callback.References(), 0) << "no callback is held once Block returns";
    const BrowserBlock pageBlock{"http://arenix.example.com/ä", Browser, BlockedContent::Page};
    const BrowserBlock imageBlock{"http://arenix.example.com/logo.png", Browser, BlockedContent::Image};
    // Made has one entry for each blocker created, Blocks one for each call to Block. Two blockers
    // and three calls give two and three entries, in call order.
    EXPECT_THAT(m_browser.Made(), ElementsAre(pageBlock, imageBlock));
    EXPECT_THAT(m_browser.Blocks(), ElementsAre(pageBlock, imageBlock, pageBlock));
}

TEST_F(BrowserContentBlockerTest, FailsAsSetWithoutAnAnswerAndStillRecords)
{
    const auto page = BlockerOf(false, "http://harmful.example.com/");

    // A set failure becomes the result of Block and suppresses the callback, but the attempt is
    // still recorded. Setting Ok again ends the failure.
    m_browser.SetFailure(oxa::result::AccessDenied);
    EXPECT_EQ(page->Block(&m_callback), oxa::result::AccessDenied);
    EXPECT_THAT(m_callback.statuses, IsEmpty());
    m_browser.SetFailure(oxa::result::Ok);
    EXPECT_EQ(page->Block(&m_callback), oxa::result::Ok);
    EXPECT_THAT(m_callback.statuses, ElementsAre(0U));
    // A missing callback is refused before anything is recorded: of the three calls in this test,
    // only the first two appear in Blocks.
    EXPECT_EQ(page->Block(nullptr), oxa::result::InvalidArgument);

    const BrowserBlock block{"http://harmful.example.com/", Browser, BlockedContent::Page};
    EXPECT_THAT(m_browser.Blocks(), ElementsAre(block, block));
}

TEST_F(BrowserContentBlockerTest, AnswersItsOwnIdAndRefusesWhatItCannotTake)
{
    void* found = nullptr;
    EXPECT_EQ(m_browser.QueryInterface(content_blocker::IBrowserContentBlocker::Iid, &found), oxa::result::Ok);
    // found is an untyped pointer, so the address must be exactly that of the requested interface
    // within the object. The cast gives that address to compare with.
    EXPECT_EQ(found, static_cast<content_blocker::IBrowserContentBlocker*>(&m_browser));
    // Gives back the reference that the successful QueryInterface added.
    m_browser.Release();
    EXPECT_EQ(m_browser.Reserved4(), oxa::result::NotImplemented);
    EXPECT_EQ(m_browser.GetPageBlockerFactory(nullptr), oxa::result::InvalidArgument);

    oxa::objptr_t<content_blocker::IContentBlockerFactory> factory;
    ASSERT_EQ(m_browser.GetImageBlockerFactory(factory.Receive()), oxa::result::Ok);
    EXPECT_EQ(factory->CreateContentBlocker(oxa::string8_t("http://a.example.com/"), Browser, nullptr),
              oxa::result::InvalidArgument);
    // The refused creation above must leave no entry, since no blocker came of it.
    EXPECT_THAT(m_browser.Made(), IsEmpty());
}

} // namespace
