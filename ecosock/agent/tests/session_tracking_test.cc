/*
 * Drives the code that follows a socket from connect through its transfers to a close by the
 * server, and checks what each stage leaves in the session, the caches and the queues.
 * updateIPandPort fills in the endpoint and consults the DNS and timeout caches, and
 * updateTimestamp turns send and receive times into a guard timeout. updateServerTimeout and
 * updateServerTimeoutToLocalCache store a learnt timeout under the ip_port key that a later
 * connect looks up. Times are backdated in the records, so no test has to sleep. The state is
 * global, so tests that add a session per case clear it before the next.
 */
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "agent_state.h"
#include "agent_test_util.h"
#include "libc_table.h"
#include "cache_file.h"
#include "controller_answers.h"
#include "dns_cache.h"
#include "notify_queue.h"
#include "files.h"
#include "session_index.h"
#include "session_tracking.h"
#include "timeout_cache.h"

namespace {

using Items = std::vector<std::pair<int, int>>;
using ecosock_test::DrainQueue;

// Gives the time that many seconds before now, with tv_usec kept in 0 to 999999.
struct timeval Ago(double seconds) {
  struct timeval now;
  gettimeofday(&now, nullptr);
  long usec = static_cast<long>(seconds * 1e6);
  struct timeval t;
  t.tv_sec = now.tv_sec - usec / 1000000;
  t.tv_usec = now.tv_usec - usec % 1000000;
  // Borrows a second when the microseconds go negative: 2.4 s before 100.2 s first gives 98 s and
  // -200000 us, which becomes 97 s and 800000 us.
  if (t.tv_usec < 0) {
    t.tv_usec += 1000000;
    t.tv_sec -= 1;
  }
  return t;
}

class EcosockTracking : public ::testing::Test {
 protected:
  void SetUp() override {
    ecosock_test::ReadyQueues();
    pid = getpid();
    ASSERT_EQ(0, initializeTCPSessionAgent());  // names are read with the real read
    // Real sockets are needed because updateTimestamp turns away descriptors that are not sockets.
    ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM, 0, pair_));
  }
  void TearDown() override {
    ecosock_test::ClearAgentState();
    close(pair_[0]);
    close(pair_[1]);
  }
  // Adds a session and returns its record, which is the list head because insertion puts new
  // records there. The list keeps the record, so the pointer must not be used after
  // ClearAgentState.
  TCPSession* Session(int fd) {
    pthread_mutex_lock(&schedLock);
    insertTCPSessionList(&tcpConnList, fd);
    TCPSession* s = tcpConnList;
    pthread_mutex_unlock(&schedLock);
    return s;
  }
  // Adds a timeout entry under an ip_port key. The strings are heap copies handed to the cache and
  // are not freed here.
  void Cache(const char* host, const char* key, int timeout) {
    insertToLocalTimeoutCache(&timeoutCache, host ? strdup(host) : nullptr, strdup(key), timeout);
  }
  int pair_[2] = {-1, -1};
};

TEST_F(EcosockTracking, ConnectRecordsTheEndpointAndAsksOrReports) {
  struct Case {
    const char* what;
    // Port first and then the IPv4 address, both in network byte order: 0x01 0xbb is 1 * 256 + 187
    // = 443.
    unsigned char bytes[6];
    const char* ip;
    int port;
    int cachedTimeout;  // -1: no entry
    // A cached timeout above 0 is reported with code 43. With no entry, or an entry of 0, code 42
    // asks for one. Loopback and port 0 post nothing and get neither a domain nor a connect time.
    Items posted;
    int serverTimeout;
    int serverInitiated;
    const char* domain;
  };
  const Case cases[] = {
      {"unknown endpoint", {0x01, 0xbb, 10, 0, 0, 5}, "10.0.0.5", 443, -1, {{9, 42}}, 0, 0,
       "10.0.0.5"},
      {"cached timeout", {0x01, 0xbb, 10, 0, 0, 5}, "10.0.0.5", 443, 30, {{9, 43}}, 30, 1,
       "10.0.0.5"},
      {"cached without timeout", {0x01, 0xbb, 10, 0, 0, 5}, "10.0.0.5", 443, 0, {{9, 42}}, 0, 0,
       "10.0.0.5"},
      {"loopback", {0x00, 0x50, 127, 0, 0, 1}, "127.0.0.1", 80, 30, {}, 0, 0, nullptr},
      {"port 0", {0x00, 0x00, 10, 0, 0, 5}, "10.0.0.5", 0, 30, {}, 0, 0, nullptr},
      {"high port", {0xff, 0xff, 255, 255, 255, 255}, "255.255.255.255", 65535, -1, {{9, 42}}, 0,
       0, "255.255.255.255"},
  };
  for (const Case& c : cases) {
    if (c.cachedTimeout >= 0) {
      char key[32];
      snprintf(key, sizeof key, "%s_%d", c.ip, c.port);
      Cache(c.ip, key, c.cachedTimeout);
    }
    TCPSession* s = Session(9);
    EXPECT_EQ(0, updateIPandPort(&tcpConnList, 9, c.bytes)) << c.what;
    EXPECT_STREQ(c.ip, s->ip) << c.what;
    EXPECT_EQ(c.port, s->port) << c.what;
    EXPECT_EQ(c.posted, DrainQueue(&schQdata)) << c.what;
    EXPECT_EQ(c.serverTimeout, s->serverTimeout) << c.what;
    EXPECT_EQ(c.serverInitiated, s->serverInitiated) << c.what;
    if (c.domain == nullptr) {
      EXPECT_EQ(nullptr, s->domain) << c.what;
      EXPECT_EQ(0, s->connectTime.tv_sec) << c.what;
    } else {
      EXPECT_STREQ(c.domain, s->domain) << c.what;
      EXPECT_NE(0, s->connectTime.tv_sec) << c.what;
    }
    ecosock_test::ClearAgentState();
    ecosock_test::ReadyQueues();
  }
  const unsigned char bytes[6] = {0, 80, 1, 2, 3, 4};
  // Missing address bytes are an error, but a descriptor without a session is not: it returns 0
  // and posts nothing.
  EXPECT_EQ(-1, updateIPandPort(&tcpConnList, 9, nullptr));
  EXPECT_EQ(0, updateIPandPort(&tcpConnList, 9, bytes));  // no session
  EXPECT_EQ(Items{}, DrainQueue(&schQdata));
}

TEST_F(EcosockTracking, ConnectNamesTheServerFromTheDnsCache) {
  insertToDNSCache(&dnsCache, strdup("10.0.0.5"), strdup("mail.example"));
  // The entry has the same host but another endpoint. The host match is enough to mark the server
  // as one that closes connections, yet the 120 s are not taken over, so the timeout is still
  // asked for.
  Cache("mail.example", "10.0.0.6_993", 120);
  TCPSession* s = Session(4);
  const unsigned char bytes[6] = {0x01, 0xbb, 10, 0, 0, 5};
  EXPECT_EQ(0, updateIPandPort(&tcpConnList, 4, bytes));
  EXPECT_STREQ("mail.example", s->domain);
  EXPECT_EQ(1, s->serverInitiated);
  EXPECT_EQ(0, s->serverTimeout);
  EXPECT_EQ((Items{{4, 42}}), DrainQueue(&schQdata));
}

TEST_F(EcosockTracking, AReconnectSoonAfterACloseIsQuick) {
  struct Case {
    int gap;
    int batchCloses;
    int quick;
    int prevLifetime;
    int batchClosesAfter;
  };
  const Case cases[] = {
      {149, 1, 1, 77, 1}, {149, 2, 1, 3601, 2}, {150, 2, 0, 0, 0}, {3000, 1, 0, 0, 0}};
  for (const Case& c : cases) {
    Cache("h", "10.0.0.5_443", 0);
    TimeoutCacheEntry* e = findFromLocalTimeoutCache(&timeoutCache, "10.0.0.5_443");
    e->lastCloseTime = nowSeconds() - c.gap;
    e->lifetime = 77;
    e->batchCloseCount = c.batchCloses;
    TCPSession* s = Session(6);
    const unsigned char bytes[6] = {0x01, 0xbb, 10, 0, 0, 5};
    EXPECT_EQ(0, updateIPandPort(&tcpConnList, 6, bytes));
    EXPECT_EQ(c.gap, e->reconnectGap);
    EXPECT_EQ(c.quick, s->quickReconnect) << c.gap;
    EXPECT_EQ(c.prevLifetime, s->prevLifetime) << c.gap;
    EXPECT_EQ(c.batchClosesAfter, e->batchCloseCount) << c.gap;
    ecosock_test::ClearAgentState();
    ecosock_test::ReadyQueues();
  }
}

TEST_F(EcosockTracking, TransfersMeasureGapsAndSetTheGuardTimeout) {
  TCPSession* s = Session(pair_[0]);
  s->ip = strdup("10.0.0.5");
  s->port = 443;
  s->serverTimeout = 10;
  // The first send measures nothing: nothing was received yet.
  EXPECT_EQ(0, updateTimestamp(&tcpConnList, pair_[0], kDirectionSend));
  EXPECT_NE(0, s->lastSendTime.tv_sec);
  // The counts start at 1 and rise with each measured gap, so a count of 1 means no gap yet.
  EXPECT_EQ(1, s->sendCount);
  EXPECT_EQ(0, s->guardTimeout);
  EXPECT_EQ(Items{}, DrainQueue(&timerQdata));
  // A receive 2.4 s after the send.
  s->lastSendTime = Ago(2.4);
  s->batchMark = 1;
  EXPECT_EQ(0, updateTimestamp(&tcpConnList, pair_[0], kDirectionReceive));
  EXPECT_NEAR(2.4, s->lastRecvGap, 0.05);
  EXPECT_NEAR(2.4, s->meanRecvGap, 0.05);
  EXPECT_NEAR(0.0, s->recvDeviation, 1e-9);
  EXPECT_EQ(2, s->recvCount);
  // The guard is the sum of both mean gaps and both deviations, rounded up. With no send gap yet,
  // that is 2.4 rounded up to 3.
  EXPECT_EQ(3, s->guardTimeout);
  // Received data takes the batch mark off again.
  EXPECT_EQ(0, s->batchMark);
  EXPECT_EQ(pair_[0], lastFd);
  EXPECT_EQ((Items{{pair_[0], 46}}), DrainQueue(&timerQdata));
  clearTimerRestartPending(pair_[0]);  // as the timer handler does at the expiry
  // A send 0.4 s after: mean of 0.4 over one gap; g = ceil(0.4 + 0 + 2.4 + 0)
  // = 3, so the guard stays.
  s->lastRecvTime = Ago(0.4);
  EXPECT_EQ(0, updateTimestamp(&tcpConnList, pair_[0], kDirectionSend));
  EXPECT_NEAR(0.4, s->meanSendGap, 0.05);
  EXPECT_EQ(3, s->guardTimeout);
  // A second receive gap of 6.4 s: mean (2.4 + 6.4) / 2 = 4.4, deviation 2,
  // g = ceil(0.4 + 4.4 + 2) = 7 < 10.
  s->lastSendTime = Ago(6.4);
  EXPECT_EQ(0, updateTimestamp(&tcpConnList, pair_[0], kDirectionReceive));
  EXPECT_NEAR(4.4, s->meanRecvGap, 0.05);
  // Both gaps, 2.4 and 6.4, lie 2 from their mean of 4.4. A deviation that divides by one less
  // than the count would give about 2.8.
  EXPECT_NEAR(2.0, s->recvDeviation, 0.05);
  EXPECT_EQ(7, s->guardTimeout);
  // Only one restart waits for the timer handler at a time.
  EXPECT_EQ((Items{{pair_[0], 46}}), DrainQueue(&timerQdata));
}

TEST_F(EcosockTracking, SessionsThatGetNoGuardTimeout) {
  struct Case {
    const char* what;
    const char* ip;
    int serverTimeout;
    int serverInitiated;
    int quick;
    int prevLifetime;
    int guard;
  };
  // Each case measures one receive gap of about 2.2 s, so a session that qualifies gets 3. A
  // server known to close with an unknown timeout gets 1 instead. The limits themselves, a
  // lifetime of 3600 and a timeout of 1800, still qualify.
  const Case cases[] = {
      {"nothing known", "10.0.0.5", 0, 0, 0, 0, 0},
      {"known to close, timeout unknown", "10.0.0.5", 0, 1, 0, 0, 1},
      {"quick reconnect after long lives", "10.0.0.5", 30, 1, 1, 3601, 0},
      {"quick reconnect after a short life", "10.0.0.5", 30, 1, 1, 3600, 3},
      {"server timeout over 1800 s", "10.0.0.5", 1801, 1, 0, 0, 0},
      {"server timeout 1800 s", "10.0.0.5", 1800, 1, 0, 0, 3},
      {"loopback", "127.0.0.1", 30, 1, 0, 0, 0},
  };
  for (const Case& c : cases) {
    TCPSession* s = Session(pair_[0]);
    s->ip = strdup(c.ip);
    s->port = 80;
    s->serverTimeout = c.serverTimeout;
    s->serverInitiated = c.serverInitiated;
    s->quickReconnect = c.quick;
    s->prevLifetime = c.prevLifetime;
    s->lastSendTime = Ago(2.2);
    EXPECT_EQ(0, updateTimestamp(&tcpConnList, pair_[0], kDirectionReceive)) << c.what;
    // The gap is measured even when the session gets no guard timeout.
    EXPECT_EQ(2, s->recvCount) << c.what;
    EXPECT_EQ(c.guard, s->guardTimeout) << c.what;
    // A timer restart is posted only for a session that got a guard timeout.
    Items restarts = c.guard != 0 ? Items{{pair_[0], 46}} : Items{};
    EXPECT_EQ(restarts, DrainQueue(&timerQdata)) << c.what;
    ecosock_test::ClearAgentState();
    ecosock_test::ReadyQueues();
    clearTimerRestartPending(pair_[0]);  // as the timer handler does at the expiry
  }
}

}  // namespace

namespace {

TEST_F(EcosockTracking, OnlySocketsAreCheckedAndErrnoIsKept) {
  int pipefd[2];
  ASSERT_EQ(0, pipe(pipefd));
  int file = open("/data/plain", O_CREAT | O_RDWR, 0644);
  ASSERT_GE(file, 0);
  struct Case {
    const char* what;
    int fd;
    int rc;
  };
  const Case cases[] = {{"pipe", pipefd[1], -1},
                        {"file", file, -1},
                        {"closed descriptor", 999, -1},
                        {"socket without session", pair_[1], 0}};
  for (const Case& c : cases) {
    lastFd = -1;
    // The caller's errno has to survive the socket check, even where the descriptor is not a
    // socket or not open at all.
    errno = 1234;
    EXPECT_EQ(c.rc, updateTimestamp(&tcpConnList, c.fd, kDirectionSend)) << c.what;
    EXPECT_EQ(1234, errno) << c.what;
    EXPECT_EQ(-1, lastFd) << c.what;
  }
  close(pipefd[0]);
  close(pipefd[1]);
  close(file);
}

TEST_F(EcosockTracking, AServerCloseIsLearntAsTheServersIdleTimeout) {
  bool named = ecosock_test::SetProcessName("com.android.email");
  // The process may fail to take the new name only under emulation; the cache file's path is then
  // chosen to match.
  ASSERT_TRUE(named || ecosock_test::Emulated());
  const char* cacheFile_ =
      ecosock_test::CacheFileOf(named, "/data/data/com.android.email/cache/localCache.txt");
  ASSERT_TRUE(vtx_test::MakeDirs("/data/data/com.android.email/cache"));
  initialStartTime = static_cast<unsigned long>(nowSeconds() - 1000);
  // The cache file opens with the start time on a line of its own, followed by one
  // host|key|timeout line for each stored entry.
  const std::string header = std::to_string(initialStartTime) + "\n";
  TCPSession* s = Session(5);
  s->ip = strdup("10.0.0.5");
  s->port = 443;
  // Whole seconds, as the idle time is counted.
  s->lastRecvTime.tv_sec = nowSeconds() - 7;
  s->connectTime.tv_sec = nowSeconds() - 20;
  // Taken ahead of the call, so the recorded close time cannot be earlier.
  int before = nowSeconds();
  EXPECT_EQ(0, updateServerTimeout(&tcpConnList, 5));
  EXPECT_EQ(7, s->serverTimeout);
  EXPECT_STREQ("10.0.0.5", s->domain);
  EXPECT_EQ((Items{{5, 43}}), DrainQueue(&schQdata));
  TimeoutCacheEntry* e = findFromLocalTimeoutCache(&timeoutCache, "10.0.0.5_443");
  ASSERT_NE(nullptr, e);
  EXPECT_STREQ("10.0.0.5", e->host);
  EXPECT_EQ(7, e->timeout);
  EXPECT_GE(e->lastCloseTime, before);
  // The lifetime runs from the connect, 20 s ago, while the idle timeout runs from the last
  // received data, 7 s ago.
  EXPECT_EQ(20, e->lifetime);
  EXPECT_EQ(header + "10.0.0.5|10.0.0.5_443|7\n",
            vtx_test::ReadFileOr(cacheFile_));

  // Within the same second as the last data: the endpoint's timeout becomes
  // 0, the session keeps its own and nothing is reported.
  s->lastRecvTime = Ago(0);
  EXPECT_EQ(0, updateServerTimeout(&tcpConnList, 5));
  EXPECT_EQ(7, s->serverTimeout);
  EXPECT_EQ(0, e->timeout);
  EXPECT_EQ(Items{}, DrainQueue(&schQdata));
  // An entry whose timeout is 0 is not written, so only the header line remains.
  EXPECT_EQ(header, vtx_test::ReadFileOr(cacheFile_));
}

TEST_F(EcosockTracking, ServerCloseLearningSkipsLoopbackAndSilentSessions) {
  struct Case {
    const char* ip;
    double received;  // seconds ago; 0: never
  };
  const Case cases[] = {{"127.0.0.1", 5.0}, {"10.0.0.5", 0}};
  for (const Case& c : cases) {
    TCPSession* s = Session(5);
    s->ip = strdup(c.ip);
    s->port = 443;
    // A time left at zero means nothing was ever received, so there is no idle time to learn from.
    if (c.received > 0) s->lastRecvTime = Ago(c.received);
    EXPECT_EQ(0, updateServerTimeout(&tcpConnList, 5));
    EXPECT_EQ(0, s->serverTimeout);
    EXPECT_EQ(Items{}, DrainQueue(&schQdata));
    EXPECT_EQ(nullptr, timeoutCache);
    ecosock_test::ClearAgentState();
  }
}

TEST_F(EcosockTracking, AControllerAnswerBecomesTheSessionsTimeout) {
  TCPSession* s = Session(5);
  s->ip = strdup("10.0.0.5");
  s->port = 443;
  s->serverTimeout = 9;
  EXPECT_EQ(0, updateServerTimeoutToLocalCache(5, 0));
  // An answer of 0 replaces the session's 9 but makes no cache entry.
  EXPECT_EQ(0, s->serverTimeout);
  EXPECT_EQ(nullptr, timeoutCache);
  EXPECT_EQ(0, updateServerTimeoutToLocalCache(5, 45));
  EXPECT_EQ(45, s->serverTimeout);
  TimeoutCacheEntry* e = findFromLocalTimeoutCache(&timeoutCache, "10.0.0.5_443");
  ASSERT_NE(nullptr, e);
  EXPECT_EQ(45, e->timeout);
  EXPECT_EQ(0, updateServerTimeoutToLocalCache(5, 50));
  // The second answer changes the existing entry in place, as the pointer taken earlier sees the
  // new value.
  EXPECT_EQ(50, e->timeout);
  EXPECT_EQ(0, updateServerTimeoutToLocalCache(77, 50));  // no such session
  EXPECT_EQ(1, countNodesFromTimeoutCache(timeoutCache));
}

}  // namespace
