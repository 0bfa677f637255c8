#include "tests/support/MailServers.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tests/support/Eventually.h"
#include "tests/support/RunPython.h"
#include "tests/support/ScriptedPeer.h"

namespace orv::test {
namespace {

bool Run(const std::string& command) {
  return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

bool Answers(std::uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
  ::close(fd);
  return connected;
}

std::string UserName(uid_t uid) {
  const passwd* entry = ::getpwuid(uid);
  return entry != nullptr ? entry->pw_name : "nobody";
}

}  // namespace

std::string TestMessage(const std::string& from, const std::string& subject) {
  return "From: " + from + "\r\nTo: bob@localhost\r\nSubject: " + subject +
         "\r\nDate: Sat, 2 Jan 2027 10:00:00 +0000\r\nMessage-ID: <" + subject +
         "@test>\r\n\r\nHello from " + from + ".\r\n";
}

TestCa::TestCa(const std::string& dir) : dir_(dir) {
  std::ofstream(dir_ + "san.ext") << "subjectAltName=DNS:localhost,IP:127.0.0.1\n";
  ok_ = Run("openssl req -x509 -newkey rsa:2048 -nodes -keyout '" + dir_ + "ca.key' -out '" + dir_ +
            "ca.crt' -days 2 -subj /CN=OrvantideTestCA") &&
        Run("openssl req -newkey rsa:2048 -nodes -keyout '" + dir_ + "server.key' -out '" + dir_ +
            "server.csr' -subj /CN=localhost") &&
        Run("openssl x509 -req -in '" + dir_ + "server.csr' -CA '" + dir_ + "ca.crt' -CAkey '" +
            dir_ + "ca.key' -CAcreateserial -out '" + dir_ + "server.crt' -days 2 -extfile '" +
            dir_ + "san.ext'");
}

bool Dovecot::Installed() { return ::access("/usr/sbin/dovecot", X_OK) == 0; }

Dovecot::Dovecot(const std::string& dir, const TestCa& ca) : dir_(dir), caFile_(ca.CaFile()) {
  // The login and mail processes run as another user: they must reach it.
  ::chmod(dir_.c_str(), 0755);
  ::mkdir((dir_ + "run").c_str(), 0755);
  ::mkdir((dir_ + "home").c_str(), 0755);
  if (::geteuid() == 0) Run("chown dovecot:dovecot '" + dir_ + "home'");
  std::ofstream(dir_ + "passwd") << kUser << ":{PLAIN}" << kPassword << "\n";
  // A port found free may be taken by another test before Dovecot binds
  // it: then it ends at once, and new ports are tried.
  for (int attempt = 0; attempt < 5 && !ok_; ++attempt) ok_ = StartOnFreePorts(ca);
}

bool Dovecot::StartOnFreePorts(const TestCa& ca) {
  imap_ = static_cast<std::uint16_t>(UnusedLoopbackPort());
  imaps_ = static_cast<std::uint16_t>(UnusedLoopbackPort());
  pop3_ = static_cast<std::uint16_t>(UnusedLoopbackPort());
  pop3s_ = static_cast<std::uint16_t>(UnusedLoopbackPort());
  // Dovecot runs its login processes and mail as an unprivileged user.
  const bool root = ::geteuid() == 0;
  const std::string internal = root ? "dovecot" : UserName(::geteuid());
  const std::string login = root ? "dovenull" : internal;
  std::ofstream conf(dir_ + "dovecot.conf");
  conf << "base_dir = " << dir_ << "run\nstate_dir = " << dir_ << "run\n"
       << "log_path = " << dir_ << "dovecot.log\n"
       << "protocols = imap pop3\nlisten = 127.0.0.1\nssl = yes\n"
       << "ssl_cert = <" << ca.CertFile() << "\nssl_key = <" << ca.KeyFile() << "\n"
       << "disable_plaintext_auth = no\nauth_mechanisms = plain login\n"
       << "default_internal_user = " << internal << "\ndefault_internal_group = " << internal
       << "\ndefault_login_user = " << login << "\nfirst_valid_uid = 0\n"
       << "auth_verbose = yes\nauth_failure_delay = 0\n"
       << "passdb {\n  driver = passwd-file\n  args = scheme=PLAIN " << dir_ << "passwd\n}\n"
       << "userdb {\n  driver = static\n  args = uid=" << internal << " gid=" << internal
       << " home=" << dir_ << "home/%u\n}\n"
       << "mail_location = maildir:~/Maildir\nmailbox_idle_check_interval = 1 secs\n"
       << "service imap-login {\n  chroot =\n  inet_listener imap {\n    port = " << imap_
       << "\n  }\n  inet_listener imaps {\n    port = " << imaps_ << "\n  }\n}\n"
       << "service pop3-login {\n  chroot =\n  inet_listener pop3 {\n    port = " << pop3_
       << "\n  }\n  inet_listener pop3s {\n    port = " << pop3s_ << "\n  }\n}\n"
       << "service anvil {\n  chroot =\n}\n";
  conf.close();
  pid_ = ::fork();
  if (pid_ == 0) {
    ::execl("/usr/sbin/dovecot", "dovecot", "-F", "-c", (dir_ + "dovecot.conf").c_str(), nullptr);
    ::_exit(127);
  }
  // Until it answers on its ports, or has ended.
  bool ended = false;
  const bool answers = Eventually([&] {
    if (Answers(imap_) && Answers(pop3s_)) return true;
    int status = 0;
    ended = ::waitpid(pid_, &status, WNOHANG) == pid_;
    return ended;
  });
  if (ended) pid_ = -1;
  return answers && !ended;
}

Dovecot::~Dovecot() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  int status = 0;
  ::waitpid(pid_, &status, 0);
}

std::string Dovecot::Append(const std::string& message) const {
  const std::string script =
      "import imaplib, ssl, sys\n"
      "c = imaplib.IMAP4('127.0.0.1', " +
      std::to_string(imap_) +
      ")\n"
      "c.starttls(ssl.create_default_context(cafile='" +
      caFile_ +
      "'))\n"
      "c.login('" +
      kUser + "', '" + kPassword +
      "')\n"
      "c.append('INBOX', None, None, open(sys.argv[1], 'rb').read())\n"
      "c.logout()\n";
  static int appended = 0;
  const std::string file = dir_ + "append" + std::to_string(++appended) + ".eml";
  std::ofstream(file, std::ios::binary) << message;
  return RunPython(dir_ + "append.py", script, file);
}

int Dovecot::LogCount(const std::string& text, const std::string& also) const {
  std::ifstream log(dir_ + "dovecot.log");
  std::string line;
  int count = 0;
  while (std::getline(log, line))
    count += line.find(text) != std::string::npos && line.find(also) != std::string::npos;
  return count;
}

}  // namespace orv::test
