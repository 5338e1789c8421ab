// Reading the platform's package list: only well-formed lines of selected
// packages give application ids.
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "admission/package_list.h"

namespace ecosockd {
namespace {

std::vector<uid_t> IdsOf(const std::string& text, bool complete = true) {
  std::vector<uid_t> ids = {1, 2, 3};  // replaced, not added to
  parsePackageList(text.data(), text.size(), complete, &ids);
  return ids;
}

TEST(PackageList, LinesGiveTheIdsOfSelectedPackagesOnly) {
  struct Case {
    const char* line;
    std::vector<uid_t> ids;
  };
  const Case cases[] = {
      {"com.facebook.katana 10061 0 /data/user/0/com.facebook.katana default:targetSdkVersion=28 3003\n", {10061}},
      {"com.facebook.katana 10061", {10061}},
      {"flipboard.app 10063 0 /data/user/0/flipboard.app default none\n", {10063}},
      {"flipboard.boxer.app 10064 0 x y z\n", {10064}},
      {"flipboard. 10065 0 x\n", {}},              // the family's prefix alone
      {"flipboard 10065 0 x\n", {}},
      {"com.facebook.katanax 10066 0 x\n", {}},   // only begins with a selected name
      {"com.facebook.katan 10066 0 x\n", {}},
      {"com.example.game 10067 0 x\n", {}},
      {"com.android.email 1000 0 x\n", {}},       // not an application id
      {"com.android.email 2000 0 x\n", {}},
      {"com.android.email 9999 0 x\n", {}},
      {"com.android.email 20000 0 x\n", {}},
      {"com.android.email 110061 0 x\n", {}},     // a user's uid, not an id
      {"com.android.email 10061x 0 x\n", {}},
      {"com.android.email -10061 0 x\n", {}},
      {"com.android.email +10061 0 x\n", {}},
      {"com.android.email  10061 0 x\n", {}},     // two spaces: an empty uid
      {"com.android.email\t10061 0 x\n", {}},
      {" com.android.email 10061 0 x\n", {}},
      {"com.android.email 010061 0 x\n", {}},
      {"com.android.email 19999\n", {19999}},
      {"com.android.email 10000\n", {10000}},
      {"com.android.email\n", {}},
      {"\n\n\n", {}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(c.ids, IdsOf(c.line)) << c.line;
}

TEST(PackageList, EachIdOnceInOrderAndNoMoreThanTheBound) {
  EXPECT_EQ((std::vector<uid_t>{10070, 10061}),
            IdsOf("wongi.weather 10070 0 x\ncom.android.email 10061 0 x\n"
                  "com.nhn.android.mail 10070 0 x\nnet.daum.android.mail 10061 0 x\n"));
  std::string many;
  for (uid_t id = 10000; id < 10200; ++id) many += "flipboard.a" + std::to_string(id) + " " + std::to_string(id) + "\n";
  std::vector<uid_t> ids = IdsOf(many);
  ASSERT_EQ(kMaxSelectedAppIds, ids.size());
  EXPECT_EQ(10000u + kMaxSelectedAppIds - 1, ids.back());
}

TEST(PackageList, AnUnfinishedLineCountsOnlyWhenTheTextIsWhole) {
  const std::string text = "com.android.email 10061 0 x\nwongi.weather 10070";
  EXPECT_EQ((std::vector<uid_t>{10061, 10070}), IdsOf(text, true));
  EXPECT_EQ((std::vector<uid_t>{10061}), IdsOf(text, false));
  // A cut inside the uid must not give a shorter one.
  EXPECT_EQ((std::vector<uid_t>{}), IdsOf("wongi.weather 100", false));
}

TEST(PackageList, LinesWithoutEndsOrWithNulsAreRead) {
  const char text[] = "com.android.email 10061 0\0x\nwongi.weather\0 10070 0 x\n";
  std::vector<uid_t> ids;
  parsePackageList(text, sizeof text - 1, true, &ids);
  EXPECT_EQ((std::vector<uid_t>{10061}), ids);
}

}  // namespace
}  // namespace ecosockd
