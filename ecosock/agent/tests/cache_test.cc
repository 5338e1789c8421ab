/*
 * Checks the in-memory timeout cache and the DNS cache directly, without files or threads. Both
 * are trees reached through a root pointer that the test owns, and their insert results also
 * settle ownership: 0 means the cache took the texts, while a negative result leaves them with the
 * caller to free. The tests follow that rule, so a change to it would show up as a leak or a
 * double free.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "dns_cache.h"
#include "log_capture.h"
#include "timeout_cache.h"

namespace {

// Makes a heap copy, because a text the cache accepts is later released with free, which a literal
// would not survive.
char* Text(const char* s) { return strdup(s); }

class EcosockTimeoutCache : public ::testing::Test {
 protected:
  void TearDown() override { clearLocalTimeoutCache(&root_); }
  TimeoutCacheEntry* root_ = nullptr;
};

TEST_F(EcosockTimeoutCache, InsertUpdateAndFindFollowTheirResultTable) {
  EXPECT_EQ(0, insertToLocalTimeoutCache(&root_, Text("mail.example"), Text("10.0.0.5_443"), 60));
  TimeoutCacheEntry* e = findFromLocalTimeoutCache(&root_, "10.0.0.5_443");
  ASSERT_NE(nullptr, e);
  EXPECT_STREQ("mail.example", e->host);
  EXPECT_EQ(60, e->timeout);
  EXPECT_EQ(0, e->lifetime);
  EXPECT_EQ(0, e->lastCloseTime);
  EXPECT_EQ(-1, e->reconnectGap);
  EXPECT_EQ(0, e->batchCloseCount);

  // A present key: only the timeout changes, 0 included; the caller keeps its texts.
  char* host = Text("other");
  char* key = Text("10.0.0.5_443");
  EXPECT_EQ(-1, insertToLocalTimeoutCache(&root_, host, key, 0));
  EXPECT_EQ(0, e->timeout);
  EXPECT_STREQ("mail.example", e->host);
  free(host);
  free(key);

  key = Text("10.0.0.5_443");
  // Updating a present key sets only the close time. The batch count stays 0 here, whereas the
  // entry created by the next update starts at 1.
  EXPECT_EQ(-1, updateLocalTimeoutCache(&root_, key, 1700000000));
  free(key);
  EXPECT_EQ(1700000000, e->lastCloseTime);
  EXPECT_EQ(0, e->batchCloseCount);

  // A batch-closed endpoint nobody learnt anything about.
  EXPECT_EQ(0, updateLocalTimeoutCache(&root_, Text("10.0.0.9_80"), 1700000100));
  TimeoutCacheEntry* b = findFromLocalTimeoutCache(&root_, "10.0.0.9_80");
  ASSERT_NE(nullptr, b);
  EXPECT_EQ(nullptr, b->host);
  EXPECT_EQ(0, b->timeout);
  EXPECT_EQ(1700000100, b->lastCloseTime);
  EXPECT_EQ(1, b->batchCloseCount);
  EXPECT_EQ(nullptr, findFromLocalTimeoutCache(&root_, "10.0.0.9_8"));
  EXPECT_EQ(2, countNodesFromTimeoutCache(root_));
}

TEST_F(EcosockTimeoutCache, ServerInitiatedNeedsTheHostWithATimeout) {
  insertToLocalTimeoutCache(&root_, Text("a.example"), Text("1.1.1.1_443"), 0);
  insertToLocalTimeoutCache(&root_, Text("b.example"), Text("2.2.2.2_443"), 30);
  updateLocalTimeoutCache(&root_, Text("0.0.0.1_1"), 5);  // no host
  struct Case {
    const char* host;
    int flag;
  };
  // Only b.example has a timeout above 0. The entry without a host is in the tree as well, so the
  // search has to pass over a null host while comparing names.
  const Case cases[] = {{"a.example", 0}, {"b.example", 1}, {"c.example", 0}, {"", 0}};
  for (const Case& c : cases) {
    int flag = 0;
    isServerInitiatedClose(root_, c.host, &flag);
    EXPECT_EQ(c.flag, flag) << c.host;
  }
  printLocalTimeoutCache(root_);
  clearLocalTimeoutCache(&root_);
  EXPECT_EQ(nullptr, root_);
  EXPECT_EQ(0, countNodesFromTimeoutCache(root_));
}

TEST_F(EcosockTimeoutCache, GrowthIsBoundedWithoutLogging) {
  vtx_test::LogCapture cap;
  char key[32];
  for (int i = 0; i < kCacheEntryLimit; ++i) {
    snprintf(key, sizeof key, "10.0.%d.%d_80", i / 256, i % 256);
    ASSERT_EQ(0, insertToLocalTimeoutCache(&root_, nullptr, Text(key), 1));
  }
  char* extra = Text("99.0.0.1_80");
  // A full cache answers -2, distinct from the -1 for a present key. Neither call takes the text,
  // so the same copy serves both and is freed once.
  EXPECT_EQ(-2, insertToLocalTimeoutCache(&root_, nullptr, extra, 1));
  EXPECT_EQ(-2, updateLocalTimeoutCache(&root_, extra, 1));
  free(extra);
  EXPECT_EQ(kCacheEntryLimit, countNodesFromTimeoutCache(root_));
  EXPECT_TRUE(cap.Lines().empty());
  // Room again once cleared.
  clearLocalTimeoutCache(&root_);
  EXPECT_EQ(0, insertToLocalTimeoutCache(&root_, nullptr, Text("99.0.0.1_80"), 1));
}

TEST(EcosockDnsCache, AnAddressKeepsTheFirstName) {
  DNSCacheEntry* root = nullptr;
  EXPECT_EQ(0, insertToDNSCache(&root, Text("10.0.0.5"), Text("mail.example")));
  EXPECT_EQ(0, insertToDNSCache(&root, Text("10.0.0.1"), Text("a.example")));
  char* ip = Text("10.0.0.5");
  char* name = Text("other.example");
  EXPECT_EQ(-1, insertToDNSCache(&root, ip, name));
  free(ip);
  free(name);
  ASSERT_NE(nullptr, getDomainName(root, "10.0.0.5"));
  EXPECT_STREQ("mail.example", getDomainName(root, "10.0.0.5")->domainName);
  EXPECT_STREQ("a.example", getDomainName(root, "10.0.0.1")->domainName);
  EXPECT_EQ(nullptr, getDomainName(root, "10.0.0.50"));
  EXPECT_EQ(nullptr, getDomainName(root, nullptr));
  printDNSCache(root);
  // The cache is never emptied; free it by hand for the leak checker.
  std::vector<DNSCacheEntry*> todo{root};
  while (!todo.empty()) {
    DNSCacheEntry* e = todo.back();
    todo.pop_back();
    if (e == nullptr) continue;
    // Both children go on the list before the entry is freed, as its links can't be read
    // afterwards.
    todo.push_back(e->greater);
    todo.push_back(e->smaller);
    free(e->ip);
    free(e->domainName);
    free(e);
  }
}

}  // namespace
