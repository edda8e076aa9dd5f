#include "core/error.h"
#include "host/command_registry.h"
#include "fake_platform.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

using zerka::host::CommandRegistry;
using zerka::host::HandlerArgs;
using zerka::host::Host;

namespace {

int32_t ReturnsSeven(Host&, const HandlerArgs&) {
    return 7;
}
int32_t ReturnsClientHandle(Host&, const HandlerArgs& args) {
    return args.clientHandle + 100;
}

}  // namespace

TEST(CommandRegistry, HandlesAreIndicesInOpeningOrder) {
    CommandRegistry registry;
    EXPECT_EQ(registry.NewClient(), 0);
    EXPECT_EQ(registry.NewClient(), 1);
    EXPECT_EQ(registry.NewClient(), 2);
    EXPECT_EQ(registry.ClientCount(), 3u);
}

TEST(CommandRegistry, FindsOnlyExactNamesOfKnownClients) {
    CommandRegistry registry;
    const auto client = registry.NewClient();
    registry.Register(client, u"Seven", ReturnsSeven);
    EXPECT_EQ(registry.Find(client, u"Seven"), &ReturnsSeven);
    for (std::u16string_view other : {u"seven", u"Seven ", u" Seven", u"Sev", u""}) {
        EXPECT_EQ(registry.Find(client, other), nullptr);
    }
    EXPECT_EQ(registry.Find(-1, u"Seven"), nullptr);
    EXPECT_EQ(registry.Find(1, u"Seven"), nullptr);
}

TEST(CommandRegistry, RegisterIgnoresUnknownHandleAndRefusesDuplicates) {
    CommandRegistry registry;
    const auto client = registry.NewClient();
    registry.Register(5, u"Seven", ReturnsSeven);
    EXPECT_EQ(registry.Find(5, u"Seven"), nullptr);

    registry.Register(client, u"Name", ReturnsSeven);
    EXPECT_THROW(registry.Register(client, u"Name", ReturnsClientHandle), zerka::InvalidOperationError);
    EXPECT_EQ(registry.Find(client, u"Name"), &ReturnsSeven);
}

TEST(CommandRegistry, InvokePassesArgumentsAndAnswersMinusOneWhenNothingMatches) {
    zerka::testing::FakePlatform fake;
    Host host(fake.Services());
    CommandRegistry registry;
    registry.NewClient();
    const auto second = registry.NewClient();
    registry.Register(second, u"Handle", ReturnsClientHandle);

    HandlerArgs args;
    args.clientHandle = second;
    EXPECT_EQ(registry.Invoke(host, u"Handle", args), 101);
    EXPECT_EQ(registry.Invoke(host, u"Other", args), -1);
    args.clientHandle = 0;
    EXPECT_EQ(registry.Invoke(host, u"Handle", args), -1);
    args.clientHandle = 2;
    EXPECT_EQ(registry.Invoke(host, u"Handle", args), -1);
}

TEST(CommandRegistry, ClientsOpenedFromManyThreadsGetDistinctHandles) {
    zerka::testing::FakePlatform fake;
    Host host(fake.Services());
    constexpr int kThreads = 8, kPerThread = 50;
    std::vector<std::vector<int32_t>> handles(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i)
                handles[t].push_back(host.Dispatch(zerka::host::kOpenCommandName.data(), {}));
        });
    }
    for (auto& thread : threads) thread.join();
    std::set<int32_t> distinct;
    for (const auto& list : handles) distinct.insert(list.begin(), list.end());
    EXPECT_EQ(distinct.size(), size_t(kThreads * kPerThread));
    EXPECT_EQ(*distinct.begin(), 0);
    EXPECT_EQ(*distinct.rbegin(), kThreads * kPerThread - 1);
}
