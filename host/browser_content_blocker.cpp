/*
 * Answers requests to block a page or an image with a status or failure set beforehand, and notes
 * what was asked. Two factories, one per kind of content, make the blockers. Factories and
 * blockers share one State through shared_ptr, so a blocker that outlives the
 * BrowserContentBlocker still has valid data to use. Block reads the status and failure at the
 * time of the call, so SetStatus and SetFailure also reach blockers made earlier.
 */
#include "host/browser_content_blocker.h"

#include "host/http_common.h"
#include "host/kept_records.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/object_base.h"

#include <mutex>
#include <utility>

namespace wz::host {

namespace content_blocker = browser_integration::content_blocker;

struct BrowserContentBlocker::State
{
    // Guards status and failure; made and blocks are also reached without holding it.
    mutable std::mutex mutex;
    std::uint32_t status = 0;
    oxa::result_t failure = oxa::result::Ok;
    KeptRecords<BrowserBlock> made;
    KeptRecords<BrowserBlock> blocks;
};

namespace {

// The blocker of one page or image; the module holds it and lets it go.
class Blocker : public content_blocker::IContentBlocker,
                public oxa::ObjectRootEx<oxa::NoServiceStrategy>,
                oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<content_blocker::IContentBlocker>;

    Blocker(std::shared_ptr<BrowserContentBlocker::State> state, BrowserBlock block)
        : m_state(std::move(state)), m_block(std::move(block))
    {}

    oxa::result_t Block(content_blocker::IBlockStatusCallback* callback) noexcept override
    {
        // Refused before anything is recorded, so blocks holds no call that lacked a callback.
        if (callback == nullptr) {
            return oxa::result::InvalidArgument;
        }
        // Copying the record can throw while this method is noexcept, so the work runs inside the
        // boundary wrapper.
        return oxa::AtBoundarySilently([&] {
            std::uint32_t status = 0;
            {
                const std::lock_guard lock(m_state->mutex);
                m_state->blocks.Add(m_block);
                if (oxa::Failed(m_state->failure)) {
                    return m_state->failure;
                }
                // Copied out under the lock, because the callback runs after the lock is released
                // and SetStatus may change the field meanwhile.
                status = m_state->status;
            }
            // The callback may call back into the module: no lock is held.
            callback->OnBlockStatus(status);
            return oxa::result::Ok;
        });
    }

private:
    const std::shared_ptr<BrowserContentBlocker::State> m_state;
    const BrowserBlock m_block;
};

} // namespace

class BrowserContentBlocker::Factory final : public HostObject<content_blocker::IContentBlockerFactory>
{
public:
    Factory(std::shared_ptr<State> state, BlockedContent content) : m_state(std::move(state)), m_content(content)
    {}

    oxa::result_t CreateContentBlocker(const oxa::string8_t& url, const std::uint32_t& processId,
                                       content_blocker::IContentBlocker** blocker) noexcept override
    {
        if (blocker == nullptr) {
            return oxa::result::InvalidArgument;
        }
        return oxa::AtBoundarySilently([&] {
            // The blocker can live longer than this call, so it gets its own copy of the URL.
            BrowserBlock block{std::string(url.view()), processId, m_content};
            // Recorded before the next line moves block away; afterwards its url could no longer
            // be relied on.
            m_state->made.Add(block);
            *blocker = MakeHostObject<Blocker>(m_state, std::move(block)).Detach();
        });
    }

private:
    const std::shared_ptr<State> m_state;
    const BlockedContent m_content;
};

// Both factories are built from m_state, so it has to stay declared before them in the class.
BrowserContentBlocker::BrowserContentBlocker()
    : m_state(std::make_shared<State>()),
      m_pages(std::make_unique<Factory>(m_state, BlockedContent::Page)),
      m_images(std::make_unique<Factory>(m_state, BlockedContent::Image))
{}

// Defaulted here because Factory is complete only in this file, and unique_ptr needs the complete
// type to delete it.
BrowserContentBlocker::~BrowserContentBlocker() = default;

oxa::result_t BrowserContentBlocker::GetPageBlockerFactory(content_blocker::IContentBlockerFactory** factory) noexcept
{
    return HandOut<content_blocker::IContentBlockerFactory>(m_pages.get(), factory);
}

oxa::result_t BrowserContentBlocker::Reserved4() noexcept
{
    return oxa::result::NotImplemented;
}

oxa::result_t BrowserContentBlocker::GetImageBlockerFactory(content_blocker::IContentBlockerFactory** factory) noexcept
{
    return HandOut<content_blocker::IContentBlockerFactory>(m_images.get(), factory);
}

void BrowserContentBlocker::SetStatus(std::uint32_t status)
{
    const std::lock_guard lock(m_state->mutex);
    m_state->status = status;
}

void BrowserContentBlocker::SetFailure(oxa::result_t failure)
{
    const std::lock_guard lock(m_state->mutex);
    m_state->failure = failure;
}

void BrowserContentBlocker::KeepRecords(bool keep) noexcept
{
    m_state->made.Keep(keep);
    m_state->blocks.Keep(keep);
}

std::vector<BrowserBlock> BrowserContentBlocker::Made() const
{
    return m_state->made.All();
}

std::vector<BrowserBlock> BrowserContentBlocker::Blocks() const
{
    return m_state->blocks.All();
}

} // namespace wz::host
