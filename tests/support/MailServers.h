// Real mail servers for the gateway's tests, started on loopback in a
// temporary directory: a test CA and a server certificate for "localhost"
// made with openssl, and Dovecot (IMAP and POP3, each plain with STARTTLS
// and with TLS from the start) with one test user.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

namespace orv::test {

class TestCa {
 public:
  // Makes the CA and the server's key and certificate in `dir`.
  explicit TestCa(const std::string& dir);
  bool Ok() const { return ok_; }
  std::string CaFile() const { return dir_ + "ca.crt"; }
  std::string CertFile() const { return dir_ + "server.crt"; }
  std::string KeyFile() const { return dir_ + "server.key"; }

 private:
  std::string dir_;
  bool ok_ = false;
};

class Dovecot {
 public:
  static constexpr const char* kUser = "bob";
  static constexpr const char* kPassword = "bob-secret";

  static bool Installed();
  // Writes the configuration into `dir` and starts the server; Ok() once
  // its IMAP port answers.
  Dovecot(const std::string& dir, const TestCa& ca);
  ~Dovecot();
  Dovecot(const Dovecot&) = delete;
  Dovecot& operator=(const Dovecot&) = delete;

  bool Ok() const { return ok_; }
  std::uint16_t Imap() const { return imap_; }    // STARTTLS offered
  std::uint16_t Imaps() const { return imaps_; }  // TLS from the start
  std::uint16_t Pop3() const { return pop3_; }    // STLS offered
  std::uint16_t Pop3s() const { return pop3s_; }
  // Appends a message to the test user's INBOX over IMAP; "" or what failed.
  std::string Append(const std::string& message) const;
  // Lines of Dovecot's log that hold `text` (and `also`, when given).
  int LogCount(const std::string& text, const std::string& also = "") const;

 private:
  bool StartOnFreePorts(const TestCa& ca);

  std::string dir_;
  std::string caFile_;
  std::uint16_t imap_ = 0, imaps_ = 0, pop3_ = 0, pop3s_ = 0;
  pid_t pid_ = -1;
  bool ok_ = false;
};

// A small message from `from` with `subject`.
std::string TestMessage(const std::string& from, const std::string& subject);

}  // namespace orv::test
