// The text layer: UTF-8 to UTF-16 and back on a 2 MB text against glibc's
// iconv doing the same conversion, and appending to the string builder.
#include <benchmark/benchmark.h>
#include <iconv.h>

#include <string>
#include <vector>

#include "text/dadevar.h"

namespace {

// About 2 MB of UTF-8 mixing ASCII, accented letters, CJK and emoji, as the
// strings of real documents do.
const std::string& SampleUtf8() {
  static const std::string text = [] {
    const std::string line = "asfasd好像不是 BUG. fasd café naïve 😀 {\"key\": [1, 2, 3]}\n";
    std::string s;
    while (s.size() < 2 * 1024 * 1024) s += line;
    return s;
  }();
  return text;
}

const std::u16string& SampleUtf16() {
  static const std::u16string text = dadevar::DecodeUtf8(reinterpret_cast<const uint8_t*>(SampleUtf8().data()),
                                                         static_cast<int64_t>(SampleUtf8().size()));
  return text;
}

// Converts with one iconv descriptor into a buffer large enough for the result.
size_t IconvConvert(iconv_t cd, const char* in, size_t inBytes, std::vector<char>& out) {
  char* src = const_cast<char*>(in);
  char* dst = out.data();
  size_t room = out.size();
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  iconv(cd, &src, &inBytes, &dst, &room);
  return out.size() - room;
}

void BM_Utf8ToUtf16_Ours(benchmark::State& state) {
  const std::string& in = SampleUtf8();
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        dadevar::DecodeUtf8(reinterpret_cast<const uint8_t*>(in.data()), static_cast<int64_t>(in.size())));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(in.size()));
}

void BM_Utf8ToUtf16_Iconv(benchmark::State& state) {
  const std::string& in = SampleUtf8();
  iconv_t cd = iconv_open("UTF-16LE", "UTF-8");
  std::vector<char> out(in.size() * 2 + 16);
  for (auto _ : state) benchmark::DoNotOptimize(IconvConvert(cd, in.data(), in.size(), out));
  iconv_close(cd);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(in.size()));
}

void BM_Utf16ToUtf8_Ours(benchmark::State& state) {
  const std::u16string& in = SampleUtf16();
  for (auto _ : state) benchmark::DoNotOptimize(dadevar::StringToUtf8Text(in));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(SampleUtf8().size()));
}

void BM_Utf16ToUtf8_Iconv(benchmark::State& state) {
  const std::u16string& in = SampleUtf16();
  iconv_t cd = iconv_open("UTF-8", "UTF-16LE");
  std::vector<char> out(in.size() * 3 + 16);
  for (auto _ : state) {
    benchmark::DoNotOptimize(IconvConvert(cd, reinterpret_cast<const char*>(in.data()), in.size() * 2, out));
  }
  iconv_close(cd);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(SampleUtf8().size()));
}

// Appending short pieces, the encoder's pattern: names, quotes, punctuation.
void BM_BuilderCat(benchmark::State& state) {
  const std::u16string piece = u"\"test1\":";
  for (auto _ : state) {
    dadevar::TDAdevarCatHelperW b;
    for (int i = 0; i < 100000; ++i) b.Cat(piece).Cat(u',');
    benchmark::DoNotOptimize(b.Position());
  }
  state.SetBytesProcessed(state.iterations() * 100000 * static_cast<int64_t>(piece.size() + 1) * 2);
}

}  // namespace

BENCHMARK(BM_Utf8ToUtf16_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Utf8ToUtf16_Iconv)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Utf16ToUtf8_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Utf16ToUtf8_Iconv)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuilderCat)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
