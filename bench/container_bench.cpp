// Serialising and parsing SM containers of 1 KB to 10 MB, with the part
// plain and compressed, beside zlib's own deflate and inflate of the same
// bytes. Throughput is the size of the part's data per second.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <string>

#include "base/ReadAll.h"
#include "platform/LogSink.h"
#include "transport/Container.h"

namespace {

// Mail-like text: words from a small vocabulary, so it compresses about as
// well as real bodies do.
std::string MailText(std::size_t size) {
  static const char* kWords[] = {"the ",   "mail ",       "service ",    "client ",
                                 "push ",  "message ",    "attachment ", "account ",
                                 "hello ", "regards\r\n", "2026 ",       "of "};
  std::string text;
  text.reserve(size + 16);
  // The seed is fixed, so a given size yields the same text in every run and in all four
  // benchmarks.
  std::uint32_t x = 12345;
  while (text.size() < size) {
    x = x * 1103515245u + 12345u;
    // The product wraps modulo 2^32. The index comes from the upper 16 bits because the low bits
    // of such a generator repeat after few steps. The first step gives x = 3554416254, x >> 16 =
    // 54236 and 54236 % 12 = 8, so the text starts with "hello ".
    text += kWords[(x >> 16) % 12];
  }
  // The loop may overshoot by up to ten bytes, so the last word can be cut. The 16 spare bytes
  // reserved above cover that without a reallocation.
  text.resize(size);
  return text;
}

std::unique_ptr<orv::StreamBuffer> BufferOf(const std::string& bytes) {
  auto buffer = std::make_unique<orv::StreamBuffer>(2048);
  buffer->Write(bytes.data(), static_cast<int>(bytes.size()));
  return buffer;
}

// Wraps `data` as the single part of a container around a small fixed answer. Parsing that answer
// and copying `data` into a buffer happen on each call, so BM_Serialise times them too. A failure
// gives an empty string.
std::string Serialise(const std::string& data, bool compressed) {
  tinyxml2::XMLDocument document;
  document.Parse("<mxml><response operation=\"fetch\" errorcode=\"0\"/></mxml>");
  std::vector<orv::PartRecord> parts(1);
  parts[0].index = 1;
  parts[0].compressed = compressed ? 1 : 0;
  // This is the plain size in both modes, even when the part is marked as compressed.
  parts[0].length = static_cast<std::uint32_t>(data.size());
  parts[0].data = BufferOf(data);
  std::unique_ptr<orv::StreamBuffer> body;
  if (orv::serialiseContainer(document, parts, body) != orv::S_OK || !body) return std::string();
  return orv::ReadAll(*body);
}

void BM_Serialise(benchmark::State& state) {
  const std::string data = MailText(static_cast<std::size_t>(state.range(0)));
  const bool compressed = state.range(1) != 0;
  for (auto _ : state) benchmark::DoNotOptimize(Serialise(data, compressed));
  // Counts the part's data rather than the container's bytes, so plain and compressed rates
  // compare directly.
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_Parse(benchmark::State& state) {
  const std::string data = MailText(static_cast<std::size_t>(state.range(0)));
  const std::string container = Serialise(data, state.range(1) != 0);
  for (auto _ : state) {
    state.PauseTiming();
    // Each iteration reads from a new buffer, and filling it is kept out of the measured time.
    auto body = BufferOf(container);
    state.ResumeTiming();
    orv::Response response;
    if (orv::readContainer(*body, response) != orv::S_OK) {
      // The benchmark library requires leaving the loop after SkipWithError, hence the break.
      state.SkipWithError("the container could not be read");
      break;
    }
    benchmark::DoNotOptimize(response.parts);
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_ZlibDeflate(benchmark::State& state) {
  const std::string data = MailText(static_cast<std::size_t>(state.range(0)));
  std::string out(compressBound(static_cast<uLong>(data.size())), '\0');
  for (auto _ : state) {
    // compress2 takes the capacity here and overwrites it with the packed length, so it must be
    // reset for each iteration.
    uLongf size = out.size();
    compress2(reinterpret_cast<Bytef*>(out.data()), &size,
              reinterpret_cast<const Bytef*>(data.data()), static_cast<uLong>(data.size()), 9);
    benchmark::DoNotOptimize(size);
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_ZlibInflate(benchmark::State& state) {
  const std::string data = MailText(static_cast<std::size_t>(state.range(0)));
  std::string packed(compressBound(static_cast<uLong>(data.size())), '\0');
  uLongf packedSize = packed.size();
  compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
            reinterpret_cast<const Bytef*>(data.data()), static_cast<uLong>(data.size()), 9);
  // zlib's format does not carry the unpacked size, so the output is sized from the original data.
  std::string out(data.size(), '\0');
  for (auto _ : state) {
    uLongf size = out.size();
    uncompress(reinterpret_cast<Bytef*>(out.data()), &size,
               reinterpret_cast<const Bytef*>(packed.data()), packedSize);
    benchmark::DoNotOptimize(size);
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

// Registers five sizes, from 1024 to 10485760 bytes. With `withMode` each size runs twice, plain
// (0) then compressed (1), which the benchmark reads as range(1).
void Sizes(benchmark::internal::Benchmark* b, bool withMode) {
  for (const long size : {1L << 10, 10L << 10, 100L << 10, 1L << 20, 10L << 20}) {
    if (withMode) {
      b->Args({size, 0})->Args({size, 1});
    } else {
      b->Arg(size);
    }
  }
  b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_Serialise)->Apply([](benchmark::internal::Benchmark* b) { Sizes(b, true); });
BENCHMARK(BM_Parse)->Apply([](benchmark::internal::Benchmark* b) { Sizes(b, true); });
BENCHMARK(BM_ZlibDeflate)->Apply([](benchmark::internal::Benchmark* b) { Sizes(b, false); });
BENCHMARK(BM_ZlibInflate)->Apply([](benchmark::internal::Benchmark* b) { Sizes(b, false); });

}  // namespace

int main(int argc, char** argv) {
  // Static, because the log keeps using the sink through a pointer while the benchmarks run.
  static orv::DiscardLogSink discard;
  orv::SetLogSink(&discard);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
