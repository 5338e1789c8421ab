/*
 * Runs the dump and load of the timeout cache against a real localCache.txt whose path follows
 * from the name of the running process. The fixture sets up the agent state, renames the process
 * and picks the matching file and directory; the tests then fill the cache or write the file, call
 * dumpCacheDB or loadCacheDB, and compare the other side. They work on the globals timeoutCache
 * and initialStartTime, and the latter decides whether the file's three-day period goes on or
 * starts afresh. A file holds its period start on the first line, then one host|key|timeout row
 * per entry.
 */
#include <dirent.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "agent_state.h"
#include "agent_test_util.h"
#include "libc_table.h"
#include "cache_file.h"
#include "files.h"
#include "timeout_cache.h"

namespace {

const char kApp[] = "com.android.email";
const char kAppDir[] = "/data/data/com.android.email/cache";
// Has to equal the path built from kApp, because the dump test compares it with localCachePath
// when the rename worked.
const char kAppFile[] = "/data/data/com.android.email/cache/localCache.txt";

unsigned long Now() { return static_cast<unsigned long>(time(nullptr)); }

class EcosockCacheFile : public ::testing::Test {
 protected:
  // The agent state comes before the rename because reading the process name depends on it. Where
  // the process can't be renamed, which is accepted only under emulation, file_ and dir_ move to
  // the fallback location, so tests use these members rather than kAppFile.
  void SetUp() override {
    pid = getpid();
    ASSERT_EQ(0, initializeTCPSessionAgent());  // names are read with the real read
    named_ = ecosock_test::SetProcessName(kApp);
    ASSERT_TRUE(named_ || ecosock_test::Emulated());
    file_ = ecosock_test::CacheFileOf(named_, kAppFile);
    dir_ = named_ ? kAppDir : "/data/data";
    ASSERT_TRUE(vtx_test::MakeDirs(dir_));
  }
  // Empties only the cache. The file and initialStartTime keep what the test left in them.
  void TearDown() override { clearLocalTimeoutCache(&timeoutCache); }

  // The cache takes over both copies when the insert returns 0. A key that is already present
  // returns -1 and fails the assertion, so a test that adds the same key twice has to clear the
  // cache in between.
  void Add(const char* host, const char* key, int timeout) {
    ASSERT_EQ(0, insertToLocalTimeoutCache(&timeoutCache, host ? strdup(host) : nullptr,
                                           strdup(key), timeout));
  }
  // The marker keeps a missing file apart from an empty one, which reads as "".
  std::string File() { return vtx_test::ReadFileOr(file_, "<none>"); }
  // Lists what a dump or load left in the directory, to show that no temporary file stays behind.
  // Names that begin with a dot are left out.
  std::vector<std::string> DirEntries() {
    std::vector<std::string> names;
    DIR* dir = opendir(dir_);
    while (dirent* d = readdir(dir)) {
      if (d->d_name[0] != '.') names.push_back(d->d_name);
    }
    closedir(dir);
    return names;
  }
  bool named_ = false;
  const char* file_ = nullptr;
  const char* dir_ = nullptr;

  // Walks smaller, entry, greater, so the rows come out in ascending key order however the tree
  // was built. A null host is shown as (null).
  std::string Loaded() {
    std::string out;
    std::vector<TimeoutCacheEntry*> todo{timeoutCache};
    std::vector<std::string> rows;
    // In key order, for an exact comparison.
    std::function<void(TimeoutCacheEntry*)> walk = [&](TimeoutCacheEntry* e) {
      if (e == nullptr) return;
      walk(e->smaller);
      out += std::string(e->host ? e->host : "(null)") + "|" + e->key + "|" +
             std::to_string(e->timeout) + "\n";
      walk(e->greater);
    };
    walk(timeoutCache);
    return out;
  }
};

TEST_F(EcosockCacheFile, PathComesFromTheProcessNameCutAtTheColon) {
  ECOSOCK_SKIP_WHERE_NO_RENAME();
  struct Case {
    const char* name;
    size_t size;
    const char* path;
  };
  // The last case fails on size alone: the path for com.android.email has 49 characters and needs
  // 50 bytes with its terminator, but only 40 are offered. The same name with kCachePathSize gives
  // the application's own path.
  const Case cases[] = {
      {"com.facebook.katana:remote", kCachePathSize,
       "/data/data/com.facebook.katana/cache/localCache.txt"},
      {"com.android.email", kCachePathSize, kAppFile},
      // Names that would lead elsewhere, or do not fit, give the default.
      {"../../system", kCachePathSize, kDefaultCachePath},
      {"a..b", kCachePathSize, kDefaultCachePath},
      {"/system/bin/app", kCachePathSize, kDefaultCachePath},
      {"x/..", kCachePathSize, kDefaultCachePath},
      {":remote", kCachePathSize, kDefaultCachePath},
      {"", kCachePathSize, kDefaultCachePath},
      {"com.android.email", 40, kDefaultCachePath},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(ecosock_test::SetProcessName(c.name));
    char out[kCachePathSize];
    // Passes the size of the case, not that of the array, so a short buffer can be tried without a
    // second array.
    buildCachePath(getpid(), kDefaultCachePath, out, c.size);
    EXPECT_STREQ(c.path, out) << c.name;
  }
}

TEST_F(EcosockCacheFile, DumpWritesEntriesInDescendingKeyOrderThroughATemporaryFile) {
  // A start 1000 seconds back lies well within the three days, so the dump writes entries instead
  // of opening a new period.
  initialStartTime = Now() - 1000;
  const std::string header = std::to_string(initialStartTime) + "\n";
  Add("b.example", "10.0.0.2_443", 30);
  Add("a.example", "10.0.0.10_80", 61);
  Add("z.example", "9.9.9.9_443", 5);
  Add("c.example", "10.0.0.3_443", 0);     // timeout 0: kept, not written
  updateLocalTimeoutCache(&timeoutCache, strdup("10.0.0.4_443"), 7);  // no host
  ASSERT_TRUE(vtx_test::WriteFile(file_, "old content\n"));
  EXPECT_EQ(0, dumpCacheDB(kDefaultCachePath));
  EXPECT_STREQ(file_, localCachePath);
  EXPECT_EQ(
      header +
      "z.example|9.9.9.9_443|5\n"
      "b.example|10.0.0.2_443|30\n"
      "a.example|10.0.0.10_80|61\n",
      File());
  EXPECT_EQ(std::vector<std::string>{"localCache.txt"}, DirEntries());
  // Dumping frees nothing: the two entries left out of the file are still counted with the three
  // written ones.
  EXPECT_EQ(5, countNodesFromTimeoutCache(timeoutCache));
}

TEST_F(EcosockCacheFile, DumpOfAnEmptyCacheOrToAMissingDirectoryWritesNothing) {
  // With nothing cached the dump returns -1 and leaves the earlier file alone, so an empty run
  // doesn't wipe learnt timeouts.
  ASSERT_TRUE(vtx_test::WriteFile(file_, "1700000000\nkeep|1.2.3.4_1|9\n"));
  EXPECT_EQ(-1, dumpCacheDB(kDefaultCachePath));
  EXPECT_EQ("1700000000\nkeep|1.2.3.4_1|9\n", File());
  ECOSOCK_NAME_PROCESS_OR_SKIP("com.twitter.android");
  Add("h", "1.2.3.4_5", 6);
  EXPECT_EQ(-1, dumpCacheDB(kDefaultCachePath));
  EXPECT_FALSE(vtx_test::PathExists("/data/data/com.twitter.android"));
}

TEST_F(EcosockCacheFile, DumpAfterThreeDaysStartsAnEmptyPeriod) {
  struct Case {
    long age;
    bool restarted;
  };
  // 259200 is 3 * 86400 seconds, and a dump at exactly that age already restarts the period.
  // 259190 leaves ten seconds for the clock to advance during the test. The negative age puts the
  // start 100 seconds in the future, which also restarts it.
  const Case cases[] = {{259200, true}, {259190, false}, {-100, true}};
  for (const Case& c : cases) {
    // Can be added anew in each round because both branches below end with an empty cache.
    Add("h.example", "1.2.3.4_80", 20);
    unsigned long before = Now();
    initialStartTime = before - c.age;
    EXPECT_EQ(0, dumpCacheDB(kDefaultCachePath));
    // A restart drops the entries from file and memory alike and leaves just the new header, which
    // must match initialStartTime.
    if (c.restarted) {
      unsigned long start = strtoul(File().c_str(), nullptr, 10);
      EXPECT_GE(start, before);
      EXPECT_LE(start, Now());
      EXPECT_EQ(std::to_string(start) + "\n", File());
      EXPECT_EQ(start, initialStartTime);
      EXPECT_EQ(nullptr, timeoutCache);
    } else {
      EXPECT_EQ(std::to_string(before - c.age) + "\nh.example|1.2.3.4_80|20\n", File());
      clearLocalTimeoutCache(&timeoutCache);
    }
  }
}

TEST_F(EcosockCacheFile, LoadReadsEntriesAndSkipsWhatIsNoEntry) {
  const std::string huge(5000, 'h');
  constexpr long kLiteral = -1;  // the first line is taken as written, not as an age
  struct Case {
    const char* what;
    long age;  // seconds before now that the first line names, or kLiteral
    std::string first;
    std::string rest;
    std::string loaded;
  };
  // A first line that is no number, or zero, doesn't stop the rows from loading. The later line
  // wins only in its timeout: the host stays a while 3 becomes 8, as an insert on a present key
  // does. The binary case gives its length of 21 because the text holds NUL bytes that would
  // otherwise cut it short; there both -5 and the non-numeric timeout load as 0.
  const Case cases[] = {
      {"entries", 1000, "", "a.example|1.1.1.1_443|30\nb|2.2.2.2_80|7\n",
       "a.example|1.1.1.1_443|30\nb|2.2.2.2_80|7\n"},
      {"exactly three days old", 259200, "", "a|1.1.1.1_1|3\n", "a|1.1.1.1_1|3\n"},
      {"no number first", kLiteral, "garbage", "a|1.1.1.1_1|3\n", "a|1.1.1.1_1|3\n"},
      {"a zero start", kLiteral, "0", "a|1.1.1.1_1|3\n", "a|1.1.1.1_1|3\n"},
      {"comments and missing fields", 1000, "",
       "#a|1.1.1.1_1|3\n|1.1.1.2_1|3\na||3\na|1.1.1.3_1|\na|1.1.1.4_1\n\nb|1.1.1.5_1|4\n",
       "b|1.1.1.5_1|4\n"},
      {"a huge line is skipped whole", 1000, "",
       huge + "|9.9.9.9_1|5\nb|1.1.1.5_1|4\n" + huge + "\n", "b|1.1.1.5_1|4\n"},
      {"binary garbage", 1000, "", std::string("\x01\x02|\xff|\x80\n\0\0|x|1\nb|k|-5\n", 21),
       "b|k|0\n\x01\x02|\xff|0\n"},
      {"a later line wins", 1000, "", "a|1.1.1.1_1|3\nb|1.1.1.1_1|8\n", "a|1.1.1.1_1|8\n"},
      {"no newline at the end", 1000, "", "a|1.1.1.1_1|3", "a|1.1.1.1_1|3\n"},
  };
  for (const Case& c : cases) {
    std::string first = c.first;
    // An age is exact only if the load happens within the second it was
    // written in; across a second boundary the case is tried again.
    for (int attempt = 0; attempt < 5; ++attempt) {
      const unsigned long written = Now();
      if (c.age != kLiteral) first = std::to_string(written - c.age);
      // Entries and start time of the previous attempt or case must go, or they would mix with
      // this load.
      clearLocalTimeoutCache(&timeoutCache);
      initialStartTime = 0;
      ASSERT_TRUE(vtx_test::WriteFile(file_, first + "\n" + c.rest));
      EXPECT_EQ(0, loadCacheDB(kDefaultCachePath)) << c.what;
      if (c.age == kLiteral || Now() == written) break;
    }
    EXPECT_EQ(c.loaded, Loaded()) << c.what;
    // A load within the period only reads: even skipped lines remain in the file.
    EXPECT_EQ(first + "\n" + c.rest, File()) << c.what;
  }
}

TEST_F(EcosockCacheFile, LoadKeepsTheFilesPeriodStart) {
  unsigned long start = Now() - 5000;
  ASSERT_TRUE(vtx_test::WriteFile(file_, std::to_string(start) + "\na|1.1.1.1_1|3\n"));
  EXPECT_EQ(0, loadCacheDB(kDefaultCachePath));
  EXPECT_EQ(start, initialStartTime);
}

TEST_F(EcosockCacheFile, LoadOfAnOverPeriodRestartsTheFile) {
  // The first start is one second past the limit, since a load still accepts exactly 259200. The
  // others lie an hour ahead and at the largest 64-bit unsigned value, so a start in the future
  // counts as over too.
  const std::string cases[] = {std::to_string(Now() - 259201), std::to_string(Now() + 3600),
                               "18446744073709551615"};
  for (const std::string& first : cases) {
    clearLocalTimeoutCache(&timeoutCache);
    initialStartTime = 0;
    ASSERT_TRUE(vtx_test::WriteFile(file_, first + "\na|1.1.1.1_1|3\n"));
    unsigned long before = Now();
    EXPECT_EQ(0, loadCacheDB(kDefaultCachePath)) << first;
    EXPECT_EQ(nullptr, timeoutCache) << first;
    unsigned long header = strtoul(File().c_str(), nullptr, 10);
    EXPECT_GE(header, before);
    EXPECT_LE(header, Now());
    EXPECT_EQ(std::to_string(header) + "\n", File());
    EXPECT_EQ(header, initialStartTime);
    EXPECT_EQ(std::vector<std::string>{"localCache.txt"}, DirEntries());
  }
}

TEST_F(EcosockCacheFile, LoadCreatesAMissingFileAndAnEmptyOneGetsItsHeader) {
  unsigned long before = Now();
  // The first load creates the file but returns -1 and leaves it empty; the second finds it empty,
  // writes the header and returns 0.
  EXPECT_EQ(-1, loadCacheDB(kDefaultCachePath));
  EXPECT_EQ("", File());
  EXPECT_GE(initialStartTime, before);
  // Zeroed so that the checks below prove the second load sets the start itself.
  initialStartTime = 0;
  EXPECT_EQ(0, loadCacheDB(kDefaultCachePath));
  EXPECT_EQ(std::to_string(initialStartTime) + "\n", File());
  EXPECT_GE(initialStartTime, before);
}

// No directory for the application: nothing can be created.
TEST_F(EcosockCacheFile, LoadWithoutTheApplicationsDirectoryCreatesNothing) {
  ECOSOCK_NAME_PROCESS_OR_SKIP("wongi.weather");
  EXPECT_EQ(-1, loadCacheDB(kDefaultCachePath));
  EXPECT_FALSE(vtx_test::PathExists("/data/data/wongi.weather"));
}

TEST_F(EcosockCacheFile, SigintHandlerDumpsOnlyWhenTheCacheIsFree) {
  initialStartTime = Now() - 1000;
  Add("h.example", "1.2.3.4_80", 20);
  // This thread already holds schedLock, so a handler that waited for it would never return. It
  // has to give up at once and write no file; the second call, with the lock free, dumps.
  pthread_mutex_lock(&schedLock);
  sigintHandler();
  pthread_mutex_unlock(&schedLock);
  EXPECT_EQ("<none>", File());
  sigintHandler();
  EXPECT_EQ(std::to_string(initialStartTime) + "\nh.example|1.2.3.4_80|20\n", File());
}

}  // namespace
