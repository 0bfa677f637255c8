/*
 * Exercises the in-memory settings record without touching a file: its defaults, the two kinds of
 * reset, the list operations on accounts, filters and folders, and the locked access through
 * Settings. Most tests change a SettingsData directly, call one operation and compare the fields,
 * so they also record which fields an operation leaves alone. The language is the one default that
 * comes from the process environment, which is why it is tested both as a plain function of three
 * locale values and through Reset. The last test alone uses Settings, whose Lock() gives several
 * threads access to one shared record.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "config/RssCatalogue.h"
#include "config/Settings.h"
#include "config/SiteSettings.h"
#include "config/SystemLanguage.h"
#include "tests/support/ScopedEnv.h"

namespace orv {
namespace {

// Builds an account whose name is derived from its identity, so that a lookup can be shown to
// return the right record and not merely some record.
MailAccount Account(const std::string& identity, bool isDefault = false) {
  MailAccount account;
  account.identity = identity;
  account.name = "name of " + identity;
  account.isDefault = isDefault;
  return account;
}

int DefaultCount(const SettingsData& data) {
  int count = 0;
  // A bool adds 0 or 1, so this counts the flagged accounts. The record itself does not prevent
  // several, as the removal test shows.
  for (const MailAccount& account : data.accounts) count += account.isDefault;
  return count;
}

TEST(SettingsDataTest, AFreshRecordHoldsTheDefaults) {
  const SettingsData data;
  EXPECT_EQ(data.sync.workingDays, 127);
  EXPECT_EQ(data.sync.startTime, 540);
  EXPECT_EQ(data.sync.endTime, 1080);
  EXPECT_EQ(data.sync.download, 2);
  EXPECT_EQ(data.sync.cleanTime, 3);
  EXPECT_EQ(data.system.noopInterval, 1);
  EXPECT_EQ(data.user.server, BuiltInServiceHost());
  EXPECT_EQ(data.user.port, 80);
  EXPECT_EQ(data.partnerId, "0");
  EXPECT_EQ(data.clientVersion, "4.1.2");
  EXPECT_EQ(data.newsFlash.weatherCity, "010");
  // Compared with the function and not with a number, because the result depends on the locale of
  // the machine that runs the test.
  EXPECT_EQ(data.language, SystemLanguage());
  // The catalogue object exists from the start and is merely empty, while the two pointers checked
  // after it are null until something is put there.
  ASSERT_NE(data.catalogue, nullptr);
  EXPECT_TRUE(data.catalogue->Empty());
  EXPECT_EQ(data.mailServerProposal, nullptr);
  EXPECT_EQ(data.pimCounts, nullptr);
  EXPECT_TRUE(data.sessionId.empty());
  EXPECT_TRUE(data.accounts.empty());
}

// One set of locale variables and the language expected from it. A null pointer stands for a
// variable that is not set, and the members are in order of precedence, strongest first.
struct LocaleCase {
  const char* lcAll;
  const char* lcMessages;
  const char* lang;
  std::int32_t language;
};

// GoogleTest finds this overload through the namespace of its argument and uses it to describe a
// failing case. Null is replaced by a text because streaming a null char pointer is undefined.
void PrintTo(const LocaleCase& c, std::ostream* out) {
  const auto show = [](const char* value) { return value != nullptr ? value : "(unset)"; };
  *out << show(c.lcAll) << " / " << show(c.lcMessages) << " / " << show(c.lang);
}

class LanguageTest : public ::testing::TestWithParam<LocaleCase> {};

TEST_P(LanguageTest, IsZeroOnlyForChineseOfThePrc) {
  const LocaleCase& c = GetParam();
  EXPECT_EQ(LanguageFromLocale(c.lcAll, c.lcMessages, c.lang), c.language);
}

// The first variable that is neither null nor empty decides alone: {null, "zh_CN.UTF-8",
// "en_US.UTF-8"} gives 0, although LANG names another locale. The name must be zh_CN, followed by
// nothing, by a "." or by an "@"; "zh_CNX" shares the first five characters and still gives 1, as
// does having no variable at all.
INSTANTIATE_TEST_SUITE_P(
    Locales, LanguageTest,
    ::testing::Values(
        LocaleCase{nullptr, nullptr, "zh_CN.UTF-8", 0}, LocaleCase{nullptr, nullptr, "zh_CN", 0},
        LocaleCase{nullptr, nullptr, "zh_CN.GB18030", 0},
        LocaleCase{nullptr, nullptr, "zh_CN@stroke", 0},
        LocaleCase{"", "", "zh_CN.UTF-8", 0},  // empty counts as unset
        LocaleCase{nullptr, "zh_CN.UTF-8", "en_US.UTF-8", 0},
        LocaleCase{"en_US.UTF-8", nullptr, "zh_CN.UTF-8", 1},  // LC_ALL wins
        LocaleCase{nullptr, nullptr, "zh_TW.UTF-8", 1}, LocaleCase{nullptr, nullptr, "zh_CNX", 1},
        LocaleCase{nullptr, nullptr, "C", 1}, LocaleCase{nullptr, nullptr, nullptr, 1}));

TEST(SettingsDataTest, ResetTakesTheLanguageFromTheEnvironment) {
  SettingsData data;
  {
    // LC_ALL outranks the other variables, so setting it is enough to make the outcome independent
    // of the machine's own locale.
    test::ScopedEnv all("LC_ALL", "zh_CN.UTF-8");
    data.Reset();
    EXPECT_EQ(data.language, 0);
  }
  test::ScopedEnv all("LC_ALL", "de_DE.UTF-8");
  data.Reset();
  EXPECT_EQ(data.language, 1);
}

// Each field is first moved away from its default, since a field that already held it could not
// show whether Reset touched it. Whoever adds a member to the record has to decide which of the
// two groups it belongs to and extend both halves of this test.
TEST(SettingsDataTest, ResetRestoresDefaultsAndKeepsWhatItMust) {
  SettingsData data;
  data.accounts.push_back(Account("a1", true));
  data.filters.push_back({"f1", 1, "spam@example.com"});
  data.user = {"张三", "secret", "other.host", 8080, "10.1.2.3"};
  data.sync.download = 3;
  data.system.alertType = 3;
  data.system.configSynced = true;
  data.system.signature = "签名";
  data.newsFlash.weatherCity = "021";
  // Within one structure the outcome differs: Reset puts weatherCity back to "010" but leaves
  // spare as it was. Assigning a fresh structure as a whole would lose it.
  data.newsFlash.spare = "spare";
  data.statistics = {5, 6, 7, 8};
  data.activeStatus = 1;
  data.registrationStatus = data.forcedUpgradePending = data.loggedIn = true;
  data.imsi = "460001234567890";
  data.mailInProgress = "m1";
  data.partnerId = "77";
  data.clientVersion = "9.9";
  data.lastCleanupTime = data.lastProfileTime = 123;
  data.mailServerProposal = std::make_unique<MailServerConfig>();
  data.pimCounts = std::make_unique<PimSyncCounts>();
  // Left as they are:
  data.upgradeAddress = "http://example.com/new.cab";
  data.publicMailboxes.push_back({"p1", "example.com"});
  data.folders.push_back({"d1", "收件箱", 1, "c"});
  // Gives the catalogue content, so that finding it not empty after Reset proves it was kept.
  ASSERT_EQ(data.catalogue->ReplaceRootWithDefault(), S_OK);
  data.lastRunFailed = true;
  data.sessionId = "SESSION";

  data.Reset();

  EXPECT_TRUE(data.accounts.empty());
  EXPECT_TRUE(data.filters.empty());
  EXPECT_EQ(data.user.userName, "");
  EXPECT_EQ(data.user.password, "");
  EXPECT_EQ(data.user.lastIp, "");
  EXPECT_EQ(data.user.server, BuiltInServiceHost());
  EXPECT_EQ(data.user.port, 80);
  EXPECT_EQ(data.sync.download, 2);
  EXPECT_EQ(data.system.alertType, 0);
  // Reset clears the signature but keeps configSynced; ResetSystem, tested below, keeps both.
  EXPECT_EQ(data.system.signature, "");
  EXPECT_TRUE(data.system.configSynced);
  EXPECT_EQ(data.newsFlash.weatherCity, "010");
  EXPECT_EQ(data.newsFlash.spare, "spare");
  // The counters are unsigned, so these small sums are zero only when both parts are.
  EXPECT_EQ(data.statistics.fluxIn + data.statistics.fluxOut, 0u);
  EXPECT_EQ(data.statistics.mailIn + data.statistics.mailOut, 0u);
  EXPECT_EQ(data.activeStatus, 0);
  EXPECT_FALSE(data.registrationStatus || data.forcedUpgradePending || data.loggedIn);
  EXPECT_EQ(data.imsi, "");
  EXPECT_EQ(data.mailInProgress, "");
  EXPECT_EQ(data.partnerId, "0");
  EXPECT_EQ(data.clientVersion, "4.1.2");
  EXPECT_EQ(data.lastCleanupTime, 0u);
  EXPECT_EQ(data.lastProfileTime, 0u);
  EXPECT_EQ(data.mailServerProposal, nullptr);
  EXPECT_EQ(data.pimCounts, nullptr);

  EXPECT_EQ(data.upgradeAddress, "http://example.com/new.cab");
  EXPECT_EQ(data.publicMailboxes.size(), 1u);
  EXPECT_EQ(data.folders.size(), 1u);
  EXPECT_FALSE(data.catalogue->Empty());
  EXPECT_TRUE(data.lastRunFailed);
  EXPECT_EQ(data.sessionId, "SESSION");
}

// The two show flags are kept as well. They start out false, so finding them true afterwards means
// that ResetSystem did not write them, whereas alertType, noopInterval and firstLogin return to
// their defaults.
TEST(SettingsDataTest, ResettingTheSystemSettingsKeepsTheSignatureAndConfigSynced) {
  SettingsData data;
  data.system.alertType = 2;
  data.system.noopInterval = 30;
  data.system.firstLogin = false;
  data.system.showOriginal = data.system.showSignature = data.system.configSynced = true;
  data.system.signature = "—— 发自墨隼";
  data.ResetSystem();
  EXPECT_EQ(data.system.alertType, 0);
  EXPECT_EQ(data.system.noopInterval, 1);
  EXPECT_TRUE(data.system.firstLogin);
  EXPECT_TRUE(data.system.showOriginal && data.system.showSignature && data.system.configSynced);
  EXPECT_EQ(data.system.signature, "—— 发自墨隼");
}

TEST(SettingsDataTest, ServiceDefaultsReachTheUserRecordAndEveryLaterReset) {
  SettingsData data;
  // Has two effects: the current user record changes at once, and the values become the ones that
  // Reset restores in place of the built-in host and port 80.
  data.SetServiceDefaults("mail.example.org", 8080);
  EXPECT_EQ(data.user.server, "mail.example.org");
  EXPECT_EQ(data.user.port, 8080);
  data.user.server = "changed";
  data.Reset();
  EXPECT_EQ(data.user.server, "mail.example.org");
  EXPECT_EQ(data.user.port, 8080);
}

TEST(SettingsDataTest, AnAccountLimitOfZeroFromTheServiceIsStoredAsTwo) {
  SyncConfig sync;
  // Only 0 is mapped, to 2; the limits 1 and 5 are stored as received. The first element names the
  // pair type, and the braced ones after it take the same type.
  for (const auto& [received, stored] : {std::pair{0, 2}, {1, 1}, {5, 5}}) {
    sync.SetAccountLimitFromService(received);
    EXPECT_EQ(sync.accountLimit, stored);
  }
}

// The match is byte for byte: "a1" and "A1" are two accounts, a trailing space is not trimmed, and
// a mere prefix finds nothing.
TEST(SettingsDataTest, AccountsAreFoundByTheirExactIdentity) {
  SettingsData data;
  ASSERT_EQ(data.AddAccount(Account("a1")), S_OK);
  ASSERT_EQ(data.AddAccount(Account("A1")), S_OK);
  ASSERT_NE(data.FindAccount("A1"), nullptr);
  EXPECT_EQ(data.FindAccount("A1")->name, "name of A1");
  EXPECT_EQ(data.FindAccount("a1 "), nullptr);
  EXPECT_EQ(data.FindAccount("a"), nullptr);
}

TEST(SettingsDataTest, ReplacingAnAccountChangesOnlyTheMatchingOne) {
  SettingsData data;
  ASSERT_EQ(data.AddAccount(Account("a1", true)), S_OK);
  ASSERT_EQ(data.AddAccount(Account("a2")), S_OK);
  MailAccount changed = Account("a2");
  changed.address = "new@example.com";
  EXPECT_TRUE(data.ReplaceAccount(changed));
  EXPECT_EQ(data.accounts[1].address, "new@example.com");
  EXPECT_TRUE(data.accounts[0].isDefault);
  // An unknown identity gives false and adds nothing, so a caller that wants to insert has to call
  // AddAccount.
  EXPECT_FALSE(data.ReplaceAccount(Account("missing")));
  EXPECT_EQ(data.accounts.size(), 2u);
}

// The flag is cleared on the other accounts whether or not the identity is found. Replacing "a3"
// moves the default from "a1" to "a3"; replacing "missing" returns false and yet leaves no default
// at all, so a caller cannot take false to mean that nothing changed.
TEST(SettingsDataTest, ReplacingAsDefaultLeavesExactlyOneDefaultOrNone) {
  SettingsData data;
  for (const char* identity : {"a1", "a2", "a3"})
    ASSERT_EQ(data.AddAccount(Account(identity)), S_OK);
  data.accounts[0].isDefault = true;
  EXPECT_TRUE(data.ReplaceAccountAsDefault(Account("a3", true)));
  EXPECT_EQ(DefaultCount(data), 1);
  EXPECT_EQ(data.DefaultAccount(), &data.accounts[2]);

  EXPECT_FALSE(data.ReplaceAccountAsDefault(Account("missing", true)));
  EXPECT_EQ(DefaultCount(data), 0);
  EXPECT_EQ(data.DefaultAccount(), nullptr);
  EXPECT_EQ(data.accounts.size(), 3u);
}

// AddAccount does not clear the flag elsewhere, so two defaults can exist side by side. Removing
// "a2" promotes nobody: "a3" follows because it carried the flag already, and once it is gone
// there is no default.
TEST(SettingsDataTest, RemovingTheDefaultAccountLeavesNoDefault) {
  SettingsData data;
  ASSERT_EQ(data.AddAccount(Account("a1")), S_OK);
  ASSERT_EQ(data.AddAccount(Account("a2", true)), S_OK);
  ASSERT_EQ(data.AddAccount(Account("a3", true)), S_OK);
  EXPECT_EQ(data.DefaultAccount()->identity, "a2");  // the first flagged one
  EXPECT_TRUE(data.RemoveAccount("a2"));
  EXPECT_EQ(data.DefaultAccount()->identity, "a3");
  EXPECT_TRUE(data.RemoveAccount("a3"));
  EXPECT_EQ(data.DefaultAccount(), nullptr);
  EXPECT_FALSE(data.RemoveAccount("a3"));
  data.RemoveAllAccounts();
  EXPECT_TRUE(data.accounts.empty());
}

TEST(SettingsDataTest, FilterOperationsWorkByIdentity) {
  SettingsData data;
  ASSERT_EQ(data.AddFilter({"f1", 1, "a@example.com"}), S_OK);
  ASSERT_EQ(data.AddFilter({"f2", 2, "b@example.com"}), S_OK);
  EXPECT_TRUE(data.ReplaceFilter({"f1", 2, "c@example.com"}));
  // The replaced filter keeps its position in the list.
  EXPECT_EQ(data.filters[0].type, 2);
  EXPECT_EQ(data.filters[0].address, "c@example.com");
  EXPECT_FALSE(data.ReplaceFilter({"f9", 1, "x"}));
  EXPECT_TRUE(data.RemoveFilter("f1"));
  ASSERT_EQ(data.filters.size(), 1u);
  EXPECT_EQ(data.filters[0].identity, "f2");
  EXPECT_FALSE(data.RemoveFilter("f1"));
  data.RemoveAllFilters();
  EXPECT_TRUE(data.filters.empty());
}

TEST(SettingsDataTest, FoldersAppendAndNewsFlashCopiesEveryMember) {
  SettingsData data;
  ASSERT_EQ(data.AddFolder({"1", "a", 0, ""}), S_OK);
  ASSERT_EQ(data.AddFolder({"2", "b", 0, ""}), S_OK);
  EXPECT_EQ(data.folders.back().identity, "2");
  // The values are given by position, so this line depends on the member order of the structure.
  // Unlike Reset, the copy does carry spare over.
  data.CopyNewsFlash({"7", "0755", false, "8", "spare", false});
  EXPECT_EQ(data.newsFlash.weatherIdentity, "7");
  EXPECT_EQ(data.newsFlash.weatherCity, "0755");
  EXPECT_FALSE(data.newsFlash.weatherSubscribed);
  EXPECT_EQ(data.newsFlash.newsIdentity, "8");
  EXPECT_EQ(data.newsFlash.spare, "spare");
  EXPECT_FALSE(data.newsFlash.newsSubscribed);
}

TEST(SettingsTest, ThreadsThatTakeTheLockLoseNoChange) {
  Settings settings;
  constexpr int kThreads = 4;
  constexpr int kRounds = 2000;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&settings, t] {
      for (int i = 0; i < kRounds; ++i) {
        // Both locks are held until the end of the round, which makes the increment and the list
        // changes one step for the other threads. Without the lock, two threads could read the
        // same count and one addition would be lost.
        auto locked = settings.Lock();
        locked->statistics.fluxIn += 1;
        // The lock is recursive: a helper that locks again does not block.
        auto again = settings.Lock();
        again->accounts.push_back(Account("t" + std::to_string(t)));
        // Clearing the list beyond 8 entries makes the threads allocate and free its memory over
        // and over, where unguarded access would do damage.
        if (again->accounts.size() > 8) again->accounts.clear();
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  // 4 threads with 2000 rounds give 8000. The threads are joined before this, so the count is
  // final, and the temporary lock lasts until the comparison's argument has been read.
  EXPECT_EQ(settings.Lock()->statistics.fluxIn, std::uint64_t{kThreads * kRounds});
}

}  // namespace
}  // namespace orv
