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

int32_t ReturnsSeven(Host&, const HandlerArgs&) { return 7; }
int32_t ReturnsClientHandle(Host&, const HandlerArgs& args) { return args.clientHandle + 100; }

// The handler under that name, or null when the client or the name is unknown.
zerka::host::CommandHandler Find(const CommandRegistry& registry, int32_t client, std::u16string_view name) {
    const auto table = registry.GetTable(client);
    if (!table) return nullptr;
    const auto entry = table->find(name);
    return entry == table->end() ? nullptr : entry->second;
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
    EXPECT_EQ(Find(registry, client, u"Seven"), &ReturnsSeven);
    for (std::u16string_view other : {u"seven", u"Seven ", u" Seven", u"Sev", u""}) {
        EXPECT_EQ(Find(registry, client, other), nullptr);
    }
    EXPECT_EQ(Find(registry, -1, u"Seven"), nullptr);
    EXPECT_EQ(Find(registry, 1, u"Seven"), nullptr);
}

TEST(CommandRegistry, TableSnapshotsStayValidWhileTheTableGrows) {
    CommandRegistry registry;
    const auto client = registry.NewClient();
    EXPECT_EQ(registry.GetTable(-1), nullptr);
    EXPECT_EQ(registry.GetTable(1), nullptr);
    const auto empty = registry.GetTable(client);
    ASSERT_NE(empty, nullptr);
    registry.Register(client, u"Seven", ReturnsSeven);
    for (int i = 0; i < 100; ++i) registry.NewClient();
    EXPECT_TRUE(empty->empty());
    EXPECT_EQ(registry.GetTable(client)->size(), 1u);
}

TEST(CommandRegistry, RegisterIgnoresUnknownHandleAndRefusesDuplicates) {
    CommandRegistry registry;
    const auto client = registry.NewClient();
    registry.Register(5, u"Seven", ReturnsSeven);
    EXPECT_EQ(Find(registry, 5, u"Seven"), nullptr);

    registry.Register(client, u"Name", ReturnsSeven);
    EXPECT_THROW(registry.Register(client, u"Name", ReturnsClientHandle), zerka::InvalidOperationError);
    EXPECT_EQ(Find(registry, client, u"Name"), &ReturnsSeven);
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
