#include "common/local_strings.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/core/resource.h"

namespace {

const std::string kLong(2500, 'L');
const ov::StringEntry kEntries[] = {{21001, "cached"}, {21002, kLong.c_str()}, {21003, "raced"}};
const ov::StringTable kTable = {"cache-tests", kEntries, 3, nullptr};

TEST(LocalStringManagerTest, CachesEachTextOnce) {
    ov::EnterStringTable(&kTable);
    COVLocalStringManager cache;
    const std::string& a = cache.GetLocalString(21001);
    EXPECT_EQ(a, "cached");
    EXPECT_EQ(&cache.GetLocalString(21001), &a);  // the same string object

    unsigned long loads = cache.LoadCount();
    EXPECT_EQ(cache.GetLocalString(21999), "");  // unknown id: empty, cached like any other
    EXPECT_EQ(cache.GetLocalString(21999), "");
    EXPECT_EQ(cache.LoadCount(), loads + 1);

    EXPECT_EQ(cache.GetLocalString(21002).size(), COVLocalStringManager::kMaxText);  // cut at 2000

    ov::RemoveStringTable(&kTable);
    EXPECT_EQ(cache.GetLocalString(21001), "cached");  // stays as first loaded
}

TEST(LocalStringManagerTest, ConcurrentFirstLoadsGiveOneObject) {
    ov::EnterStringTable(&kTable);
    COVLocalStringManager cache;
    std::vector<const std::string*> seen(8);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&, i] { seen[i] = &cache.GetLocalString(21003); });
    for (auto& t : threads) t.join();
    for (const std::string* s : seen) EXPECT_EQ(s, seen[0]);
    EXPECT_EQ(*seen[0], "raced");
    EXPECT_EQ(cache.LoadCount(), 1u);
    ov::RemoveStringTable(&kTable);
}

}  // namespace
