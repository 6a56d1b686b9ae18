// Inputs whose bytes come when their writer sends them: a pipe (standard
// input, as a filter reads it) and, on POSIX, a FIFO named as a file.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "BatchSettings.h"
#include "ConvertFile.h"
#include "Percentage.h"
#include "RecordingUserInterface.h"
#include "TestFiles.h"
#include "output/OutputFile.h"
#include "scan/SentenceScanner.h"

namespace {

const std::string Gga = "$GPGGA,1*4B";
const std::string Rmc = "$GNRMC,X*21";

// An anonymous pipe; the test writes into it and closes the writing end.
class TPipe {
public:
  TPipe() {
#ifdef _WIN32
    HANDLE reading = nullptr;
    HANDLE writing = nullptr;
    EXPECT_TRUE(CreatePipe(&reading, &writing, nullptr, 0));
    Reading = TFileHandle{reinterpret_cast<std::intptr_t>(reading), true};
    FWriting = reinterpret_cast<std::intptr_t>(writing);
#else
    int ends[2];
    EXPECT_EQ(pipe(ends), 0);
    Reading = TFileHandle{ends[0], true};
    FWriting = ends[1];
#endif
  }
  TPipe(const TPipe&) = delete;
  TPipe& operator=(const TPipe&) = delete;
  ~TPipe() {
    CloseWriting();
    CloseFile(Reading);
  }

  void Write(const std::string& bytes) {
#ifdef _WIN32
    DWORD written = 0;
    EXPECT_TRUE(WriteFile(reinterpret_cast<HANDLE>(FWriting), bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                          nullptr));
#else
    EXPECT_EQ(write(static_cast<int>(FWriting), bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
#endif
  }

  void CloseWriting() {
    if (FWriting == -1) return;
#ifdef _WIN32
    CloseHandle(reinterpret_cast<HANDLE>(FWriting));
#else
    close(static_cast<int>(FWriting));
#endif
    FWriting = -1;
  }

  std::intptr_t WritingEnd() const { return FWriting; }

  TFileHandle Reading;

private:
  std::intptr_t FWriting = -1;
};

class ConvertStreamTest : public testing::Test {
protected:
  void SetUp() override {
    AbortRequested = false;
    DecimalSeparator = NATIVE('.');
  }

  std::int64_t Convert(TPipe& pipe) {
    UseInputFile(pipe.Reading, 0);
    return ConvertStream(Ui, NATIVE("stdin"), Output, [this] { return CreateOutputFile(Output, TFileHandle{}); });
  }

  TTempFolder Folder;
  const NativeString Output = Native(Folder / "out.nmea");
  TRecordingUserInterface Ui;
};

TEST_F(ConvertStreamTest, APipeIsConvertedToItsWritersEnd) {
  TPipe pipe;
  const std::string content = "noise\r\n" + Gga + "\r\n" + Rmc + "\n" + Gga;
  pipe.Write(content);
  pipe.CloseWriting();
  EXPECT_EQ(Convert(pipe), 2);
  EXPECT_EQ(ReadBytes(Folder / "out.nmea"), Gga + "\r\n" + Rmc + "\r\n");
  // Of a size unknown, the progress counts the bytes read.
  const NativeString progress = NATIVE(" stdin  Reading (") + DecimalText(static_cast<std::int64_t>(content.size())) +
                                NATIVE(" bytes)");
  EXPECT_EQ(Ui.EventsOf(NATIVE("status")), (std::vector<NativeString>{progress, NATIVE("")}));
  EXPECT_EQ(Ui.ReportLines, (std::vector<NativeString>{NATIVE("File open: stdin"),
                                                       NATIVE("Completed: ") + Output + NATIVE("   2 lines\r\n")}));
}

TEST_F(ConvertStreamTest, ASilentWriterKeepsTheConversionYieldingUntilAnAbort) {
  TPipe pipe;
  pipe.Write(Gga + "\r\n");
  Ui.OnYield = [](int yield) {
    if (yield == 4) AbortRequested = true;
  };
  // Yield 1 follows the sentence; the others come while nothing does.
  EXPECT_EQ(Convert(pipe), AbortedByUser);
  EXPECT_EQ(Ui.Yields, 4);
  EXPECT_EQ(Ui.ReportLines, std::vector<NativeString>{NATIVE("File open: stdin")});
  EXPECT_TRUE(std::filesystem::is_empty(Folder.Path())) << "the output's temporary is gone";
}

// An output on a slow medium: its commit takes until the test lets it go,
// and its writes fail from a given one on.
struct TSlowMedium {
  std::atomic<bool> Committing{false};
  std::atomic<bool> Released{false};
  int FailingWrite = 0;  // 0: none fails
  int Writes = 0;
  std::string Bytes;
};

class TSlowOutput final : public TOutputFile {
public:
  explicit TSlowOutput(TSlowMedium& medium) : FMedium(medium) {}
  bool Write(std::string_view bytes) override {
    if (++FMedium.Writes == FMedium.FailingWrite) return false;
    FMedium.Bytes += bytes;
    return true;
  }
  bool Commit() override {
    FMedium.Committing = true;
    // A bound, so that a conversion that stops yielding fails instead of hanging.
    for (int waited = 0; !FMedium.Released && waited < 10000; ++waited)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return FMedium.Released;
  }

private:
  TSlowMedium& FMedium;
};

TEST_F(ConvertStreamTest, ASlowCommitKeepsTheConversionYielding) {
  TPipe pipe;
  pipe.Write(Gga + "\r\n");
  pipe.CloseWriting();
  TSlowMedium medium;
  int yieldsWhileCommitting = 0;
  Ui.OnYield = [&](int) {
    if (medium.Committing && ++yieldsWhileCommitting == 3) medium.Released = true;
  };
  UseInputFile(pipe.Reading, 0);
  EXPECT_EQ(ConvertStream(Ui, NATIVE("stdin"), Output, [&] { return std::make_unique<TSlowOutput>(medium); }), 1);
  EXPECT_EQ(yieldsWhileCommitting, 3);
  EXPECT_EQ(medium.Bytes, Gga + "\r\n");
}

// The worker thread of a writer whose output failed serves the next one:
// that one's output comes whole, its failure left behind.
TEST_F(ConvertStreamTest, AWorkerKeptFromAFailedOutputWritesTheNextOneWhole) {
  const std::atomic<bool> stop{false};
  const std::string sentence = Gga + std::string(60, ' ');
  const auto fillChunks = [&](TSentenceWriter& writer, int chunks) {
    std::string written;
    for (std::size_t i = 0; written.size() < chunks * TOutputChunk::Size && writer.Append(sentence); ++i)
      written += sentence + "\r\n";
    return written;
  };
  TSlowMedium failing;
  failing.FailingWrite = 1;
  {
    TSentenceWriter writer([&] { return std::make_unique<TSlowOutput>(failing); }, "", [] {}, stop, true);
    fillChunks(writer, 3);
    EXPECT_FALSE(writer.Commit());
  }
  TSlowMedium medium;
  medium.Released = true;
  TSentenceWriter writer([&] { return std::make_unique<TSlowOutput>(medium); }, "", [] {}, stop, true);
  const std::string written = fillChunks(writer, 3);
  EXPECT_TRUE(writer.Commit());
  EXPECT_EQ(medium.Bytes, written);
  EXPECT_GE(medium.Writes, 3) << "the chunks went through the worker";
}

// An output that notes when each sentence reached it.
class TTimedOutput final : public TOutputFile {
public:
  explicit TTimedOutput(std::vector<std::chrono::steady_clock::time_point>& arrivals) : FArrivals(arrivals) {}
  bool Write(std::string_view bytes) override {
    const auto now = std::chrono::steady_clock::now();
    for (std::size_t at = 0; (at = bytes.find('\n', at)) != std::string_view::npos; ++at) FArrivals.push_back(now);
    return true;
  }
  bool Commit() override { return true; }

private:
  std::vector<std::chrono::steady_clock::time_point>& FArrivals;
};

// A receiver that mixes binary records into its stream never leaves the pipe
// quiet: each sentence must still come out long before the next, and not
// when the input ends. The bound is far below these margins.
TEST_F(ConvertStreamTest, ASentenceBetweenTricklingBinaryBytesReachesTheOutputSoon) {
  using namespace std::chrono;
  constexpr int Sentences = 3;
  constexpr auto Apart = milliseconds(700);
  constexpr auto Margin = milliseconds(500);
  TPipe pipe;
  std::vector<steady_clock::time_point> sent;
  std::thread feeder([&] {
    const auto start = steady_clock::now();
    for (int sentence = 0; sentence <= Sentences; ++sentence) {
      if (sentence < Sentences) {
        pipe.Write(Gga + "\r\n");
        sent.push_back(steady_clock::now());
      }
      // Four bytes of a binary record every 10 ms until the next sentence:
      // never a pause as long as a read waits.
      while (steady_clock::now() < start + (sentence + 1) * Apart) {
        pipe.Write(std::string("\xB5\x62\x01\x07", 4));
        std::this_thread::sleep_for(milliseconds(10));
      }
    }
    pipe.CloseWriting();
  });
  std::vector<steady_clock::time_point> arrived;
  UseInputFile(pipe.Reading, 0);
  const auto converted =
      ConvertStream(Ui, NATIVE("stdin"), Output, [&] { return std::make_unique<TTimedOutput>(arrived); });
  feeder.join();
  EXPECT_EQ(converted, Sentences);
  ASSERT_EQ(arrived.size(), sent.size());
  for (std::size_t i = 0; i < sent.size(); ++i)
    EXPECT_LT(arrived[i] - sent[i], Margin)
        << "sentence " << i << " came " << duration_cast<milliseconds>(arrived[i] - sent[i]).count() << " ms late";
}

// An output into a pipe that nobody reads: its writes stall once the pipe is
// full, in the system's own write, until an abort interrupts them.
class TStalledOutput final : public TOutputFile {
public:
  explicit TStalledOutput(TPipe& pipe, std::atomic<int>& writes) : FPipe(pipe), FWrites(writes) {}
  bool Write(std::string_view bytes) override {
    ++FWrites;
    while (!bytes.empty()) {
#ifdef _WIN32
      DWORD done = 0;
      if (!WriteFile(reinterpret_cast<HANDLE>(FPipe.WritingEnd()), bytes.data(), static_cast<DWORD>(bytes.size()),
                     &done, nullptr))
        return false;
#else
      const ssize_t done = write(static_cast<int>(FPipe.WritingEnd()), bytes.data(), bytes.size());
      if (done < 0 && errno == EINTR && !AbortRequested) continue;
      if (done <= 0) return false;
#endif
      bytes.remove_prefix(static_cast<std::size_t>(done));
    }
    return true;
  }
  bool Commit() override { return true; }

private:
  TPipe& FPipe;
  std::atomic<int>& FWrites;
};

TEST_F(ConvertStreamTest, AnAbortInterruptsAWriteThatTheOutputsReaderHoldsUp) {
  std::string content;
  while (content.size() < 4 * InputReadSize) content += Gga + "\r\n";
  WriteBytes(Folder / "in.nmea", content);
  TPipe output;
  std::atomic<int> writes{0};
  // Once the second chunk waits behind the first, stalled in its write.
  int waits = 0;
  Ui.OnYield = [&](int) {
    if (writes == 1 && ++waits == 3) AbortRequested = true;
  };
  // An abort that waited for the write would wait for the pipe's reader: it
  // reads after a while, so that the test fails instead of hanging.
  std::mutex mutex;
  std::condition_variable done;
  std::atomic<bool> converted{false};
  bool rescued = false;
  std::thread rescue([&] {
    std::unique_lock lock(mutex);
    if (done.wait_for(lock, std::chrono::seconds(20), [&] { return converted.load(); })) return;
    rescued = true;
    lock.unlock();
    char buffer[65536];
    std::size_t delivered = 0;
    unsigned long errorCode = 0;
    while (!converted) ReadInput(output.Reading, buffer, sizeof buffer, delivered, errorCode);
  });
  ASSERT_TRUE(OpenInputFile(Native(Folder / "in.nmea")));
  const auto result = ConvertStream(Ui, Native(Folder / "in.nmea"), Output,
                                    [&] { return std::make_unique<TStalledOutput>(output, writes); });
  CloseFile(InputFile);
  {
    const std::lock_guard lock(mutex);
    converted = true;
  }
  done.notify_all();
  rescue.join();
  EXPECT_EQ(result, AbortedByUser);
  EXPECT_FALSE(rescued) << "the abort waited for the output's reader";
  EXPECT_EQ(writes, 1);
}

// An output whose write or commit raises what no output is meant to raise.
class TRaisingOutput final : public TOutputFile {
public:
  explicit TRaisingOutput(bool atCommit) : FAtCommit(atCommit) {}
  bool Write(std::string_view) override {
    if (!FAtCommit) throw std::runtime_error("write");
    return true;
  }
  bool Commit() override { throw std::logic_error("commit"); }

private:
  bool FAtCommit;
};

TEST_F(ConvertStreamTest, AnExceptionOnTheWritersThreadFailsTheFileAlone) {
  for (const bool atCommit : {false, true}) {
    TPipe pipe;
    pipe.Write(Gga + "\r\n");
    pipe.CloseWriting();
    Ui.ReportLines.clear();
    UseInputFile(pipe.Reading, 0);
    EXPECT_EQ(ConvertStream(Ui, NATIVE("stdin"), Output, [&] { return std::make_unique<TRaisingOutput>(atCommit); }),
              FileFailed)
        << (atCommit ? "at the commit" : "at a write");
    EXPECT_EQ(Ui.ReportLines, (std::vector<NativeString>{NATIVE("File open: stdin"),
                                                         NATIVE("* File write error: ") + Output + NATIVE("\r\n")}));
  }
}

TEST_F(ConvertStreamTest, AWriteThatFailsMidFileStopsTheReading) {
  // Four chunks' worth of output; the second write fails.
  std::string content;
  while (content.size() < 4 * InputReadSize) content += Gga + "\r\n";
  WriteBytes(Folder / "in.nmea", content);
  TSlowMedium medium;
  medium.FailingWrite = 2;
  medium.Released = true;
  ASSERT_TRUE(OpenInputFile(Native(Folder / "in.nmea")));
  EXPECT_EQ(
      ConvertStream(Ui, Native(Folder / "in.nmea"), Output, [&] { return std::make_unique<TSlowOutput>(medium); }),
      FileFailed);
  CloseFile(InputFile);
  EXPECT_EQ(Ui.ReportLines, (std::vector<NativeString>{NATIVE("File open: ") + Native(Folder / "in.nmea"),
                                                       NATIVE("* File write error: ") + Output + NATIVE("\r\n")}));
  EXPECT_LT(BytesRead, content.size()) << "the reading stopped";
  EXPECT_TRUE(Ui.StatusText().starts_with(NATIVE(" in.nmea  Reading (")));
}

#ifdef _WIN32
// A named pipe whose reading end is read as a pipe that cannot be peeked is
// (a socket, or under Wine a Unix pipe): on a worker.
class TNamedPipe {
public:
  TNamedPipe() {
    static int count = 0;
    const std::wstring name = L"\\\\.\\pipe\\vantrel-test-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                              std::to_wstring(++count);
    FWriting =
        CreateNamedPipeW(name.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096, 4096, 0, nullptr);
    EXPECT_NE(FWriting, INVALID_HANDLE_VALUE);
    const HANDLE reading = CreateFileW(name.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(reading, INVALID_HANDLE_VALUE);
    Reading = TFileHandle{reinterpret_cast<std::intptr_t>(reading), true, true};
  }
  TNamedPipe(const TNamedPipe&) = delete;
  TNamedPipe& operator=(const TNamedPipe&) = delete;
  ~TNamedPipe() {
    CloseWriting();
    CloseFile(Reading);
  }

  void Write(const std::string& bytes) {
    DWORD written = 0;
    EXPECT_TRUE(WriteFile(FWriting, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
  }
  void CloseWriting() {
    if (FWriting == INVALID_HANDLE_VALUE) return;
    CloseHandle(FWriting);
    FWriting = INVALID_HANDLE_VALUE;
  }

  TFileHandle Reading;

private:
  HANDLE FWriting = INVALID_HANDLE_VALUE;
};

// A write of nothing in between; Windows reads it as a read of nothing
// (Wine as no read at all).
TEST_F(ConvertStreamTest, APipeReadOnAWorkerIsConvertedToItsWritersEnd) {
  TNamedPipe pipe;
  pipe.Write(Gga + "\r\n");
  pipe.Write("");
  pipe.Write(Rmc + "\r\n");
  pipe.CloseWriting();
  UseInputFile(pipe.Reading, 0);
  EXPECT_EQ(ConvertStream(Ui, NATIVE("stdin"), Output, [this] { return CreateOutputFile(Output, TFileHandle{}); }), 2);
  EXPECT_EQ(ReadBytes(Folder / "out.nmea"), Gga + "\r\n" + Rmc + "\r\n");
}

TEST_F(ConvertStreamTest, APipeReadOnAWorkerYieldsWhileItsWriterIsSilentAndStopsAtAnAbort) {
  TNamedPipe pipe;
  pipe.Write(Gga + "\r\n");
  Ui.OnYield = [](int yield) {
    if (yield == 5) AbortRequested = true;
  };
  // A stop that waited for the worker's read would wait for the writer: it
  // ends the pipe after a while, so that the test fails instead of hanging.
  std::mutex mutex;
  std::condition_variable done;
  bool converted = false;
  bool rescued = false;
  std::thread rescue([&] {
    std::unique_lock lock(mutex);
    if (!done.wait_for(lock, std::chrono::seconds(20), [&] { return converted; })) {
      rescued = true;
      pipe.CloseWriting();
    }
  });
  UseInputFile(pipe.Reading, 0);
  const auto result =
      ConvertStream(Ui, NATIVE("stdin"), Output, [this] { return CreateOutputFile(Output, TFileHandle{}); });
  {
    const std::lock_guard lock(mutex);
    converted = true;
  }
  done.notify_all();
  rescue.join();
  EXPECT_EQ(result, AbortedByUser);
  EXPECT_FALSE(rescued) << "the abort waited for the pipe's writer";
  EXPECT_EQ(Ui.Yields, 5) << "the sentence, then a heartbeat every wait";
  EXPECT_TRUE(std::filesystem::is_empty(Folder.Path()));
}
#else
TEST_F(ConvertStreamTest, AFifoWithoutAWriterOpensAtOnceAndWaitsUntilAnAbort) {
  const std::filesystem::path fifo = Folder / "fifo.nmea";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
  Ui.OnYield = [](int yield) {
    if (yield == 3) AbortRequested = true;
  };
  EXPECT_EQ(ConvertFile(Ui, Native(fifo)), AbortedByUser);
  EXPECT_EQ(Ui.Yields, 3) << "the opening, then two waits";
  EXPECT_EQ(Ui.ReportLines, std::vector<NativeString>{NATIVE("File open: ") + Native(fifo)});
}

TEST_F(ConvertStreamTest, AFifoIsReadToItsWritersEnd) {
  const std::filesystem::path fifo = Folder / "fifo.nmea";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
  // The writer comes once the conversion waits.
  int writer = -1;
  Ui.OnYield = [&](int yield) {
    if (yield != 2) return;
    writer = open(fifo.c_str(), O_WRONLY);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(write(writer, (Gga + "\n").data(), Gga.size() + 1), static_cast<ssize_t>(Gga.size() + 1));
    close(writer);
  };
  Postfix = NATIVE("_T");
  EXPECT_EQ(ConvertFile(Ui, Native(fifo)), 1);
  EXPECT_EQ(ReadBytes(Folder / "fifo_T.nmea"), Gga + "\r\n");
}
#endif

}  // namespace
