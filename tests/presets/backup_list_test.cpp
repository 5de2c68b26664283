// The backup's list: what it looks like on disk, that it reads back exactly, and that a
// damaged list is refused rather than half read.
#include "presets/backup_list.h"

#include <gtest/gtest.h>

#include <string>

namespace larkbox {
namespace {

BackupList sampleList() {
  BackupList list;
  list.replaced.push_back(
      {"Engine.ini", {0644, {1'700'000'000, 123'456'789}, {1'690'000'000, 500'000'000}, {}}});
  list.replaced.push_back({"GameUserSettings.ini", {0444, {-1, 999'999'999}, {0, 0}, {5, 1}}});
  list.created.push_back("Compat.ini");
  list.created.push_back("\xB1\xB8\xB7\xDD.ini");  // 备份.ini in GBK
  return list;
}

TEST(BackupList, IsWrittenAsPlainLines) {
  EXPECT_EQ(formatBackupList(sampleList()),
            "larkbox preset backup 1\n"
            "replaced\tEngine.ini\t644\t1700000000.123456789\t1690000000.5\t0.0\n"
            "replaced\tGameUserSettings.ini\t444\t-1.999999999\t0.0\t5.000000001\n"
            "created\tCompat.ini\n"
            "created\t备份.ini\n");
  EXPECT_EQ(formatBackupList({}), "larkbox preset backup 1\n");
}

TEST(BackupList, ReadsBackWhatItWrote) {
  for (const BackupList& list : {sampleList(), BackupList{}}) {
    EXPECT_EQ(parseBackupList(formatBackupList(list).value()), list);
  }
}

TEST(BackupList, RefusesNamesItCannotHold) {
  for (const char* name : {"", ".", "..", "a\\b", "a/b", "tab\there", "line\nbreak"}) {
    SCOPED_TRACE(name);
    BackupList list;
    list.created.push_back(name);
    EXPECT_EQ(formatBackupList(list), std::nullopt);
  }
  BackupList twice;
  twice.created.push_back("Engine.ini");
  twice.replaced.push_back({"Engine.ini", {}});
  EXPECT_EQ(formatBackupList(twice), std::nullopt);
}

TEST(BackupList, RefusesADamagedList) {
  const std::string first = "larkbox preset backup 1\n";
  const std::string good = "replaced\tEngine.ini\t644\t1.5\t2.0\t0.0\n";
  const char* rows[] = {
      "",
      "larkbox preset backup 1",                     // no line end
      "larkbox preset backup 2\n",                   // another format
      "larkbox preset backup 1\r\n",                 // CR LF
      "larkbox preset backup 1\n\n",                 // an empty line
      "replaced\tEngine.ini\t644\t1.5\t2.0\t0.0\n",  // no first line
  };
  for (const char* row : rows) {
    SCOPED_TRACE(row);
    EXPECT_EQ(parseBackupList(row), std::nullopt);
  }
  const char* lines[] = {
      "replaced\tEngine.ini\t644\t1.5\t2.0\n",                // a field short
      "replaced\tEngine.ini\t644\t1.5\t2.0\t0.0\tx\n",        // a field over
      "replaced\tEngine.ini\t648\t1.5\t2.0\t0.0\n",           // not octal
      "replaced\tEngine.ini\t-644\t1.5\t2.0\t0.0\n",          // negative attributes
      "replaced\tEngine.ini\t644\t1\t2.0\t0.0\n",             // no fraction
      "replaced\tEngine.ini\t644\t1.\t2.0\t0.0\n",            // empty fraction
      "replaced\tEngine.ini\t644\t1.1234567890\t2.0\t0.0\n",  // ten digits
      "replaced\tEngine.ini\t644\t1.-5\t2.0\t0.0\n",          // negative fraction
      "replaced\tEngine.ini\t644\t+1.5\t2.0\t0.0\n",          // a plus sign
      "replaced\tEngine.ini\t644\t1.5 \t2.0\t0.0\n",          // a trailing blank
      "replaced\t..\t644\t1.5\t2.0\t0.0\n",                   // not a name
      "created\tCompat\xFF.ini\n",                            // not UTF-8
      "created\tCompat\xC0\xAE.ini\n",                        // an overlong form
      "created\tEngine.ini\n",                                // the name twice
      "created\tCompat.ini\textra\n",
      "removed\tCompat.ini\n",
  };
  for (const char* line : lines) {
    SCOPED_TRACE(line);
    EXPECT_EQ(parseBackupList(first + good + line), std::nullopt);
  }
  EXPECT_NE(parseBackupList(first + good), std::nullopt);
}

}  // namespace
}  // namespace larkbox
