#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "base/Log.h"
#include "config/SiteSettings.h"
#include "tests/support/LogScope.h"
#include "tests/support/TempDir.h"
#include "tests/unit/config/ConfigTestFiles.h"

namespace orv {
namespace {

using test::ReadFile;
using test::WriteFile;

void ExpectBuiltIn(const SiteSettings& site) {
  const SiteSettings builtIn;
  EXPECT_EQ(site.serviceHost, builtIn.serviceHost);
  EXPECT_EQ(site.servicePort, 80);
  EXPECT_EQ(site.tunnelPort, 443);
  EXPECT_EQ(site.wapProxyHost, "10.0.0.172");
  EXPECT_EQ(site.wapProxyPort, 80);
  EXPECT_EQ(site.probeUrl, builtIn.probeUrl);
  EXPECT_EQ(site.verificationSmsNumber, builtIn.verificationSmsNumber);
  EXPECT_EQ(site.maildir, "mail/");
  EXPECT_EQ(site.pimdir, "pim/");
  EXPECT_TRUE(site.cleanOldMail);
}

class SiteSettingsTest : public ::testing::Test {
 protected:
  void WriteSite(const std::string& content) { WriteFile(dir_.File(kSiteFile), content); }
  std::string Log() const { return ReadFile(dir_.File("log.txt")); }

  test::TempDir dir_;
  test::LogScope log_{dir_.path()};
};

TEST_F(SiteSettingsTest, BuiltInDefaultsAreSane) {
  const SiteSettings site;
  EXPECT_FALSE(site.serviceHost.empty());
  // rfind with position 0 matches only at the start of the text, which makes this a prefix check.
  EXPECT_EQ(site.probeUrl.rfind("http://", 0), 0u);
  EXPECT_FALSE(site.verificationSmsNumber.empty());
}

TEST_F(SiteSettingsTest, AMissingFileGivesTheDefaultsQuietly) {
  const SiteSettings site = LoadSiteSettings(dir_.path());
  ExpectBuiltIn(site);
  // The note names the file and the service used instead.
  ASSERT_EQ(site.notes.size(), 1u);
  EXPECT_EQ(site.notes[0], dir_.File(kSiteFile) + " does not exist; the built-in service " +
                               BuiltInServiceHost() + ":80 is used");
  EXPECT_FALSE(test::Exists(dir_.File(kSiteFile)));  // never written
  EXPECT_FALSE(test::Exists(dir_.File("log.txt")));
}

TEST_F(SiteSettingsTest, EveryValueIsTakenFromTheFile) {
  const std::string content =
      "<site>\n"
      "    <service_host value=\"mail.example.org\"/>\n"
      "    <service_port value=\"8080\"/>\n"
      "    <tunnel_port value=\"8443\"/>\n"
      "    <wap_proxy_host value=\"10.0.0.200\"/>\n"
      "    <wap_proxy_port value=\"3128\"/>\n"
      "    <probe_url value=\"http://10.1.1.1/probe\"/>\n"
      "    <verification_sms value=\"+8610658001\"/>\n"
      "    <maildir value=\"~/Mail/墨隼 stores/\"/>\n"
      "    <pimdir value=\"/home/ada/.local/share/vdirsyncer/\"/>\n"
      "    <clean_old_mail value=\"0\"/>\n"
      "</site>\n";
  WriteSite(content);
  const SiteSettings site = LoadSiteSettings(dir_.path());
  EXPECT_EQ(site.serviceHost, "mail.example.org");
  EXPECT_EQ(site.servicePort, 8080);
  EXPECT_EQ(site.tunnelPort, 8443);
  EXPECT_EQ(site.wapProxyHost, "10.0.0.200");
  EXPECT_EQ(site.wapProxyPort, 3128);
  EXPECT_EQ(site.probeUrl, "http://10.1.1.1/probe");
  EXPECT_EQ(site.verificationSmsNumber, "+8610658001");
  EXPECT_EQ(site.maildir, "~/Mail/墨隼 stores/");
  EXPECT_EQ(site.pimdir, "/home/ada/.local/share/vdirsyncer/");
  EXPECT_FALSE(site.cleanOldMail);
  EXPECT_TRUE(site.notes.empty());
  EXPECT_EQ(ReadFile(dir_.File(kSiteFile)), content);
  EXPECT_FALSE(test::Exists(dir_.File("log.txt")));
}

TEST_F(SiteSettingsTest, ABrokenFileGivesTheDefaultsAndOneLogLine) {
  const struct {
    const char* content;
    const char* fault;
  } cases[] = {{"not xml", "is not well-formed XML (line 1)"},
               {"", "is not well-formed XML (line 0)"},
               {"<site>\n<service_host value=\"x\">", "is not well-formed XML (line 2)"},
               {"<other/>", "has no <site> root element"}};
  for (const auto& [content, fault] : cases) {
    WriteSite(content);
    std::remove(dir_.File("log.txt").c_str());
    const SiteSettings site = LoadSiteSettings(dir_.path());
    ExpectBuiltIn(site);
    ASSERT_EQ(site.notes.size(), 1u) << content;
    EXPECT_EQ(site.notes[0], dir_.File(kSiteFile) + " " + fault + "; the built-in service " +
                                 BuiltInServiceHost() + ":80 is used");
    EXPECT_EQ(test::CountLines(Log()), 1) << content;
    EXPECT_EQ(ReadFile(dir_.File(kSiteFile)), content);  // left as it is
    EXPECT_FALSE(test::Exists(dir_.File("site.xml.broken")));
  }
}

// The value goes into the XML unescaped, so it must be valid inside a quoted attribute; control
// characters are given as character references.
struct InvalidCase {
  const char* element;
  const char* value;
};

void PrintTo(const InvalidCase& c, std::ostream* out) {
  *out << c.element << "=\"" << c.value << '"';
}

class SiteInvalidValueTest : public SiteSettingsTest,
                             public ::testing::WithParamInterface<InvalidCase> {};

TEST_P(SiteInvalidValueTest, KeepsTheDefaultAndNamesTheElementInTheLog) {
  // (tunnel_port carries a valid value in every case.)
  const InvalidCase& c = GetParam();
  WriteSite(std::string("<site><") + c.element + " value=\"" + c.value +
            "\"/><tunnel_port value=\"9443\"/></site>");
  const SiteSettings site = LoadSiteSettings(dir_.path());
  // The invalid value keeps its default; the valid one beside it is taken.
  const SiteSettings expected;
  EXPECT_EQ(site.tunnelPort, 9443);
  EXPECT_EQ(site.serviceHost, expected.serviceHost);
  EXPECT_EQ(site.servicePort, expected.servicePort);
  EXPECT_EQ(site.wapProxyHost, expected.wapProxyHost);
  EXPECT_EQ(site.wapProxyPort, expected.wapProxyPort);
  EXPECT_EQ(site.probeUrl, expected.probeUrl);
  EXPECT_EQ(site.verificationSmsNumber, expected.verificationSmsNumber);
  EXPECT_EQ(site.maildir, expected.maildir);
  EXPECT_EQ(site.pimdir, expected.pimdir);
  EXPECT_EQ(site.cleanOldMail, expected.cleanOldMail);
  EXPECT_NE(Log().find(c.element), std::string::npos);
  // The note names the file, the element and the value used instead.
  ASSERT_EQ(site.notes.size(), 1u);
  EXPECT_EQ(site.notes[0].rfind(
                dir_.File(kSiteFile) + ": the value of <" + c.element + "> is invalid; ", 0),
            0u)
      << site.notes[0];
}

INSTANTIATE_TEST_SUITE_P(
    Values, SiteInvalidValueTest,
    ::testing::Values(InvalidCase{"service_port", "0"}, InvalidCase{"service_port", "65536"},
                      InvalidCase{"service_port", "-80"}, InvalidCase{"wap_proxy_port", "80 80"},
                      InvalidCase{"wap_proxy_port", ""},
                      InvalidCase{"service_host", "evil.example&#13;&#10;X-Injected: 1"},
                      InvalidCase{"service_host", "a b"}, InvalidCase{"service_host", ""},
                      InvalidCase{"wap_proxy_host", "10.0.0.1/path"},
                      InvalidCase{"probe_url", "ftp://10.0.0.1/"},
                      InvalidCase{"probe_url", "http://10.0.0.1/a b"},
                      InvalidCase{"verification_sms", "1065a"}, InvalidCase{"verification_sms", ""},
                      InvalidCase{"maildir", ""}, InvalidCase{"maildir", "mail&#10;x"},
                      InvalidCase{"pimdir", ""}, InvalidCase{"pimdir", "pim&#9;x"},
                      InvalidCase{"clean_old_mail", "off"}, InvalidCase{"clean_old_mail", ""}));

}  // namespace
}  // namespace orv
