#include "service/cli/ServeCommand.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <ostream>
#include <thread>

#include "platform/LogSink.h"
#include "service/families/Providers.h"
#include "service/net/DescriptorLimit.h"
#include "service/net/Service.h"

namespace orv::service {
namespace {

constexpr const char* kHelp = R"(Usage: orvantide-service serve --data DIR [options]

Runs the stand-in push-mail service until SIGINT or SIGTERM (it stops within
two seconds, abandoning work still running). Once all ports are bound it
prints one line, for example
  listening http=127.0.0.1:8080 tunnel=127.0.0.1:8443 proxy=127.0.0.1:8081

Options:
  --data DIR             data directory (created when missing): service.db, service.log
  --listen HOST:PORT     service port, HTTP POST of /mxml.groovy (default 127.0.0.1:8080)
  --tunnel HOST:PORT     push-tunnel port (default 127.0.0.1:8443)
  --proxy HOST:PORT      WAP-gateway stand-in, HTTP proxy (default 127.0.0.1:8081)
                         Addresses must be loopback (127.x.x.x); port 0 picks a free port.
  --keepalive SECONDS    empty line on a quiet tunnel after this long (default 60)
  --session-idle SECONDS a session unused this long expires (default 3600)
  --conn-idle SECONDS    longest silence before a request's first byte or between two
                         reads (default 30)
  --head-time SECONDS    a request's head must be complete this long after its first
                         byte (default 10)
  --min-body-rate BYTES  bytes a second a request body must keep up after 10 seconds
                         of grace (default 1024; 0: no minimum)
  --max-connections N    open connections per port (default 4096); the three ports
                         share what the descriptor limit holds (logged at start)
  --max-per-peer N       open connections per port from one address (default: all
                         but an eighth of --max-connections)
  --memory-budget BYTES  memory that all requests together may hold: bodies, decoded
                         parts, documents (default 536870912)
  --max-request BYTES    largest request body (default 16777216)
  --max-header BYTES     largest request head (default 16384)
  --sendmail PATH        a sendmail-compatible program (absolute path) that takes the
                         mail users send to addresses outside the service; without it
                         such mail waits in the outgoing queue (outbox list). It runs
                         off the requests; exit 75 or a time-out tries again later
                         (outbox list shows when), another failure tells the sender
  --sendmail-timeout SECONDS  the program is killed after this long (default 60)
  --collect              collect the users' mailboxes: IMAP with IDLE, POP3; each
                         account's status follows what its server does
  --poll SECONDS         between POP3 rounds, and between NOOPs on an IMAP server
                         without IDLE (default 300)
  --ca-file FILE         CA certificates (PEM) that mail servers' certificates may
                         chain to, beside the system's
  --no-extensions        answer logins as a service that offers nothing beyond the
                         basic protocol (no Message-IDs of sent mail, no request limit,
                         no threading headers or attachment types in mail)
  --log-max-bytes BYTES  service.log beyond this becomes service.log.1 (default 67108864);
                         run by systemd with stderr to the journal, the log goes there
  --max-reports N        error reports one user may send a day (default 20)
  --max-report-bytes BYTES  their log bytes a day (default 8388608)
  --max-queued N         mail of one user waiting for the mail system at once (default 100)
  --max-queued-bytes BYTES  its bytes (default 67108864)
  --quiet                log to DATA/service.log only, not to stderr
)";

const std::vector<OptionSpec> kSpecs = {
    {"data", true},          {"listen", true},           {"tunnel", true},
    {"proxy", true},         {"keepalive", true},        {"session-idle", true},
    {"conn-idle", true},     {"max-connections", true},  {"max-request", true},
    {"max-header", true},    {"max-per-peer", true},     {"memory-budget", true},
    {"sendmail", true},      {"quiet", false},           {"no-extensions", false},
    {"head-time", true},     {"min-body-rate", true},    {"sendmail-timeout", true},
    {"log-max-bytes", true}, {"max-reports", true},      {"max-report-bytes", true},
    {"max-queued", true},    {"max-queued-bytes", true}, {"collect", false},
    {"poll", true},          {"ca-file", true}};

constexpr double kMaxSeconds = 365.0 * 24 * 3600;
// SIGTERM ends `serve` within two seconds; this leaves room for the exit.
constexpr std::int64_t kStopLimitMs = 1500;

bool ReadEndpoint(const ParsedArgs& args, const char* name, Endpoint& out, std::string& error) {
  const std::string* text = args.Value(name);
  if (text == nullptr || ParseEndpoint(*text, out, error)) return true;
  error = std::string("--") + name + ": " + error;
  return false;
}

bool ReadSeconds(const ParsedArgs& args, const char* name, std::int64_t& ms, std::string& error) {
  const std::string* text = args.Value(name);
  if (text == nullptr || ParseSeconds(*text, kMaxSeconds, ms)) return true;
  error = std::string("--") + name + " needs a number of seconds above 0, got '" + *text + "'";
  return false;
}

bool ReadCount(const ParsedArgs& args, const char* name, std::uint64_t min, std::uint64_t max,
               std::size_t& out, std::string& error) {
  const std::string* text = args.Value(name);
  std::uint64_t value = 0;
  if (text == nullptr) return true;
  if (!ParseCount(*text, min, max, value)) {
    error = std::string("--") + name + " needs a whole number from " + std::to_string(min) +
            " to " + std::to_string(max) + ", got '" + *text + "'";
    return false;
  }
  out = static_cast<std::size_t>(value);
  return true;
}

bool ReadOptions(const ParsedArgs& args, ServiceOptions& o, std::string& error) {
  return ReadEndpoint(args, "listen", o.listen, error) &&
         ReadEndpoint(args, "tunnel", o.tunnel, error) &&
         ReadEndpoint(args, "proxy", o.proxy, error) &&
         ReadSeconds(args, "keepalive", o.keepAliveMs, error) &&
         ReadSeconds(args, "session-idle", o.sessionIdleMs, error) &&
         ReadSeconds(args, "conn-idle", o.http.idleMs, error) &&
         ReadSeconds(args, "head-time", o.http.headMs, error) &&
         ReadSeconds(args, "sendmail-timeout", o.sendmailTimeoutMs, error) &&
         ReadCount(args, "min-body-rate", 0, 1u << 30, o.http.minBodyBytesPerSecond, error) &&
         ReadSeconds(args, "poll", o.pollMs, error) &&
         ReadCount(args, "max-connections", 1, 100000, o.maxConnections, error) &&
         ReadCount(args, "max-per-peer", 1, 100000, o.maxPerPeer, error) &&
         ReadCount(args, "memory-budget", 16u << 20, 1ull << 40, o.memoryBudget, error) &&
         ReadCount(args, "max-request", 1024, 1u << 30, o.http.maxBodyBytes, error) &&
         ReadCount(args, "max-header", 256, 1u << 20, o.http.maxHeadBytes, error) &&
         ReadCount(args, "log-max-bytes", 1u << 16, 1ull << 40, o.logMaxBytes, error) &&
         ReadCount(args, "max-reports", 0, 100000, o.maxReportsPerDay, error) &&
         ReadCount(args, "max-report-bytes", 0, 1ull << 40, o.maxReportBytesPerDay, error) &&
         ReadCount(args, "max-queued", 0, 100000, o.maxQueuedMails, error) &&
         ReadCount(args, "max-queued-bytes", 0, 1ull << 40, o.maxQueuedBytes, error);
}

// systemd names the journal's stream in JOURNAL_STREAM ("DEVICE:INODE");
// only when stderr is that stream does the log go there.
bool StderrIsTheJournal() {
  const char* stream = std::getenv("JOURNAL_STREAM");
  struct stat info {};
  if (stream == nullptr || ::fstat(STDERR_FILENO, &info) != 0) return false;
  const std::string expected = std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
  return expected == stream;
}

// Blocks the stop signals in every thread (the service's threads inherit
// the mask), so that they are taken only by sigwait below.
bool BlockStopSignals(sigset_t& set) {
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  ::signal(SIGPIPE, SIG_IGN);
  return ::pthread_sigmask(SIG_BLOCK, &set, nullptr) == 0;
}

// Work that is running when the signal comes (a password hash, a large
// document) is not waited for beyond the limit: the process ends, and the
// database, whose every change is one transaction, stays consistent.
void StopWithin(Service& service, std::int64_t limitMs, Console& console) {
  std::mutex mutex;
  std::condition_variable stopped;
  bool done = false;
  std::thread watchdog([&] {
    std::unique_lock<std::mutex> lock(mutex);
    if (!stopped.wait_for(lock, std::chrono::milliseconds(limitMs), [&] { return done; })) {
      service.NoteAbandoned();
      console.out.flush();
      std::_Exit(kExitOk);
    }
  });
  service.Stop();
  {
    std::lock_guard<std::mutex> guard(mutex);
    done = true;
  }
  stopped.notify_all();
  watchdog.join();
}

// Runs the service until a stop signal; its threads have ended on return.
int Serve(const ServiceOptions& options, sigset_t& stopSignals, Console& console) {
  RaiseDescriptorLimit();
  Service service(options);
  std::string error;
  if (service.Start(error) != S_OK) return Failure(console, error);
  console.out << "listening " << service.Bound().Text() << std::endl;
  int received = 0;
  while (::sigwait(&stopSignals, &received) != 0) {
  }
  StopWithin(service, kStopLimitMs, console);
  return kExitOk;
}

}  // namespace

int ParseServeOptions(const std::vector<std::string>& args, Console& console,
                      ServiceOptions& options, bool& help) {
  ParsedArgs parsed;
  std::string error;
  if (!ParseArgs(args, kSpecs, parsed, error)) return UsageError(console, "serve", error);
  help = parsed.help;
  if (help) {
    console.out << kHelp;
    return kExitOk;
  }
  if (!parsed.positional.empty()) {
    return UsageError(console, "serve", "unexpected argument '" + parsed.positional[0] + "'");
  }
  const std::string* data = parsed.Value("data");
  if (data == nullptr || data->empty())
    return UsageError(console, "serve", "--data DIR is required");
  options.dataDir = *data;
  options.logToStderr = !parsed.Flag("quiet");
  options.logToJournal = StderrIsTheJournal();
  options.announceExtensions = !parsed.Flag("no-extensions");
  if (!ReadOptions(parsed, options, error)) return UsageError(console, "serve", error);
  options.collect = parsed.Flag("collect");
  if (const std::string* caFile = parsed.Value("ca-file")) {
    if (caFile->empty() || ::access(caFile->c_str(), R_OK) != 0) {
      return UsageError(console, "serve", "--ca-file needs a readable file");
    }
    options.caFile = *caFile;
  }
  if (const std::string* sendmail = parsed.Value("sendmail")) {
    if (sendmail->empty() || sendmail->front() != '/' || ::access(sendmail->c_str(), X_OK) != 0) {
      return UsageError(console, "serve", "--sendmail needs the absolute path of a program");
    }
    options.sendmailPath = *sendmail;
  }
  return kExitOk;
}

int RunServe(const std::vector<std::string>& args, Console& console) {
  ServiceOptions options;
  bool help = false;
  const int parsed = ParseServeOptions(args, console, options, help);
  if (parsed != kExitOk || help) return parsed;
  std::string error;
  if (UseServerSettings(options.dataDir, error) != S_OK) return Failure(console, error);
  sigset_t stopSignals;
  if (!BlockStopSignals(stopSignals)) return Failure(console, "cannot block SIGINT and SIGTERM");
  // The client's container code logs through log.txt; keep it in DATA.
  FileLogSink log(WithSlash(options.dataDir));
  ILogSink* replaced = SetLogSink(&log);
  const int code = Serve(options, stopSignals, console);
  SetLogSink(replaced);
  return code;
}

}  // namespace orv::service
