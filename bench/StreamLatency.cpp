// How late the sentences of a live stream come out of `vantrel-cli -`: each
// sentence's latency runs from the write that completed its line end into
// the tool's standard input to the read that brought it out of its standard
// output. Three feeds, as a receiver sends them:
//   quiet      one sentence a second, nothing between
//   trickle    one sentence a second, and 4 bytes of a binary record every 20 ms
//   saturated  a full 9600-baud link: 10 bytes every 10 ms, a sentence and
//              30 binary bytes in turn
// Prints one line per feed: name, worst and median latency in ms, sentences.
//   stream_latency PROGRAM SECONDS

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

using TClock = std::chrono::steady_clock;

const std::string Sentence = "$GNGGA,193334.00,4404.13124,N,12118.84810,W,1,12,0.62,1139.9,M,-21.3,M,,*49\r\n";
// A byte of a binary record: not printable, so no sentence's.
constexpr char BinaryByte = '\xB5';
const std::string Binary(30, BinaryByte);

struct TFeed {
  const char* Name;
  std::chrono::milliseconds Step;  // between two writes
  // The bytes of each write, in turn.
  std::vector<std::string> Writes;
};

// One sentence and then binary bytes (or nothing) until a second has passed.
TFeed SentenceEverySecond(const char* name, std::size_t binaryBytes, std::chrono::milliseconds step) {
  TFeed feed{name, step, {Sentence}};
  const auto steps = std::chrono::seconds(1) / step;
  for (long i = 1; i < steps; ++i) feed.Writes.push_back(std::string(binaryBytes, BinaryByte));
  return feed;
}

// The link's bytes cut into writes of 10.
TFeed Saturated() {
  const std::string stream = Sentence + Binary;
  TFeed feed{"saturated", std::chrono::milliseconds(10), {}};
  for (std::size_t at = 0; at < stream.size(); at += 10) feed.Writes.push_back(stream.substr(at, 10));
  return feed;
}

void WriteAll(int descriptor, const std::string& bytes) {
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t written = write(descriptor, bytes.data() + done, bytes.size() - done);
    if (written <= 0) std::exit(1);
    done += static_cast<std::size_t>(written);
  }
}

double Milliseconds(TClock::duration duration) { return std::chrono::duration<double, std::milli>(duration).count(); }

void Measure(const char* program, const TFeed& feed, std::chrono::seconds length) {
  int input[2], output[2];
  if (pipe(input) != 0 || pipe(output) != 0) std::exit(1);
  const pid_t tool = fork();
  if (tool == 0) {
    dup2(input[0], 0);
    dup2(output[1], 1);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 2);
    for (const int descriptor : {input[0], input[1], output[0], output[1], null}) close(descriptor);
    execl(program, program, "-", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(input[0]);
  close(output[1]);

  std::vector<TClock::time_point> sent;
  std::thread feeder([&] {
    const auto start = TClock::now();
    auto next = start;
    for (std::size_t i = 0; next < start + length; ++i, next += feed.Step) {
      std::this_thread::sleep_until(next);
      const std::string& bytes = feed.Writes[i % feed.Writes.size()];
      WriteAll(input[1], bytes);
      if (bytes.find('\n') != std::string::npos) sent.push_back(TClock::now());
    }
    close(input[1]);
  });
  std::vector<TClock::time_point> received;
  char buffer[4096];
  for (ssize_t count; (count = read(output[0], buffer, sizeof buffer)) > 0;) {
    const auto now = TClock::now();
    received.insert(received.end(), std::count(buffer, buffer + count, '\n'), now);
  }
  feeder.join();
  close(output[0]);
  int status = 0;
  waitpid(tool, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || received.size() != sent.size()) {
    std::fprintf(stderr, "%s: the tool failed or lost sentences (%zu of %zu)\n", feed.Name, received.size(),
                 sent.size());
    std::exit(1);
  }
  std::vector<double> latencies;
  for (std::size_t i = 0; i < sent.size(); ++i) latencies.push_back(Milliseconds(received[i] - sent[i]));
  std::sort(latencies.begin(), latencies.end());
  const std::size_t n = latencies.size();
  const double median = n % 2 ? latencies[n / 2] : (latencies[n / 2 - 1] + latencies[n / 2]) / 2;
  std::printf("%s %.1f %.1f %zu\n", feed.Name, latencies.back(), median, n);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: stream_latency PROGRAM SECONDS\n");
    return 2;
  }
  const std::chrono::seconds length(std::atoi(argv[2]));
  for (const TFeed& feed : {SentenceEverySecond("quiet", 0, std::chrono::milliseconds(1000)),
                            SentenceEverySecond("trickle", 4, std::chrono::milliseconds(20)), Saturated()})
    Measure(argv[1], feed, length);
}
