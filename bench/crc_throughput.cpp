// Throughput of the engine's checksum (CCrc32::Update) against zlib's crc32 over the same
// 10,240,000-byte buffer of random bytes, one block of the current method.
//
//   crc_throughput [ROUNDS]   ->   "<CCrc32 GB/s> <zlib GB/s>"   (medians of the rounds)
//
// The two run by turns, A B A B ..., so that both see the same machine; each round times a
// few passes over the buffer after a warm-up pass.
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "format/Crc32.h"

namespace {

constexpr size_t kBufferBytes = 10'240'000;
constexpr int kPassesPerRound = 8;

template <typename Pass>
double GigabytesPerSecond(Pass pass) {
    pass();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kPassesPerRound; ++i) pass();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return kBufferBytes * static_cast<double>(kPassesPerRound) / seconds / 1e9;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 15;
    std::vector<uint8_t> buffer(kBufferBytes);
    std::mt19937_64 random(20240615);
    for (auto& byte : buffer) byte = static_cast<uint8_t>(random());

    varnok::CCrc32 crc;
    crc.BuildTable();
    uint32_t engineValue = 0xFFFFFFFFu;
    uLong zlibValue = 0;
    std::vector<double> engine, zlib;
    for (int round = 0; round < rounds; ++round) {
        engine.push_back(
            GigabytesPerSecond([&] { crc.Update(engineValue, buffer.data(), buffer.size()); }));
        zlib.push_back(GigabytesPerSecond([&] {
            zlibValue = crc32(zlibValue, buffer.data(), static_cast<uInt>(buffer.size()));
        }));
    }
    // Both ran the same number of passes over the same bytes from related starts; printing
    // the values keeps the work from being optimised away.
    std::fprintf(stderr, "values %08X %08lX\n", engineValue, zlibValue);
    std::printf("%.3f %.3f\n", Median(engine), Median(zlib));
    return 0;
}
