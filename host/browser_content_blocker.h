// The browser's content blocker as the web filters reach it (0xFD8D7A74), with no browser behind
// it: a factory of blockers for pages and one for images. Each blocker is made for one URL and
// client process; its Block is recorded with them and with what it blocks (a page or an image),
// and answered at once, on the caller's thread, through the callback's OnBlockStatus with the
// status set (at first 0). A failure set instead makes Block answer that code and call no
// callback. A blocker holds no callback after Block returns, and lives as long as the module
// holds it. Any thread.
#pragma once

#include "browser_integration/content_blocker.h"
#include "host/host_object.h"
#include "oxa/result.h"

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace wz::host {

enum class BlockedContent : std::uint8_t
{
    Page,
    Image,
};

struct BrowserBlock
{
    // UTF-8, as the module gave it.
    std::string url;
    std::uint32_t processId = 0;
    BlockedContent content = BlockedContent::Page;

    friend bool operator==(const BrowserBlock&, const BrowserBlock&) = default;
    friend std::ostream& operator<<(std::ostream& stream, const BrowserBlock& block)
    {
        return stream << (block.content == BlockedContent::Page ? "page \"" : "image \"") << block.url << "\" in "
                      << block.processId;
    }
};

class BrowserContentBlocker final : public HostObject<browser_integration::content_blocker::IBrowserContentBlocker>
{
public:
    BrowserContentBlocker();
    ~BrowserContentBlocker();

    oxa::result_t
    GetPageBlockerFactory(browser_integration::content_blocker::IContentBlockerFactory** factory) noexcept override;
    oxa::result_t Reserved4() noexcept override;
    oxa::result_t
    GetImageBlockerFactory(browser_integration::content_blocker::IContentBlockerFactory** factory) noexcept override;

    // What OnBlockStatus reports from now on.
    void SetStatus(std::uint32_t status);
    // What Block answers from now on; a success code lets the blocks through to the callback.
    void SetFailure(oxa::result_t failure);

    // Whether the blockers made and the blocks are kept: at first they are.
    void KeepRecords(bool keep) noexcept;
    // Every blocker that a factory made, in order.
    std::vector<BrowserBlock> Made() const;
    // Every Block with a callback, refused ones included, in order.
    std::vector<BrowserBlock> Blocks() const;

    struct State;

private:
    class Factory;

    std::shared_ptr<State> m_state;
    std::unique_ptr<Factory> m_pages;
    std::unique_ptr<Factory> m_images;
};

} // namespace wz::host
