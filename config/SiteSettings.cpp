/*
 * Builds the site settings from built-in defaults and an optional site.xml, and resolves the
 * directories named there. LoadSiteSettings parses the file and hands its root to TakeSite, which
 * checks one child element after another and overwrites a default only with a valid value.
 * Problems do not stop the start: they collect as sentences in notes, which the caller receives
 * with the settings.
 */
#include "config/SiteSettings.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "base/Log.h"
#include "config/XmlFile.h"
#include "config/XmlValues.h"
#include "platform/AtomicFile.h"
#include "platform/UrlText.h"

#ifndef ORV_DEFAULT_SERVICE_HOST
#error "ORV_DEFAULT_SERVICE_HOST must be defined by the build (config/CMakeLists.txt)"
#endif
#ifndef ORV_VERIFICATION_SMS_NUMBER
#error "ORV_VERIFICATION_SMS_NUMBER must be defined by the build (config/CMakeLists.txt)"
#endif

namespace orv {
namespace {

using tinyxml2::XMLElement;

constexpr std::size_t kSiteFileLimit = 64 * 1024;

bool IsHostName(std::string_view text) {
  return !text.empty() && text.size() <= 253 && std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '-';
  });
}

// An http URL without spaces or control characters (it is passed on as is).
bool IsProbeUrl(std::string_view text) { return IsWebUrl(text, WebSchemes::kHttp, 1024); }

// A leading plus sign is dropped before the checks, so it does not count towards the 20 digits,
// and a lone "+" is rejected as empty.
bool IsPhoneNumber(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  return !text.empty() && text.size() <= 20 &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The cast matters where char is signed: bytes of UTF-8 names from 0x80 up would be negative
// there, compare below 0x20 and be refused.
bool IsDirectoryPath(std::string_view text) {
  return !text.empty() && text.size() <= 4096 && std::all_of(text.begin(), text.end(), [](char c) {
    return static_cast<unsigned char>(c) >= 0x20 && c != 0x7F;
  });
}

// Takes the `value` of child `name` into `out` when it passes `valid`; an
// invalid value keeps the default and is logged (by name only).
void Invalid(const char* name, const std::string& kept, SiteSettings& site) {
  logPair("site.xml: invalid value ignored: ", name);
  site.notes.push_back("the value of <" + std::string(name) + "> is invalid; " + kept + " is used");
}

template <class Valid>
void TakeText(const XMLElement& root, const char* name, Valid valid, std::string& out,
              SiteSettings& site) {
  // An absent element is normal and stays silent, while one that is present without a `value`
  // attribute counts as invalid. Only the first element of a name is looked at.
  const XMLElement* element = root.FirstChildElement(name);
  if (element == nullptr) return;
  const char* value = element->Attribute("value");
  if (value != nullptr && valid(std::string_view(value))) {
    out = value;
  } else {
    Invalid(name, "\"" + out + "\"", site);
  }
}

void TakePort(const XMLElement& root, const char* name, std::int32_t& out, SiteSettings& site) {
  const XMLElement* element = root.FirstChildElement(name);
  if (element == nullptr) return;
  const std::int32_t port = ParseInt32(element->Attribute("value"));
  // The range check also turns away numbers that parse well, such as 0 or 70000; `out` then still
  // holds the default that the note quotes.
  if (port >= 1 && port <= 65535) {
    out = port;
  } else {
    Invalid(name, std::to_string(out) + " (a port from 1 to 65535)", site);
  }
}

bool IsSwitch(std::string_view text) { return text == "0" || text == "1"; }

void TakeSite(const XMLElement& root, SiteSettings& site) {
  TakeText(root, "service_host", IsHostName, site.serviceHost, site);
  TakePort(root, "service_port", site.servicePort, site);
  TakePort(root, "tunnel_port", site.tunnelPort, site);
  TakeText(root, "wap_proxy_host", IsHostName, site.wapProxyHost, site);
  TakePort(root, "wap_proxy_port", site.wapProxyPort, site);
  TakeText(root, "probe_url", IsProbeUrl, site.probeUrl, site);
  TakeText(root, "verification_sms", IsPhoneNumber, site.verificationSmsNumber, site);
  TakeText(root, "maildir", IsDirectoryPath, site.maildir, site);
  TakeText(root, "pimdir", IsDirectoryPath, site.pimdir, site);
  // The switch travels as text so that TakeText can check and note it like the other values.
  // Starting from the current setting keeps it when the element is absent or invalid: true becomes
  // "1", stays "1" and is true again.
  std::string clean = site.cleanOldMail ? "1" : "0";
  TakeText(root, "clean_old_mail", IsSwitch, clean, site);
  site.cleanOldMail = clean == "1";
}

}  // namespace

std::string BuiltInServiceHost() { return ORV_DEFAULT_SERVICE_HOST; }

std::string BuiltInVerificationSmsNumber() { return ORV_VERIFICATION_SMS_NUMBER; }

SiteSettings LoadSiteSettings(const std::string& dir) {
  SiteSettings site;
  const std::string path = dir + kSiteFile;
  // Composed before the file is read, so the notes below name the defaults.
  const std::string builtIn =
      "the built-in service " + site.serviceHost + ":" + std::to_string(site.servicePort);
  if (FileMissing(path)) {
    site.notes.push_back(path + " does not exist; " + builtIn + " is used");
    return site;
  }
  // Stands as the cause unless a later step replaces it with a more exact one.
  std::string fault = "could not be read";
  const bool taken = WithoutThrowing([&] {
    std::string text;
    tinyxml2::XMLDocument document;
    if (!ReadWholeFile(path, text, kSiteFileLimit)) return false;
    if (document.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) {
      fault = "is not well-formed XML (line " + std::to_string(document.ErrorLineNum()) + ")";
      return false;
    }
    const XMLElement* root = document.RootElement();
    if (root == nullptr || std::string_view(root->Name()) != "site") {
      fault = "has no <site> root element";
      return false;
    }
    // Values are gathered in a separate object and moved to `site` only at the end, so a failure
    // halfway leaves pure defaults and not a mixture.
    SiteSettings read;
    TakeSite(*root, read);
    // Invalid does not know the path, so it is put in front of its notes here.
    for (std::string& note : read.notes) note = path + ": " + note;
    site = std::move(read);
    return true;
  });
  if (!taken) {
    logText("site.xml could not be read; the built-in settings are used");
    site.notes.push_back(path + " " + fault + "; " + builtIn + " is used");
  }
  return site;
}

std::string SiteDirectory(const std::string& programDirectory, const std::string& directory) {
  std::string resolved = directory;
  const char* home = std::getenv("HOME");
  // With HOME=/home/user, "~/mail" loses only the tilde and becomes "/home/user/mail". If HOME is
  // unset or not absolute, the next branch places the text below the program directory like any
  // relative path.
  if (resolved.rfind("~/", 0) == 0 && home != nullptr && *home == '/') {
    resolved = std::string(home) + resolved.substr(1);
  } else if (resolved.empty() || resolved.front() != '/') {
    resolved = programDirectory + resolved;
  }
  // back() needs a non-empty string. An empty `directory` has become `programDirectory` by now,
  // which ends in "/".
  if (resolved.back() != '/') resolved += '/';
  return resolved;
}

}  // namespace orv
