// Values of this installation that the client does not store itself: the
// service host and port, the push-tunnel port, the WAP gateway proxy, the
// probe URL, the verification SMS number, the mail directory, the folder of
// the contacts, calendar and tasks, and whether old mail is cleaned. Built-in
// defaults, optionally overridden by a read-only site.xml in the program
// directory:
//
//   <site>
//       <service_host value="mail.example.com"/>
//       <service_port value="80"/>
//       <tunnel_port value="443"/>
//       <wap_proxy_host value="10.0.0.172"/>
//       <wap_proxy_port value="80"/>
//       <probe_url value="http://10.0.0.172/"/>
//       <verification_sms value="10658000"/>
//       <maildir value="mail/"/>
//       <pimdir value="pim/"/>
//       <clean_old_mail value="1"/>
//   </site>
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orv {

inline constexpr char kSiteFile[] = "site.xml";

// The built-in service host (a build setting).
std::string BuiltInServiceHost();
// The built-in verification SMS number (a build setting).
std::string BuiltInVerificationSmsNumber();

struct SiteSettings {
  std::string serviceHost = BuiltInServiceHost();
  std::int32_t servicePort = 80;
  std::int32_t tunnelPort = 443;
  std::string wapProxyHost = "10.0.0.172";
  std::int32_t wapProxyPort = 80;
  std::string probeUrl = "http://10.0.0.172/";
  std::string verificationSmsNumber = BuiltInVerificationSmsNumber();
  // Where the message stores live: relative to the program directory,
  // absolute, or below the home directory ("~/").
  std::string maildir = "mail/";
  // Where the vdir tree of contacts, appointments and tasks lives, read as
  // `maildir` is (for instance a folder vdirsyncer already syncs). Its
  // index pim.db stays in the program directory.
  std::string pimdir = "pim/";
  // Whether the application's tick deletes old mail that the client stored
  // ("clean_time"); "0" switches that cleaning off (the reset's purge
  // stays).
  bool cleanOldMail = true;
  // What was wrong with site.xml, one sentence each naming the file: it is
  // missing, cannot be read, or a value is invalid. Empty when it was read
  // without a fault.
  std::vector<std::string> notes;
};

// Reads `dir` + "site.xml" (never writes it). A missing file gives the
// defaults and a note; a broken one the defaults, a note and one log line. Each value is
// checked (ports 1..65535, host names, an http URL, a phone number, a path
// without control characters, "0" or "1"); an
// invalid or absent value keeps its default, an invalid one is logged and
// noted.
SiteSettings LoadSiteSettings(const std::string& dir);

// A directory of the site settings, ending in "/": an absolute `directory`
// as it is, one starting with "~/" below $HOME, any other below
// `programDirectory` (which ends in "/").
std::string SiteDirectory(const std::string& programDirectory, const std::string& directory);

}  // namespace orv
