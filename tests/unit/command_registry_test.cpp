#include "core/error.h"
#include "host/command_registry.h"
#include "test_module.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <set>
#include <thread>
#include <vector>

using zerka::host::CommandRegistry;
using zerka::host::HandlerArgs;

namespace {

int32_t ReturnsSeven(const HandlerArgs&) { return 7; }
int32_t ReturnsClientHandle(const HandlerArgs& args) { return args.clientHandle + 100; }

// What the handler under that name answers for the client, or none when the
// client or the name is unknown.
std::optional<int32_t> Find(const CommandRegistry& registry, int32_t client, std::u16string_view name) {
    const auto table = registry.GetTable(client);
    if (!table) return std::nullopt;
    const auto entry = table->find(name);
    if (entry == table->end()) return std::nullopt;
    HandlerArgs args;
    args.clientHandle = client;
    return entry->second(args);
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
    EXPECT_EQ(Find(registry, client, u"Seven"), 7);
    for (std::u16string_view other : {u"seven", u"Seven ", u" Seven", u"Sev", u""}) {
        EXPECT_EQ(Find(registry, client, other), std::nullopt);
    }
    EXPECT_EQ(Find(registry, -1, u"Seven"), std::nullopt);
    EXPECT_EQ(Find(registry, 1, u"Seven"), std::nullopt);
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
    // 1 is the first handle past the end.
    for (const int32_t unknown : {1, 2, 5, -1, INT32_MAX, INT32_MIN}) {
        registry.Register(unknown, u"Seven", ReturnsSeven);
        EXPECT_EQ(Find(registry, unknown, u"Seven"), std::nullopt) << "handle " << unknown;
        EXPECT_EQ(registry.ClientCount(), 1u) << "handle " << unknown;
        EXPECT_TRUE(registry.GetTable(client)->empty()) << "handle " << unknown;
    }

    registry.Register(client, u"Name", ReturnsSeven);
    EXPECT_THROW(registry.Register(client, u"Name", ReturnsClientHandle), zerka::InvalidOperationError);
    EXPECT_EQ(Find(registry, client, u"Name"), 7);
}

TEST(CommandRegistry, InvokePassesArgumentsAndAnswersMinusOneWhenNothingMatches) {
    CommandRegistry registry;
    registry.NewClient();
    const auto second = registry.NewClient();
    registry.Register(second, u"Handle", ReturnsClientHandle);

    HandlerArgs args;
    args.clientHandle = second;
    EXPECT_EQ(registry.Invoke(u"Handle", args), 101);
    EXPECT_EQ(registry.Invoke(u"Other", args), -1);
    args.clientHandle = 0;
    EXPECT_EQ(registry.Invoke(u"Handle", args), -1);
    args.clientHandle = 2;
    EXPECT_EQ(registry.Invoke(u"Handle", args), -1);
}

TEST(CommandRegistry, ClientsOpenedFromManyThreadsGetDistinctHandles) {
    zerka::testing::TestModule module;
    constexpr int kThreads = 8, kPerThread = 50;
    std::vector<std::vector<int32_t>> handles(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i)
                handles[t].push_back(module.Open());
        });
    }
    for (auto& thread : threads) thread.join();
    std::set<int32_t> distinct;
    for (const auto& list : handles) distinct.insert(list.begin(), list.end());
    EXPECT_EQ(distinct.size(), size_t(kThreads * kPerThread));
    EXPECT_EQ(*distinct.begin(), 0);
    EXPECT_EQ(*distinct.rbegin(), kThreads * kPerThread - 1);
}
