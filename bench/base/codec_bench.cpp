// Throughput of VLBase's MD5 and Base64 beside OpenSSL's on the same data. The goal: our MD5
// reaches at least 0.8 of OpenSSL's MD5 throughput in the same run.
#include "VLBase.h"
#include "fastest_run_reporter.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// 64 MiB is 67108864 bytes. Its Base64 form is 89478488 characters, so both lengths fit the
// uint32_t and int parameters that the calls below cast them to.
constexpr size_t kDataSize = 64u << 20;

// Built on the first call and kept for the process. The benchmarks fetch it ahead of their timing
// loop, so filling it isn't measured, and both libraries read the very same bytes.
const std::vector<uint8_t>& sampleData() {
    static const std::vector<uint8_t> data = [] {
        std::vector<uint8_t> bytes(kDataSize);
        // The xorshift steps need a non-zero start, since zero would stay zero for ever. The fixed
        // seed gives the same bytes in every run.
        uint64_t state = 0x9E3779B97F4A7C15ull;
        for (uint8_t& b : bytes) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            b = uint8_t(state);
        }
        return bytes;
    }();
    return data;
}

const std::vector<uint8_t>& sampleBase64() {
    static const std::vector<uint8_t> coded = [] {
        const auto& data = sampleData();
        // Four characters for each started group of three bytes, plus one because EVP_EncodeBlock
        // also writes a terminating NUL. Its return value leaves the NUL out, so the resize below
        // cuts it off and the decoders get only Base64 characters.
        std::vector<uint8_t> out((data.size() + 2) / 3 * 4 + 1);
        const int n = EVP_EncodeBlock(out.data(), data.data(), int(data.size()));
        out.resize(size_t(n));
        return out;
    }();
    return coded;
}

void Md5_VLBase(benchmark::State& state) {
    const auto& data = sampleData();
    uint8_t digest[16];
    for (auto _ : state) {
        // SkipWithError doesn't leave the loop body: the rest of this pass still runs, then the
        // loop ends and the benchmark is reported as failed.
        if (VLBase_MakeMd5(data.data(), uint32_t(data.size()), digest) != VL_OK)
            state.SkipWithError("MD5 failed");
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
}

void Md5_OpenSSL(benchmark::State& state) {
    const auto& data = sampleData();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    for (auto _ : state) {
        if (!EVP_Digest(data.data(), data.size(), digest, &size, EVP_md5(), nullptr))
            state.SkipWithError("MD5 failed");
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
}

void Base64Encode_VLBase(benchmark::State& state) {
    const auto& data = sampleData();
    std::vector<uint8_t> out((data.size() + 2) / 3 * 4);
    uint32_t size = 0;
    for (auto _ : state) {
        VLBase_Base64Encode(data.data(), uint32_t(data.size()), out.data(), &size);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
}

void Base64Encode_OpenSSL(benchmark::State& state) {
    const auto& data = sampleData();
    // Allocated once outside the loop, with the extra byte for the NUL that EVP_EncodeBlock
    // appends on every pass.
    std::vector<uint8_t> out((data.size() + 2) / 3 * 4 + 1);
    for (auto _ : state) {
        EVP_EncodeBlock(out.data(), data.data(), int(data.size()));
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
}

// Decoding throughput counts the decoded bytes, as encoding does.
void Base64Decode_VLBase(benchmark::State& state) {
    const auto& coded = sampleBase64();
    std::vector<uint8_t> out(kDataSize + 3);
    uint32_t size = 0;
    for (auto _ : state) {
        if (VLBase_Base64Decode(coded.data(), uint32_t(coded.size()), out.data(), &size) != VL_OK)
            state.SkipWithError("decoding failed");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kDataSize));
}

void Base64Decode_OpenSSL(benchmark::State& state) {
    const auto& coded = sampleBase64();
    // EVP_DecodeBlock writes three bytes for every four characters, padding included. 67108864
    // leaves a remainder of 1 when divided by 3, so the text ends in two '=' and 67108866 bytes
    // are written, two more than kDataSize.
    std::vector<uint8_t> out(kDataSize + 3);
    for (auto _ : state) {
        if (EVP_DecodeBlock(out.data(), coded.data(), int(coded.size())) < 0)
            state.SkipWithError("decoding failed");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kDataSize));
}

// The function names become the benchmark names, which printRatio rebuilds from a stem and a
// suffix. Renaming one means changing the list in main too.
BENCHMARK(Md5_VLBase)->Unit(benchmark::kMillisecond);
BENCHMARK(Md5_OpenSSL)->Unit(benchmark::kMillisecond);
BENCHMARK(Base64Encode_VLBase)->Unit(benchmark::kMillisecond);
BENCHMARK(Base64Encode_OpenSSL)->Unit(benchmark::kMillisecond);
BENCHMARK(Base64Decode_VLBase)->Unit(benchmark::kMillisecond);
BENCHMARK(Base64Decode_OpenSSL)->Unit(benchmark::kMillisecond);

// Prints as the console reporter does and keeps each benchmark's throughput for the ratios.
void printRatio(const vlbench::FastestRunReporter& reporter, const std::string& what) {
    const double ours = reporter.medianCounter(what + "_VLBase", "bytes_per_second");
    const double theirs = reporter.medianCounter(what + "_OpenSSL", "bytes_per_second");
    // No line is printed unless both medians are positive, which also keeps the division below
    // from a zero divisor.
    if (ours <= 0 || theirs <= 0) return;
    std::printf("%-14s VLBase %8.1f MiB/s  yardstick (OpenSSL) %8.1f MiB/s  ratio %.2f\n", what.c_str(),
                ours / (1 << 20), theirs / (1 << 20), ours / theirs);
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Initialize has removed the library's own flags by now, so whatever is left is unknown and
    // ends the program before anything is measured.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    vlbench::printYardstick("VLBase's MD5 and Base64", "OpenSSL's EVP functions on the same data and thread");
    vlbench::FastestRunReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("\nThroughput on %zu MiB, medians of the repetitions (goal: MD5 ratio at least 0.80)\n",
                kDataSize >> 20);
    // Read only after the run, when the reporter holds the results. 600 MiB/s beside 750 MiB/s
    // would print a ratio of 0.80.
    for (const char* what : {"Md5", "Base64Encode", "Base64Decode"})
        printRatio(reporter, what);
    return 0;
}
