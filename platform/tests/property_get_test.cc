#include <cutils/properties.h>
#include <gtest/gtest.h>

#include <string>

#include "files.h"

namespace {

std::string Get(const char* key, const char* def) {
  char value[PROPERTY_VALUE_MAX];
  int len = property_get(key, value, def);
  EXPECT_EQ(static_cast<size_t>(len), strlen(value));
  return value;
}

TEST(PropertyGet, MissingFileGivesTheDefault) {
  EXPECT_EQ("dflt", Get("ro.build.date.utc", "dflt"));
  char value[PROPERTY_VALUE_MAX];
  EXPECT_EQ(0, property_get("ro.build.date.utc", value, nullptr));
  EXPECT_STREQ("", value);
}

TEST(PropertyGet, ReadsKeyValueLines) {
  ASSERT_TRUE(vtx_test::WriteFile("/system/build.prop",
                                  "# comment\nro.build.date.utc=1450000000\r\n"
                                  "ro.product_ship=false\nro.empty=\nro.product_ship_x=1\n"));
  EXPECT_EQ("1450000000", Get("ro.build.date.utc", "0"));
  EXPECT_EQ("false", Get("ro.product_ship", "true"));
  EXPECT_EQ("d", Get("ro.empty", "d"));      // an empty value reads as unset
  EXPECT_EQ("d", Get("ro.product", "d"));    // a prefix is not a key
}

TEST(PropertyGet, LongValuesAreCutAndTerminated) {
  ASSERT_TRUE(vtx_test::WriteFile("/system/build.prop",
                                  "k=" + std::string(3000, 'v') + "\nafter=1\n"));
  EXPECT_EQ(std::string(PROPERTY_VALUE_MAX - 1, 'v'), Get("k", ""));
  EXPECT_EQ("1", Get("after", ""));
}

}  // namespace
