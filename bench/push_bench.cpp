// Push mail throughput and latency: `serve` as a child process on loopback,
// the client's application object (fsync on every message)
// registered and holding its push tunnel, and mail handed to the service
// with `deliver`, one process per mail, as a mail server would.
//
//   bench_push --service PATH [--mails 1000] [--size 10240] [--singles 20]
//
// Prints the mails per second for the whole batch (delivered, announced on
// the tunnel, listed, fetched and written into the Maildir), and for single
// mails the time from `deliver` returning to the message file in new/.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "app/OrvantideApp.h"
#include "bench/BenchProcess.h"
#include "device/IMailAlert.h"
#include "events/Events.h"
#include "events/Messages.h"
#include "platform/LogSink.h"
#include "platform/ThreadMessageTarget.h"

namespace {

using orv::bench::MsSince;
using orv::bench::Spawn;

namespace fs = std::filesystem;
using SteadyClock = std::chrono::steady_clock;

// `deliver USER` with `message` on its standard input; its exit code.
int Deliver(const std::string& binary, const std::string& data, const std::string& message) {
  // Close-on-exec, so that the child's only copy of the pipe is its input
  // and it sees the end of the message.
  int in[2];
  if (::pipe2(in, O_CLOEXEC) != 0) return -1;
  const pid_t child = Spawn(binary, {"deliver", "bench_user", "--data", data}, nullptr, in[0]);
  ::close(in[0]);
  for (std::size_t done = 0; child > 0 && done < message.size();) {
    const ssize_t n = ::write(in[1], message.data() + done, message.size() - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  ::close(in[1]);
  int status = 0;
  if (child <= 0 || ::waitpid(child, &status, 0) != child) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Builds a mail of exactly `size` bytes: headers, as many whole lines as fit, then filler. For
// number 0 and size 10240 the headers take 109 bytes, 151 lines of 67 bytes bring it to 10226, and
// 14 'x' complete it.
std::string Mail(int number, std::size_t size) {
  std::string message = "From: sender@example.com\r\nTo: bench@example.com\r\nSubject: mail " +
                        std::to_string(number) +
                        "\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n";
  std::string line = "0123456789 the quick brown fox jumps over the lazy dog 0123456789\r\n";
  while (message.size() + line.size() <= size) message += line;
  // The subtraction is unsigned, so `size` must not be below the header length; the lower limit of
  // 512 on --size keeps it so.
  message.append(size - message.size(), 'x');
  return message;
}

// A directory that does not exist yet counts as 0, because the iterator built with an error code
// is then the end iterator. The waits in main can therefore start before the first mail has
// created the folder.
std::size_t CountFiles(const std::string& dir) {
  std::size_t count = 0;
  std::error_code ignored;
  for (auto it = fs::directory_iterator(dir, ignored); it != fs::directory_iterator(); ++it)
    ++count;
  return count;
}

// The files of `dir` in name order, each a whole mail.
std::vector<std::string> MailsIn(const std::string& dir) {
  std::vector<fs::path> paths;
  for (const auto& entry : fs::directory_iterator(dir)) paths.push_back(entry.path());
  std::sort(paths.begin(), paths.end());
  std::vector<std::string> mails;
  for (const fs::path& path : paths) {
    std::ifstream in(path, std::ios::binary);
    mails.emplace_back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  return mails;
}

// Reads the whole file on every call, which suits a polling loop at startup but not a timed
// section. A log that is not there yet reads as empty, so the text is simply not found.
bool LogHas(const std::string& path, const std::string& text) {
  std::ifstream in(path);
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return content.find(text) != std::string::npos;
}

// Stands in for the real alert, so that a thousand arriving mails cause no sound or vibration
// during the run.
class SilentAlert final : public orv::IMailAlert {
 public:
  void PlayAlert(orv::AlertRequest) override {}
  void Vibrate() override {}
};

}  // namespace

int main(int argc, char** argv) {
  std::string binary;
  int mails = 1000;
  std::size_t size = 10240;
  int singles = 20;
  CLI::App app("push mail throughput and latency");
  app.add_option("--service", binary, "the orvantide-service program")->required();
  app.add_option("--mails", mails, "mails in the batch")->check(CLI::PositiveNumber);
  app.add_option("--size", size, "bytes per mail")->check(CLI::Range(512, 1 << 22));
  app.add_option("--singles", singles, "single mails timed one by one")->check(CLI::PositiveNumber);
  bool waiting = false;
  app.add_flag("--waiting", waiting,
               "deliver the batch while the client is stopped, then time its start until every "
               "mail is in the Maildir");
  std::string from;
  app.add_option("--from", from, "deliver the files of this directory, in name order, as the batch")
      ->check(CLI::ExistingDirectory);
  CLI11_PARSE(app, argc, argv);
  std::vector<std::string> batchMails;
  if (!from.empty()) {
    batchMails = MailsIn(from);
    mails = static_cast<int>(batchMails.size());
  } else {
    for (int i = 0; i < mails; ++i) batchMails.push_back(Mail(i, size));
  }
  ::signal(SIGPIPE, SIG_IGN);

  char pattern[] = "/tmp/orvantide-bench-push.XXXXXX";
  const std::string work = std::string(::mkdtemp(pattern)) + "/";
  const std::string data = work + "service";
  const std::string client = work + "client/";
  fs::create_directories(client);

  int out = -1;
  const pid_t serve = Spawn(binary,
                            {"serve", "--data", data, "--listen", "127.0.0.1:0", "--tunnel",
                             "127.0.0.1:0", "--proxy", "127.0.0.1:0", "--quiet"},
                            &out);
  std::string first;
  for (char c; ::read(out, &c, 1) == 1 && c != '\n';) first += c;
  std::smatch match;
  const std::regex listening(
      R"(http=127\.0\.0\.1:(\d+) tunnel=127\.0\.0\.1:(\d+) proxy=127\.0\.0\.1:(\d+))");
  if (serve < 0 || !std::regex_search(first, match, listening)) {
    std::fprintf(stderr, "serve did not start: %s\n", first.c_str());
    return 1;
  }
  std::ofstream(client + "site.xml")
      << "<site><service_host value=\"127.0.0.1\"/><service_port "
         "value=\""
      << match[1] << "\"/><tunnel_port value=\"" << match[2] << "\"/></site>\n";

  orv::FileLogSink log(client);
  orv::SetLogSink(&log);
  std::atomic<orv::MessageParam> registered{-1};
  auto screen = std::make_shared<orv::ThreadMessageTarget>(
      [&](std::uint32_t message, orv::MessageParam wParam, orv::MessageParam) -> orv::MessageParam {
        if (message == orv::UM_REQUEST_DONE) registered = wParam;
        return 0;
      });
  const orv::WindowHandle handle = orv::MessageRegistry::Instance().Register("BenchScreen", screen);
  const auto startClient = [&] {
    orv::AppOptions options;
    options.programDirectory = client;
    options.alert = std::make_unique<SilentAlert>();
    auto started = std::make_unique<orv::OrvantideApp>(std::move(options));
    if (started->Initialize() != orv::S_OK) {
      std::fprintf(stderr, "the client could not start\n");
      std::exit(1);
    }
    return started;
  };
  auto application = startClient();
  if (application->GetEventReporter().PostEvent(std::make_unique<orv::EventRegister>(
          "bench_user", "bench-password", handle)) != orv::S_OK) {
    std::fprintf(stderr, "the registration could not be queued\n");
    return 1;
  }
  const auto deadline = SteadyClock::now() + std::chrono::seconds(30);
  while ((registered == -1 || !LogHas(data + "/service.log", "tunnel: open for bench")) &&
         SteadyClock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (registered != 0) {
    std::fprintf(stderr, "no registration (%lld)\n", static_cast<long long>(registered.load()));
    return 1;
  }
  const std::string inbox = application->GetMailDirectory() + "墨隼/new/";

  // The batch: delivered one after the other while the client fetches, or
  // with --waiting while it is stopped, timed from its start.
  if (waiting) application.reset();
  auto start = SteadyClock::now();
  int refused = 0;
  for (const std::string& mail : batchMails) refused += Deliver(binary, data, mail) != 0;
  const auto delivered = SteadyClock::now();
  const double deliverMs = MsSince(start, delivered);
  if (waiting) {
    start = SteadyClock::now();
    application = startClient();
    if (application->StartService() != orv::S_OK) {
      std::fprintf(stderr, "the client's service could not start\n");
      return 1;
    }
  }
  while (CountFiles(inbox) < static_cast<std::size_t>(mails - refused) &&
         SteadyClock::now() < start + std::chrono::minutes(10)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  const auto fetched = SteadyClock::now();
  const std::size_t batch = CountFiles(inbox);

  // Single mails: from `deliver` returning to the file in new/.
  const int watch = ::inotify_init1(IN_CLOEXEC);
  ::inotify_add_watch(watch, inbox.c_str(), IN_MOVED_TO | IN_CREATE);
  std::vector<double> latencies;
  for (int i = 0; i < singles; ++i) {
    const std::size_t before = CountFiles(inbox);
    if (Deliver(binary, data, Mail(mails + i, size)) != 0) continue;
    const auto returned = SteadyClock::now();
    while (CountFiles(inbox) <= before) {
      pollfd p = {watch, POLLIN, 0};
      if (::poll(&p, 1, 10000) <= 0) break;
      char events[4096];
      if (::read(watch, events, sizeof(events)) < 0) break;
    }
    latencies.push_back(MsSince(returned, SteadyClock::now()));
  }
  ::close(watch);
  std::sort(latencies.begin(), latencies.end());

  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  std::printf("batch: %d mails of %zu bytes, %d refused, %zu in the Maildir\n", mails, size,
              refused, batch);
  std::printf("  deliver, one process per mail: %.1f mails/s (%.2f s)\n",
              mails * 1000.0 / deliverMs, deliverMs / 1000);
  std::printf(waiting ? "  waiting at the service -> client Maildir: %.1f mails/s (%.2f s)\n"
                      : "  delivered and fetched into the Maildir: %.1f mails/s (%.2f s)\n",
              static_cast<double>(batch) * 1000.0 / MsSince(start, fetched),
              MsSince(start, fetched) / 1000);
  if (!latencies.empty()) {
    std::printf(
        "single mails (%zu): deliver returned -> file in new/: median %.1f ms, max %.1f ms\n",
        latencies.size(), latencies[latencies.size() / 2], latencies.back());
  }
  std::printf("client peak resident memory: %ld KiB\n", usage.ru_maxrss);

  application.reset();
  orv::MessageRegistry::Instance().Unregister(handle);
  orv::SetLogSink(nullptr);
  ::kill(serve, SIGTERM);
  int status = 0;
  ::waitpid(serve, &status, 0);
  std::error_code ignored;
  fs::remove_all(work, ignored);
  return 0;
}
