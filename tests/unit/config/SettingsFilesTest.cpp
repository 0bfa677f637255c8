/*
 * Checks the XML files in which the settings are kept, by saving and loading real files in a
 * temporary directory. Some tests compare a saved file byte for byte, which fixes element names,
 * order and indentation; others write a file by hand and check what the loader makes of absent,
 * malformed or unknown parts. A loader changes an existing SettingsData, so the outcome depends on
 * what the record held before, and the tests fill it on purpose to show what is replaced and what
 * is kept. The log goes to the same directory as the files, which lets a test read both through
 * File().
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "base/Log.h"
#include "config/PasswordCodec.h"
#include "config/RssCatalogue.h"
#include "config/SettingsFiles.h"
#include "config/SiteSettings.h"
#include "tests/support/LogScope.h"
#include "tests/support/TempDir.h"
#include "tests/unit/config/ConfigTestFiles.h"

namespace orv {
namespace {

using test::ReadFile;
using test::WriteFile;

// Every saved value away from its default, with Chinese texts and XML
// special characters.
void FillWithValues(SettingsData& data) {
  // Several structures here are filled by position, so a new or moved member shifts the values
  // after it. The characters & and < in the password and the quotes in the display name must come
  // back unchanged through the XML.
  data.user = {"张三", "密码&<pwd>", "mail.example.cn", 8080, "192.168.1.20"};
  MailAccount account;
  account.identity = "acc-1";
  account.status = 3;
  account.name = "工作邮箱";
  account.type = 2;
  account.isDefault = true;
  account.displayName = "张三 \"老张\"";
  account.address = "zhang@example.cn";
  account.login = "zhang";
  account.password = std::string(150, 'p') + "尾";  // far beyond 93 bytes
  account.receiveServer = "imap.example.cn";
  account.receivePort = 993;
  account.receiveSsl = true;
  account.sendServer = "smtp.example.cn";
  account.sendPort = 465;
  account.sendSsl = true;
  account.mailboxId = 42;
  account.mailboxType = 1;
  // The second account keeps the defaults except for its identity, so the round trip also covers
  // accounts with empty texts, and more than one entry.
  data.accounts = {account, MailAccount{}};
  data.accounts[1].identity = "acc-2";
  data.sync = {62, 0, 480, 1200, 3, 4, 5, 20480, false, false, false, false, 2, 1, 5, 30};
  data.system.alertType = 2;
  data.system.volume = 5;
  data.system.ringFile = "/home/用户/铃声.wav";
  data.system.autoLogin = false;
  data.system.customRing = true;
  data.system.autostart = true;
  data.system.onlyMandatoryUpgrades = true;
  data.system.firstLogin = false;
  data.system.configSynced = true;
  data.system.accessPoint = 7;
  data.system.connectType = 1;
  data.system.showOriginal = data.system.showSignature = true;
  // The line break inside the signature has to survive the indented layout of the file.
  data.system.signature = "此致\n敬礼";
  data.system.contactsSync = 0;
  data.system.contactsClash = 1;
  data.system.calendarSync = 1;
  data.system.calendarClash = 0;
  data.system.taskSync = 0;
  data.system.taskClash = 1;
  data.system.powerLimit = true;
  data.system.powerPercent = 40;
  data.system.noopInterval = 120;
  // The fifth value, spare, stays empty because the config file has no element for it; any other
  // text would be lost on loading.
  data.newsFlash = {"11", "0755", false, "12", "", false};
  data.filters = {{"f1", 1, "垃圾@example.com"}, {"f2", 2, ""}};
  data.folders = {{"d1", "文件夹", 3, "内容"}, {"d2", "", 0, ""}};
  data.activeStatus = 1;
  data.registrationStatus = true;
  data.forcedUpgradePending = true;
  data.imsi = "460001234567890";
  data.partnerId = "partner-9";
  data.mailInProgress = "mail-77";
  data.platform = "LINUX";
  data.osVersion = "12";
  data.clientVersion = "4.2.0";
  // Saved as two signed 32-bit halves. Here they are 0x01D98765 and 0x43210FED, both positive.
  data.lastCleanupTime = 0x01D9'8765'4321'0FEDull;
  // Here both halves have their top bit set, so the file holds -1 and -2147483648 and the loader
  // has to join them into the same 64 bits.
  data.lastProfileTime = 0xFFFF'FFFF'8000'0000ull;
  // 5,000,000,000 needs more than 32 bits, and 3,000,000,000 and 4,000,000,000 exceed the signed
  // 32-bit maximum of 2,147,483,647, so a narrower or signed type on the way would spoil them.
  data.statistics = {5'000'000'000ull, 3'000'000'000ull, 4'000'000'000u, 17};
}

class SettingsFilesTest : public ::testing::Test {
 protected:
  // A file that does not exist reads as an empty text, so comparing with the expected content also
  // fails when nothing was saved.
  std::string File(const char* name) const { return ReadFile(dir_.File(name)); }

  // dir_ must be declared before log_, which is built from its path. other_ takes second copies of
  // the files, so that they can be compared with those in dir_.
  test::TempDir dir_;
  test::LogScope log_{dir_.path()};
  test::TempDir other_;
};

// Each file goes through save, load and save again, and the two saved texts must match. Since the
// values differ from the defaults, a value the loader skipped would print as its default in the
// second file and break the match.
TEST_F(SettingsFilesTest, EveryFileRoundTripsEveryValue) {
  SettingsData original;
  FillWithValues(original);
  // SaveCatalogue writes no file for an empty catalogue, so it needs an entry before it can take
  // part.
  ASSERT_TRUE(original.catalogue->Parse("<rss><rss identity=\"1\" name=\"自定义\"/></rss>"));
  using Save = Result (*)(const std::string&, const SettingsData&);
  using Load = bool (*)(const std::string&, SettingsData&);
  const struct {
    const char* name;
    Save save;
    Load load;
  } files[] = {{kConfigFile, SaveConfig, LoadConfig},
               {kFilterFile, SaveFilter, LoadFilter},
               {kFolderFile, SaveFolder, LoadFolder},
               {kLocalFile, SaveLocal, LoadLocal},
               {kStatisticFile, SaveStatistic, LoadStatistic},
               {kCatalogueFile, SaveCatalogue, LoadCatalogue}};
  // One record collects all six files. The language is not read back from the local file, but both
  // records took it from the same environment, so that file matches too.
  SettingsData loaded;
  for (const auto& file : files) {
    ASSERT_EQ(file.save(dir_.path(), original), S_OK) << file.name;
    ASSERT_TRUE(file.load(dir_.path(), loaded)) << file.name;
    // What was loaded prints exactly as what was saved: no value got lost.
    ASSERT_EQ(file.save(other_.path(), loaded), S_OK) << file.name;
    EXPECT_EQ(ReadFile(other_.File(file.name)), File(file.name)) << file.name;
  }
  // The comparison of texts cannot reveal a value that the writer leaves out or alters the same
  // way twice, so the most delicate values are also compared with their source.
  EXPECT_EQ(loaded.user.password, "密码&<pwd>");
  EXPECT_EQ(loaded.accounts.at(0).password, original.accounts[0].password);
  EXPECT_EQ(loaded.system.signature, "此致\n敬礼");
  EXPECT_EQ(loaded.statistics.fluxIn, 5'000'000'000ull);
  EXPECT_EQ(loaded.lastProfileTime, 0xFFFF'FFFF'8000'0000ull);
  EXPECT_EQ(loaded.filters.at(1).address, "");
  EXPECT_EQ(loaded.newsFlash.weatherCity, "0755");
}

// Any change of name, order, indentation or default makes this text differ. Empty texts appear as
// self-closing elements, such as <last_ip/>, flags as 0 or 1, and the empty catalogue as <rss/>. A
// new setting has to be added here at the place where SaveConfig writes it.
TEST_F(SettingsFilesTest, ConfigFileHoldsItsElementsInItsFixedOrder) {
  SettingsData data;
  data.user = {"u", "pw", "h", 81, ""};
  MailAccount account;
  account.identity = "a";
  account.name = "n";
  account.password = "apw";
  data.accounts = {account};
  data.system.signature = "s";
  ASSERT_EQ(SaveConfig(dir_.path(), data), S_OK);
  // The passwords are passed through EncodePassword, so the test requires that they are stored
  // encoded without fixing what the encoding looks like.
  const std::string expected =
      "<config>\n"
      "    <user>\n"
      "        <username>u</username>\n"
      "        <pwd>" +
      EncodePassword("pw") +
      "</pwd>\n"
      "        <server>h</server>\n"
      "        <port>81</port>\n"
      "        <last_ip/>\n"
      "    </user>\n"
      "    <account>\n"
      "        <a id=\"a\" type=\"1\" default=\"0\">\n"
      "            <name>n</name>\n"
      "            <display_name/>\n"
      "            <mailbox_id>0</mailbox_id>\n"
      "            <mailbox_type>0</mailbox_type>\n"
      "            <address/>\n"
      "            <login/>\n"
      "            <pwd>" +
      EncodePassword("apw") +
      "</pwd>\n"
      "            <receive server=\"\" port=\"110\" ssl=\"0\"/>\n"
      "            <send server=\"\" port=\"25\" ssl=\"0\"/>\n"
      "            <status>0</status>\n"
      "        </a>\n"
      "    </account>\n"
      "    <sync>\n"
      "        <all_day>1</all_day>\n"
      "        <work_days>127</work_days>\n"
      "        <start_time>540</start_time>\n"
      "        <end_time>1080</end_time>\n"
      "        <download>2</download>\n"
      "        <push_type>0</push_type>\n"
      "        <filter_type>0</filter_type>\n"
      "        <vaild_time>1</vaild_time>\n"
      "        <clean_time>3</clean_time>\n"
      "        <account_limit>2</account_limit>\n"
      "        <bodymax>10240</bodymax>\n"
      "        <spacing>1</spacing>\n"
      "        <select_account>1</select_account>\n"
      "        <with_former>1</with_former>\n"
      "        <save_sent>1</save_sent>\n"
      "        <user_verified>1</user_verified>\n"
      "    </sync>\n"
      "    <NewsFlash>\n"
      "        <weather identity=\"1\" subidentity=\"010\" subscribed=\"1\"/>\n"
      "        <news identity=\"2\" subscribed=\"1\"/>\n"
      "    </NewsFlash>\n"
      "    <custom>\n"
      "        <alert_type>0</alert_type>\n"
      "        <volume>2</volume>\n"
      "        <ring_file/>\n"
      "        <auto_login>1</auto_login>\n"
      "        <autostart>0</autostart>\n"
      "        <ring_define>0</ring_define>\n"
      "        <only_must_upgrade>0</only_must_upgrade>\n"
      "        <first_login>1</first_login>\n"
      "        <config_synced>0</config_synced>\n"
      "        <iapid>0</iapid>\n"
      "        <connect_type>0</connect_type>\n"
      "        <show_original>0</show_original>\n"
      "        <show_signature>0</show_signature>\n"
      "        <power_limit>0</power_limit>\n"
      "        <power_percent>20</power_percent>\n"
      "        <noop_interval>1</noop_interval>\n"
      "        <signature>s</signature>\n"
      "        <contacts_sync>2</contacts_sync>\n"
      "        <contacts_clash>2</contacts_clash>\n"
      "        <calendar_sync>2</calendar_sync>\n"
      "        <calendar_clash>2</calendar_clash>\n"
      "        <task_sync>2</task_sync>\n"
      "        <task_clash>2</task_clash>\n"
      "    </custom>\n"
      "    <rss/>\n"
      "</config>\n";
  EXPECT_EQ(File(kConfigFile), expected);
}

TEST_F(SettingsFilesTest, SmallFilesHoldTheirElementsInTheirFixedOrder) {
  SettingsData data;
  data.filters = {{"1", 1, "a@b.c"}, {"2", 2, ""}};
  data.folders = {{"9", "名", 3, "c"}};
  data.imsi = "460";
  // Set by hand, because the default follows the locale of the machine and would make the expected
  // text vary.
  data.language = 0;
  // The high half is 0x80000000 and the low half 5. Each is printed as a signed 32-bit number,
  // hence high="-2147483648" and low="5" in the expected text.
  data.lastCleanupTime = (std::uint64_t{0x80000000} << 32) | 5;
  // 2^32 and 2^31 are the first values that no longer fit an unsigned and a signed 32-bit number.
  // Printed through either type, they would come out as 0 or as a negative number.
  data.statistics = {4'294'967'296ull, 2'147'483'648ull, 1, 2};
  ASSERT_EQ(SaveFilter(dir_.path(), data), S_OK);
  ASSERT_EQ(SaveFolder(dir_.path(), data), S_OK);
  ASSERT_EQ(SaveLocal(dir_.path(), data), S_OK);
  ASSERT_EQ(SaveStatistic(dir_.path(), data), S_OK);
  // A filter's address is the text of its element, so an empty one gives a self-closing element. A
  // folder keeps its name and content in attributes instead.
  EXPECT_EQ(File(kFilterFile),
            "<filter>\n    <f id=\"1\" type=\"1\">a@b.c</f>\n    <f id=\"2\" type=\"2\"/>\n"
            "</filter>\n");
  EXPECT_EQ(File(kFolderFile),
            "<folder>\n    <f id=\"9\" type=\"3\" name=\"名\" content=\"c\"/>\n</folder>\n");
  EXPECT_EQ(File(kLocalFile),
            "<local>\n"
            "    <active_status value=\"0\"/>\n"
            "    <register_status value=\"0\"/>\n"
            "    <profile_status value=\"0\"/>\n"
            "    <imsi value=\"460\"/>\n"
            "    <partnerid value=\"0\"/>\n"
            "    <email_id_fetching value=\"\"/>\n"
            "    <platform value=\"POCKETPC\"/>\n"
            "    <osversion value=\"6.0\"/>\n"
            "    <version value=\"4.1.2\"/>\n"
            "    <last_sp high=\"-2147483648\" low=\"5\"/>\n"
            "    <last_time_stamp high=\"0\" low=\"0\"/>\n"
            "    <language value=\"0\"/>\n"
            "</local>\n");
  // Byte counters past 2 GiB stay positive.
  EXPECT_EQ(
      File(kStatisticFile),
      "<statistic fluxIn=\"4294967296\" fluxOut=\"2147483648\" mailIn=\"1\" mailOut=\"2\"/>\n");
}

TEST_F(SettingsFilesTest, EmptyListsGiveEmptyElements) {
  const SettingsData data;
  ASSERT_EQ(SaveConfig(dir_.path(), data), S_OK);
  ASSERT_EQ(SaveFilter(dir_.path(), data), S_OK);
  ASSERT_EQ(SaveFolder(dir_.path(), data), S_OK);
  // The indentation is part of the search, so this finds the empty account list directly below the
  // root.
  EXPECT_NE(File(kConfigFile).find("    <account/>\n"), std::string::npos);
  EXPECT_EQ(File(kFilterFile), "<filter/>\n");
  EXPECT_EQ(File(kFolderFile), "<folder/>\n");
}

// Loading overlays the file on the record: what the file does not mention keeps its value, and the
// unknown element is passed over without making the load fail.
TEST_F(SettingsFilesTest, AbsentElementsAndAttributesLeaveTheirDefaults) {
  WriteFile(dir_.File(kConfigFile),
            "<config><user><username>only</username></user>"
            "<account><a><name>x</name></a></account>"
            "<sync><download>3</download></sync><NewsFlash><news subscribed=\"0\"/></NewsFlash>"
            "<unknown a=\"1\"/></config>");
  SettingsData data;
  ASSERT_TRUE(LoadConfig(dir_.path(), data));
  EXPECT_EQ(data.user.userName, "only");
  EXPECT_EQ(data.user.server, BuiltInServiceHost());
  EXPECT_EQ(data.sync.download, 3);
  EXPECT_EQ(data.sync.bodyMaximum, 10240);
  EXPECT_FALSE(data.newsFlash.newsSubscribed);
  EXPECT_EQ(data.newsFlash.weatherCity, "010");
  ASSERT_EQ(data.accounts.size(), 1u);
  // Missing attributes read as empty or 0; missing children keep a new
  // account's defaults.
  EXPECT_EQ(data.accounts[0].identity, "");
  // A new account has type 1, as the saved default file shows, but here the missing attribute is
  // read as 0. The receive port behaves differently: its element is missing as a whole, so the
  // default of 110 stays.
  EXPECT_EQ(data.accounts[0].type, 0);
  EXPECT_FALSE(data.accounts[0].isDefault);
  EXPECT_EQ(data.accounts[0].receivePort, 110);
  EXPECT_EQ(data.accounts[0].name, "x");
}

// An absent account element means that the file says nothing about accounts, so the two in the
// record stay.
TEST_F(SettingsFilesTest, AConfigWithoutAccountElementKeepsTheAccounts) {
  WriteFile(dir_.File(kConfigFile), "<config><user/></config>");
  SettingsData data;
  data.accounts.resize(2);
  ASSERT_TRUE(LoadConfig(dir_.path(), data));
  EXPECT_EQ(data.accounts.size(), 2u);
}

// The whole text has to be a number apart from surrounding blanks: " 600 " gives 600, while "80x"
// gives 0 and not 80. 99999999999 is beyond the 32-bit range and gives 0 as well; it is not cut to
// the largest value. An element that is present but unreadable therefore replaces the default,
// unlike an absent one. Flags follow the same reading: "2" is non-zero and so true, "no" reads as
// 0 and so false.
TEST_F(SettingsFilesTest, NumbersThatDoNotParseReadAsZeroAndFlagsAreNonZero) {
  WriteFile(dir_.File(kConfigFile),
            "<config><user><port>80x</port></user><sync><start_time> 600 </start_time>"
            "<end_time>99999999999</end_time><save_sent>2</save_sent><with_former>no</with_former>"
            "</sync></config>");
  SettingsData data;
  ASSERT_TRUE(LoadConfig(dir_.path(), data));
  EXPECT_EQ(data.user.port, 0);
  EXPECT_EQ(data.sync.startTime, 600);
  EXPECT_EQ(data.sync.endTime, 0);
  EXPECT_TRUE(data.sync.saveSent);
  EXPECT_FALSE(data.sync.withFormer);
}

TEST_F(SettingsFilesTest, StoredPasswordsAreEncodedAndLongOnesKeptWhole) {
  SettingsData data;
  data.user.password = std::string(200, 'q');
  ASSERT_EQ(SaveConfig(dir_.path(), data), S_OK);
  // A run of the original letters in the file would mean that the password was stored as plain
  // text.
  EXPECT_EQ(File(kConfigFile).find("qqqq"), std::string::npos);
  // A pwd text of more than 127 characters, as another writer may leave it,
  // is decoded whole.
  const std::string encoded = EncodePassword(std::string(120, 'k'));
  ASSERT_GT(encoded.size(), 127u);
  // The line break after 60 characters stands for a writer that wraps long text; decoding has to
  // skip it. The record still holds the 200-character password here, so the final check also shows
  // that the loaded one replaces it.
  WriteFile(dir_.File(kConfigFile), "<config><user><pwd>" + encoded.substr(0, 60) + "\n" +
                                        encoded.substr(60) + "</pwd></user></config>");
  ASSERT_TRUE(LoadConfig(dir_.path(), data));
  EXPECT_EQ(data.user.password, std::string(120, 'k'));
}

TEST_F(SettingsFilesTest, LocalFileValuesAreReadExceptTheLanguage) {
  WriteFile(dir_.File(kLocalFile),
            "<local><version value=\"5.0.1\"/><register_status value=\"7\"/>"
            "<last_time_stamp high=\"1\" low=\"-1\"/><language value=\"9\"/></local>");
  SettingsData data;
  // Remembered before loading, since its value depends on the environment. The 9 in the file must
  // not reach the record.
  const std::int32_t language = data.language;
  ASSERT_TRUE(LoadLocal(dir_.path(), data));
  EXPECT_EQ(data.clientVersion, "5.0.1");
  // Any non-zero number sets a flag, so 7 counts as true.
  EXPECT_TRUE(data.registrationStatus);
  // The low half -1 stands for 0xFFFFFFFF and must be widened without its sign: (1 << 32) |
  // 0xFFFFFFFF is 0x1FFFFFFFF. Widened with the sign, it would fill the high half with ones and
  // lose the 1.
  EXPECT_EQ(data.lastProfileTime, 0x1'FFFF'FFFFull);
  EXPECT_EQ(data.language, language);
  // The file has no platform element, so the default stays.
  EXPECT_EQ(data.platform, "POCKETPC");
}

// The same text is read once as a 64-bit traffic counter and once as a 32-bit mail counter, and
// the two results can differ.
struct CounterCase {
  const char* text;
  std::uint64_t flux;
  std::uint32_t mail;
};

// GoogleTest calls this to name the failing case by its text.
void PrintTo(const CounterCase& c, std::ostream* out) { *out << '"' << c.text << '"'; }

// The settings fixture already derives from ::testing::Test, so just the parameter interface is
// added; TestWithParam would bring in a second Test base.
class StatisticReadTest : public SettingsFilesTest,
                          public ::testing::WithParamInterface<CounterCase> {};

TEST_P(StatisticReadTest, ReadsUnsignedAndOlderWrappedCounters) {
  const CounterCase& c = GetParam();
  WriteFile(dir_.File(kStatisticFile),
            std::string("<statistic fluxIn=\"") + c.text + "\" mailIn=\"" + c.text + "\"/>");
  SettingsData data;
  // Any value other than the default 0 would do; it shows that an attribute missing from the file
  // does not reset the counter.
  data.statistics.fluxOut = 9;
  ASSERT_TRUE(LoadStatistic(dir_.path(), data));
  EXPECT_EQ(data.statistics.fluxIn, c.flux);
  EXPECT_EQ(data.statistics.mailIn, c.mail);
  EXPECT_EQ(data.statistics.fluxOut, 9u);  // an absent attribute changes nothing
}

// A negative text is a count that was printed as a signed 32-bit number, and adding 2^32 restores
// it: -1 becomes 4294967295 and -2147483648 becomes 2147483648, for the 64-bit counter too.
// -2147483649 is below the signed 32-bit range and gives 0. 5000000000 fits the traffic counter
// but not the mail counter, which reads it as 0.
INSTANTIATE_TEST_SUITE_P(Counters, StatisticReadTest,
                         ::testing::Values(CounterCase{"0", 0, 0},
                                           CounterCase{"12345", 12345, 12345},
                                           CounterCase{"-1", 4294967295ull, 4294967295u},
                                           CounterCase{"-2147483648", 2147483648ull, 2147483648u},
                                           CounterCase{"5000000000", 5000000000ull, 0},
                                           CounterCase{"-2147483649", 0, 0},
                                           CounterCase{"many", 0, 0}));

TEST_F(SettingsFilesTest, FilterWithoutTextHasAnEmptyAddress) {
  WriteFile(dir_.File(kFilterFile), "<filter><f id=\"1\" type=\"1\"/><f id=\"2\">x</f></filter>");
  SettingsData data;
  data.filters = {{"old", 1, "old"}};
  ASSERT_TRUE(LoadFilter(dir_.path(), data));
  // Filters have no merging by identity on loading: the old entry is gone although the file does
  // not mention it.
  ASSERT_EQ(data.filters.size(), 2u);  // the file's list replaces the old one
  EXPECT_EQ(data.filters[0].address, "");
  // The second entry has no type attribute, which reads as 0.
  EXPECT_EQ(data.filters[1].type, 0);
}

TEST_F(SettingsFilesTest, ConfigFileIsReadableByItsOwnerOnly) {
  WriteFile(dir_.File(kConfigFile), "<config/>");
  // Makes sure that the file starts out readable by group and others, or the check after saving
  // would prove nothing. It relies on a usual umask such as 022, under which the new file gets
  // mode 0644.
  ASSERT_EQ(test::Mode(dir_.File(kConfigFile)) & 0077, 0044u) << "precondition";
  SettingsData data;
  ASSERT_EQ(SaveConfig(dir_.path(), data), S_OK);
  // Saving over an existing file must not take over its wider mode, because this file holds the
  // encoded passwords. The local file holds none and stays readable by others.
  EXPECT_EQ(test::Mode(dir_.File(kConfigFile)), 0600u);
  ASSERT_EQ(SaveLocal(dir_.path(), data), S_OK);
  EXPECT_EQ(test::Mode(dir_.File(kLocalFile)), 0644u);
}

TEST_F(SettingsFilesTest, AnInterruptedSaveLeavesThePreviousFileReadable) {
  SettingsData data;
  data.user.userName = "before";
  ASSERT_EQ(SaveConfig(dir_.path(), data), S_OK);
  // A crash after the temporary file was written leaves it beside the file.
  WriteFile(dir_.File("config.xml.tmp-Ab12Cd"), "<config><user><username>after</user");
  SettingsData loaded;
  // The leftover has a name of its own and is cut off inside a tag. Loading goes by the exact name
  // config.xml, so the half-written text is not looked at.
  ASSERT_TRUE(LoadConfig(dir_.path(), loaded));
  EXPECT_EQ(loaded.user.userName, "before");
}

TEST_F(SettingsFilesTest, AFailedSaveReportsFailureAndLogsTheFileName) {
  SettingsData data;
  data.user.password = "hunter2-secret";
  // The directory does not exist, so no file can be created in it. The log lies in dir_ itself and
  // can still be written, which makes the failure visible there.
  EXPECT_EQ(SaveConfig(dir_.path() + "missing/", data), E_FAIL);
  const std::string log = File("log.txt");
  // The log must name the file that failed, but no part of the password that was about to be saved
  // may appear in it.
  EXPECT_NE(log.find("config.xml"), std::string::npos);
  EXPECT_EQ(log.find("hunter2"), std::string::npos);
}

// The mail that waits to be fetched again: identity, kind and the store's
// code, oldest first; the back-off is not saved, entries without an
// identity are not read, and the list keeps at most its limit.
TEST_F(SettingsFilesTest, TheWaitListKeepsEachMailWithItsKindAndCode) {
  SettingsData data;
  // The last two values, the tries and the time of the next try, are set so that their absence
  // from the file and their 0 after loading mean something.
  data.KeepWaitingMail({"41", false, STG_E_MEDIUMFULL, 3, 99});
  data.KeepWaitingMail({"42", true});
  ASSERT_EQ(SaveWaitList(dir_.path(), data), S_OK);
  EXPECT_EQ(File(kWaitListFile),
            "<mailwait>\n"
            "    <mail identity=\"41\" kind=\"inbox\" code=\"" +
                std::to_string(STG_E_MEDIUMFULL) +
                "\"/>\n"
                "    <mail identity=\"42\" kind=\"rss\" code=\"0\"/>\n"
                "</mailwait>\n");
  SettingsData loaded;
  // Loading replaces the list and does not append to it: this entry is gone afterwards.
  loaded.KeepWaitingMail({"old", false});
  ASSERT_TRUE(LoadWaitList(dir_.path(), loaded));
  ASSERT_EQ(loaded.waitingMail.size(), 2u);
  EXPECT_EQ(loaded.waitingMail[0].identity, "41");
  EXPECT_FALSE(loaded.waitingMail[0].rss);
  EXPECT_EQ(loaded.waitingMail[0].code, STG_E_MEDIUMFULL);
  EXPECT_EQ(loaded.waitingMail[0].tries, 0);
  EXPECT_EQ(loaded.waitingMail[0].nextTryMs, 0);
  EXPECT_TRUE(loaded.waitingMail[1].rss);

  // The first entry has no identity attribute and the second an empty one, so both are skipped.
  // The third has no kind, which reads as inbox mail, so rss is false.
  test::WriteFile(dir_.File(kWaitListFile),
                  "<mailwait><mail kind=\"rss\"/><mail identity=\"\"/><mail identity=\"7\"/>"
                  "</mailwait>");
  ASSERT_TRUE(LoadWaitList(dir_.path(), loaded));
  ASSERT_EQ(loaded.waitingMail.size(), 1u);
  EXPECT_EQ(loaded.waitingMail[0].identity, "7");
  EXPECT_FALSE(loaded.waitingMail[0].rss);
}

TEST_F(SettingsFilesTest, TheWaitListDropsItsOldestMailBeyondItsLimit) {
  SettingsData data;
  // The loop includes the limit itself and so adds one mail more than fits. Mail "0", the oldest,
  // is pushed out and "1" becomes the first.
  for (std::size_t i = 0; i <= kMaxWaitingMail; ++i) data.KeepWaitingMail({std::to_string(i)});
  ASSERT_EQ(data.waitingMail.size(), kMaxWaitingMail);
  EXPECT_EQ(data.waitingMail.front().identity, "1");
  // The mail that was given up is named in the log, as it can no longer be found in the list.
  EXPECT_NE(
      File("log.txt").find("Too many mails wait to be fetched again; this one is given up: 0"),
      std::string::npos);
  // A mail that waits again keeps its place and takes the new values.
  data.KeepWaitingMail({"5", true, E_FAIL});
  // The list is full at this point, so a second entry for "5" would have pushed out another mail;
  // instead the existing entry is updated.
  EXPECT_EQ(data.waitingMail.size(), kMaxWaitingMail);
  EXPECT_TRUE(data.FindWaitingMail("5")->rss);
  EXPECT_TRUE(data.RemoveWaitingMail("5"));
  // The second removal finds nothing, which confirms that "5" was in the list just once.
  EXPECT_FALSE(data.RemoveWaitingMail("5"));
  EXPECT_EQ(data.FindWaitingMail("5"), nullptr);
}

// Having nothing to save counts as success, so a caller must not conclude from S_OK that the file
// exists.
TEST_F(SettingsFilesTest, AnEmptyCatalogueWritesNoFile) {
  const SettingsData data;
  EXPECT_EQ(SaveCatalogue(dir_.path(), data), S_OK);
  EXPECT_FALSE(test::Exists(dir_.File(kCatalogueFile)));
}

}  // namespace
}  // namespace orv
