// The host of the visited-site tests: the stand-in host's core services, its web session monitor
// and its statistics sender, published in one locator, and the sender factory as the class table's
// factory makes it.
#pragma once

#include "host/core_services.h"
#include "host/statistics_sender.h"
#include "host/tracer.h"
#include "host/web_session_monitor.h"
#include "internal/oxa/object_base.h"
#include "oxa/objptr.h"
#include "pnx/stat/visited_site.h"
#include "services/visited_site_statistics_sender/visited_site_statistics_sender_factory.h"
#include "wz/visited_site/visited_site_statistics_sender.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace wz::tests {

inline constexpr const char16_t* VisitedSiteKey = u"0xd45ab2de";

class VisitedSiteHost
{
public:
    VisitedSiteHost()
    {
        monitor.PublishIn(core.locator);
        statistics.PublishIn(core.locator);
    }

    // A new factory, made as the class table's factory makes it.
    oxa::objptr_t<visited_site::IVisitedSiteStatisticsSenderFactory> Factory()
    {
        oxa::objptr_t<oxa::IObjectFactory> classFactory;
        EXPECT_EQ(oxa::GetClassObjectFactory<visited_site::VisitedSiteStatisticsSenderFactory>(&core.locator,
                                                                                               classFactory.Receive()),
                  oxa::result::Ok);
        oxa::objptr_t<visited_site::IVisitedSiteStatisticsSenderFactory> factory;
        EXPECT_EQ(classFactory->CreateInstance(&core.locator, visited_site::IVisitedSiteStatisticsSenderFactory::Iid,
                                               factory.ReceiveObject()),
                  oxa::result::Ok);
        return factory;
    }

    static oxa::objptr_t<visited_site::IVisitedSiteStatisticsSender>
    Sender(visited_site::IVisitedSiteStatisticsSenderFactory& factory)
    {
        oxa::objptr_t<visited_site::IVisitedSiteStatisticsSender> sender;
        EXPECT_EQ(factory.Create(sender.Receive()), oxa::result::Ok);
        return sender;
    }

    // The URLs of the packets sent since the last call, each checked to be a visited site.
    std::vector<std::string> SentUrls()
    {
        std::vector<std::string> urls;
        for (const auto& sent : statistics.TakeSent()) {
            EXPECT_EQ(sent.key, VisitedSiteKey);
            EXPECT_EQ(sent.packet.Descriptor()->typeId, pnx::stat::visited_site::VisitedSite::TypeId);
            urls.emplace_back(
                static_cast<const pnx::stat::visited_site::VisitedSite*>(sent.packet.Object())->url.view());
        }
        return urls;
    }

    std::vector<std::string> TextsAt(std::uint32_t level) const
    {
        std::vector<std::string> texts;
        for (const auto& record : core.tracer.Records()) {
            if (record.level == level) {
                texts.push_back(record.text);
            }
        }
        return texts;
    }

    // Published in the locator, so declared before it.
    host::WebSessionMonitor monitor;
    host::StatisticsSender statistics;
    host::CoreServices core;
};

} // namespace wz::tests
