// Throughput of the utility library's hot paths: CRCs (sliced tables against
// the bit-serial forms and zlib's crc32, a well-made table CRC of another
// polynomial), byte-buffer access against a std::vector of the same size,
// and the key lookups of BHash and RBTree.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <zlib.h>

#include "base/BByteBuffer.h"
#include "base/BHash.h"
#include "base/BTree.h"
#include "base/Crc.h"
#include "base/CrcLoops.h"

namespace {

// Built on the first call and shared from then on: 1 MiB of pseudorandom bytes from a fixed seed,
// so every CRC is measured on the same input in every run. The benchmarks fetch it before their
// timed loops, which keeps the building out of the figures.
const std::vector<char>& Data()
{
    static const std::vector<char> data = [] {
        std::vector<char> d(1 << 20);
        std::mt19937 rng(1);
        for (char& c : d)
            c = static_cast<char>(rng());
        return d;
    }();
    return data;
}

// Call this after the loop, when the iteration count is final. It assumes that each iteration went
// over the whole of Data() once; a benchmark that reads less or more needs its own figure.
void Bytes(benchmark::State& state)
{
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(Data().size()));
}

// The reference: zlib's crc32 over the same data.
void BM_ZlibCrc32Reference(benchmark::State& state)
{
    const auto& d = Data();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            crc32(0, reinterpret_cast<const Bytef*>(d.data()), static_cast<uInt>(d.size())));
    Bytes(state);
}

// Uses the same start value 0 and the same false flag as the sliced and bit-serial CRC-16 runs, so
// the three rates differ only by the method of calculation.
void BM_Crc16(benchmark::State& state)
{
    const auto& d = Data();
    for (auto _ : state)
        benchmark::DoNotOptimize(get_crc_16(0, d.data(), static_cast<int>(d.size()), false));
    Bytes(state);
}

// The sliced tables alone, the loop of CPUs without a carry-less multiply.
void Sliced(benchmark::State& state, bkit::crcloops::Kind kind)
{
    const auto& d = Data();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            bkit::crcloops::Sliced(kind, 0, reinterpret_cast<const std::uint8_t*>(d.data()), d.size(), false));
    Bytes(state);
}

void BM_Crc16SlicedTables(benchmark::State& state)
{
    Sliced(state, bkit::crcloops::Kind::kCrc16);
}

void BM_CrcCcittSlicedTables(benchmark::State& state)
{
    Sliced(state, bkit::crcloops::Kind::kCcitt);
}

void BM_Crc32SlicedTables(benchmark::State& state)
{
    Sliced(state, bkit::crcloops::Kind::kCrc32);
}

void BM_Crc16BitSerial(benchmark::State& state)
{
    const auto& d = Data();
    for (auto _ : state)
        benchmark::DoNotOptimize(get_crc_16_slow(0, d.data(), static_cast<int>(d.size()), false));
    Bytes(state);
}

// One byte per call, as the documented interface feeds it.
void BM_CrcCcittPerByteCall(benchmark::State& state)
{
    const auto& d = Data();
    for (auto _ : state) {
        // The running CRC lives inside the library between calls. Without this reset each pass
        // would carry on from the value the last one left.
        init_crc_ccitt();
        for (const char& c : d)
            get_crc_ccitt(&c, false);
        benchmark::DoNotOptimize(return_crc_ccitt());
    }
    Bytes(state);
}

// The sliced block form, for callers that hold a whole block.
void BM_CrcCcittBlock(benchmark::State& state)
{
    const auto& d = Data();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            bkit::CrcCcittBytes(0xFFFF, reinterpret_cast<const std::uint8_t*>(d.data()), d.size()));
    Bytes(state);
}

// Here the register is a local that is passed in and taken back for each byte, starting from
// 0xFFFF like the block form, so no library state is involved.
void BM_CrcCcittBitSerial(benchmark::State& state)
{
    const auto& d = Data();
    for (auto _ : state) {
        std::uint16_t reg = 0xFFFF;
        // Plain char may be signed; the cast brings each byte into 0 to 255, so that -1 goes in as
        // 0xFF.
        for (char c : d)
            reg = bkit::CrcCcittByteSlow(reg, static_cast<std::uint8_t>(c));
        benchmark::DoNotOptimize(reg);
    }
    Bytes(state);
}

// Init, feed and return form one sequence on the library's own register, so they have to stay
// together and in this order within each pass.
void BM_Crc32(benchmark::State& state)
{
    const auto& d = Data();
    for (auto _ : state) {
        init_crc32();
        get_crc_32(d.data(), static_cast<int>(d.size()), false);
        benchmark::DoNotOptimize(return_crc32());
    }
    Bytes(state);
}

// Differs from BM_Crc32 only in the last flag of get_crc_32, so the gap between the two rates is
// what that flag costs.
void BM_Crc32Reversed(benchmark::State& state)
{
    const auto& d = Data();
    for (auto _ : state) {
        init_crc32();
        get_crc_32(d.data(), static_cast<int>(d.size()), true);
        benchmark::DoNotOptimize(return_crc32());
    }
    Bytes(state);
}

void BM_Crc32BitSerial(benchmark::State& state)
{
    const auto& d = Data();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            bkit::Crc32BytesSlow(0, reinterpret_cast<const std::uint8_t*>(d.data()), d.size()));
    Bytes(state);
}

// One bit per call, as the SVF players feed masked TDO bits.
void BM_Crc32PerBit(benchmark::State& state)
{
    const auto& d = Data();
    for (auto _ : state) {
        init_crc32();
        // Feeds each byte from its highest bit to its lowest, eight calls a byte and some 8.4
        // million a pass. The shift brings the wanted bit down to bit 0 and leaves the higher ones
        // above it: for 0xA5, i = 7 puts a 1 in bit 0 and i = 6 a 0.
        for (char c : d)
            for (int i = 7; i >= 0; --i)
                get_bit_crc_32(static_cast<unsigned char>(c >> i));
        benchmark::DoNotOptimize(return_crc32());
    }
    Bytes(state);
}

BENCHMARK(BM_ZlibCrc32Reference);
BENCHMARK(BM_Crc16);
BENCHMARK(BM_Crc16SlicedTables);
BENCHMARK(BM_Crc16BitSerial);
BENCHMARK(BM_CrcCcittPerByteCall);
BENCHMARK(BM_CrcCcittBlock);
BENCHMARK(BM_CrcCcittSlicedTables);
BENCHMARK(BM_CrcCcittBitSerial);
BENCHMARK(BM_Crc32);
BENCHMARK(BM_Crc32Reversed);
BENCHMARK(BM_Crc32SlicedTables);
BENCHMARK(BM_Crc32BitSerial);
BENCHMARK(BM_Crc32PerBit);

// Byte buffers of 1, 16, 64 and 1024 default blocks (32,000 bytes each),
// each figure beside a std::vector<uint8_t> of the same bytes. Random index
// reads must stay flat in the number of blocks.
constexpr int kBlock = BByteBuffer::kDefaultBlockSize;

// Builds a chain of blocks and returns its first one. Keeping a pointer to the last block spares a
// walk along the chain for every byte.
std::unique_ptr<BByteBuffer> FilledBuffer(int bytes)
{
    auto buffer = std::make_unique<BByteBuffer>();
    BByteBuffer* last = buffer.get();
    for (int i = 0; i < bytes; ++i) {
        // The pattern repeats every 256 bytes: index 255 holds 255 and index 256 holds 0 again.
        auto b = static_cast<unsigned char>(i);
        // A false result means that the block is full and the byte was not stored, so the same
        // byte is written again to the new block. With blocks of 32,000 bytes this first happens
        // at i = 32,000.
        if (!last->WriteData(b)) {
            last = last->AllocateNewBlock();
            last->WriteData(b);
        }
    }
    return buffer;
}

// Holds the same byte at each index as FilledBuffer, so that the paired benchmarks add up the same
// values.
std::vector<std::uint8_t> FilledVector(int bytes)
{
    std::vector<std::uint8_t> v(static_cast<std::size_t>(bytes));
    for (int i = 0; i < bytes; ++i)
        v[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
    return v;
}

// Turns the benchmark's block count into bytes: 16 blocks are 512,000 bytes, and the largest size,
// 1024 blocks, is 32,768,000, well within an int.
int Size(const benchmark::State& state)
{
    return static_cast<int>(state.range(0)) * kBlock;
}

// Gives 65,536 positions from 0 to bytes - 1; bytes must be positive, as it is the divisor. The
// fixed seed makes the buffer and the vector of one size visit the same positions in the same
// order.
std::vector<int> RandomIndexes(int bytes)
{
    std::vector<int> indexes(1 << 16);
    std::mt19937 rng(3);
    for (int& i : indexes)
        i = static_cast<int>(rng() % static_cast<unsigned>(bytes));
    return indexes;
}

void BM_ByteBufferRandomIndex(benchmark::State& state)
{
    const auto buffer = FilledBuffer(Size(state));
    const auto indexes = RandomIndexes(Size(state));
    for (auto _ : state) {
        unsigned sum = 0;
        // The sum makes every read count towards a result, and DoNotOptimize keeps that result
        // alive; otherwise the compiler could drop the loop. It is unsigned, so an overflow would
        // merely wrap.
        for (int i : indexes)
            sum += buffer->ReadData(i);
        benchmark::DoNotOptimize(sum);
    }
    // One item is one indexed read, so the rate is in reads per second and can be compared across
    // block counts.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(indexes.size()));
}

void BM_VectorRandomIndex(benchmark::State& state)
{
    const auto v = FilledVector(Size(state));
    const auto indexes = RandomIndexes(Size(state));
    for (auto _ : state) {
        unsigned sum = 0;
        for (int i : indexes)
            sum += v[static_cast<std::size_t>(i)];
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(indexes.size()));
}

// A whole pass by index, as the cable engine reads scan data.
void BM_ByteBufferSequentialIndex(benchmark::State& state)
{
    const auto buffer = FilledBuffer(Size(state));
    for (auto _ : state) {
        unsigned sum = 0;
        // Asked once per pass, so its cost does not fall on each read.
        const int n = static_cast<int>(buffer->GetTotalSize());
        for (int i = 0; i < n; ++i)
            sum += buffer->ReadData(i);
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * Size(state));
}

void BM_VectorSequentialIndex(benchmark::State& state)
{
    const auto v = FilledVector(Size(state));
    for (auto _ : state) {
        unsigned sum = 0;
        const int n = static_cast<int>(v.size());
        for (int i = 0; i < n; ++i)
            sum += v[static_cast<std::size_t>(i)];
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * Size(state));
}

// A whole pass in spans of 4 KB, as a file writer copies a buffer out.
constexpr std::size_t kSpan = 4096;

void BM_ByteBufferSequentialSpans(benchmark::State& state)
{
    const auto buffer = FilledBuffer(Size(state));
    std::vector<std::uint8_t> out(kSpan);
    for (auto _ : state) {
        // A single block of 32,000 bytes takes eight calls, the last one starting at 28,672. Each
        // span overwrites the one before it in the same 4 KB.
        for (int at = 0; at < Size(state); at += static_cast<int>(kSpan))
            bkit::CopyBytes(buffer.get(), at, out.data(), kSpan);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * Size(state));
}

void BM_VectorSequentialSpans(benchmark::State& state)
{
    const auto v = FilledVector(Size(state));
    std::vector<std::uint8_t> out(kSpan);
    for (auto _ : state) {
        // The last span is cut to what is left, or memcpy would read past the end of the vector:
        // for 32,000 bytes the copy at 28,672 takes 3,328.
        for (std::size_t at = 0; at < v.size(); at += kSpan)
            std::memcpy(out.data(), v.data() + at, std::min(kSpan, v.size() - at));
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * Size(state));
}

// Appending byte by byte by the suite's pattern, and in spans of 4 KB.
void BM_ByteBufferAppendBytewise(benchmark::State& state)
{
    // The buffer is a temporary that is built and destroyed within each iteration, so allocating
    // and releasing its blocks is part of the figure.
    for (auto _ : state)
        benchmark::DoNotOptimize(FilledBuffer(Size(state))->GetTotalSize());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * Size(state));
}

// There is no reserve, so the vector's reallocations and copies as it grows are timed, as the
// counterpart of the buffer's new blocks.
void BM_VectorPushBack(benchmark::State& state)
{
    for (auto _ : state) {
        std::vector<std::uint8_t> v;
        for (int i = 0; i < Size(state); ++i)
            v.push_back(static_cast<std::uint8_t>(i));
        benchmark::DoNotOptimize(v.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * Size(state));
}

void BM_ByteBufferAppendSpans(benchmark::State& state)
{
    // Prepared once outside the loop, so that only appending is timed and not the making of the
    // bytes.
    const auto source = FilledVector(static_cast<int>(kSpan));
    for (auto _ : state) {
        BByteBuffer buffer;
        for (int at = 0; at < Size(state); at += static_cast<int>(kSpan))
            bkit::AppendBytes(&buffer, source.data(), kSpan);
        benchmark::DoNotOptimize(buffer.GetTotalSize());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * Size(state));
}

// Takes the same source and the same number of spans as BM_ByteBufferAppendSpans; again the vector
// grows without a reserve.
void BM_VectorAppendSpans(benchmark::State& state)
{
    const auto source = FilledVector(static_cast<int>(kSpan));
    for (auto _ : state) {
        std::vector<std::uint8_t> v;
        for (int at = 0; at < Size(state); at += static_cast<int>(kSpan))
            v.insert(v.end(), source.begin(), source.end());
        benchmark::DoNotOptimize(v.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * Size(state));
}

// Handed to Apply, so that each buffer benchmark and its vector twin run at the same four sizes.
// The argument's name shows up in the report, as in "blocks:16".
void Blocks(benchmark::internal::Benchmark* b)
{
    for (int blocks : {1, 16, 64, 1024})
        b->Arg(blocks);
    b->ArgName("blocks");
}

// Benchmarks run in the order of registration, so each buffer's results are followed directly by
// those of its vector twin.
BENCHMARK(BM_ByteBufferRandomIndex)->Apply(Blocks);
BENCHMARK(BM_VectorRandomIndex)->Apply(Blocks);
BENCHMARK(BM_ByteBufferSequentialIndex)->Apply(Blocks)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_VectorSequentialIndex)->Apply(Blocks)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ByteBufferSequentialSpans)->Apply(Blocks)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_VectorSequentialSpans)->Apply(Blocks)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ByteBufferAppendBytewise)->Apply(Blocks)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_VectorPushBack)->Apply(Blocks)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ByteBufferAppendSpans)->Apply(Blocks)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_VectorAppendSpans)->Apply(Blocks)->Unit(benchmark::kMicrosecond);

// Also the upper limit for FirstKeys, and so for the sizes that the BHash benchmarks may be given.
constexpr int kKeys = 100000;

// Makes distinct keys in scattered order. The multiplier is odd, so no two values of i give the
// same product modulo 2^32: 0, 1 and 2 become VAR_00000000, VAR_9E3779B1 and VAR_3C6EF362. Keys
// made from i itself would reach the tree already sorted.
std::vector<std::string> Keys()
{
    std::vector<std::string> keys(kKeys);
    for (int i = 0; i < kKeys; ++i) {
        char text[32];
        std::snprintf(text, sizeof text, "VAR_%08X", static_cast<unsigned>(i) * 2654435761u);
        keys[static_cast<std::size_t>(i)] = text;
    }
    return keys;
}

void BM_RBTreeInsert(benchmark::State& state)
{
    const auto keys = Keys();
    for (auto _ : state) {
        // A new tree for each iteration, so every insertion starts from empty; the tree's
        // destruction falls within the timed loop as well.
        RBTree tree;
        for (const std::string& k : keys) {
            // One heap allocation for each key is part of the measured cost.
            auto* node = new RBTreeNode;
            node->SetKey(k.c_str());
            // The key has to be set before this call, since the tree places a node by its key.
            tree.Insert(&tree, node);
        }
        benchmark::DoNotOptimize(tree.m_pRoot);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kKeys);
}

// The tree is filled once, before the timed loop. Each iteration then looks up all 100,000 keys in
// the order of their insertion, so every search is for a key that was inserted; misses are not
// measured.
void BM_RBTreeSearch(benchmark::State& state)
{
    const auto keys = Keys();
    RBTree tree;
    for (const std::string& k : keys) {
        auto* node = new RBTreeNode;
        node->SetKey(k.c_str());
        tree.Insert(&tree, node);
    }
    for (auto _ : state)
        for (const std::string& k : keys)
            benchmark::DoNotOptimize(tree.Search(tree.m_pRoot, k.c_str()));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kKeys);
}

// BHash searches linearly (its tables hold a few dozen keys), so building a
// table is quadratic in its key count; the sizes show what that costs up to
// 10^5 keys. The large build runs once.
std::vector<std::string> FirstKeys(std::int64_t n)
{
    // Makes the full set and copies its front, so a smaller table holds a subset of a larger one's
    // keys. n must not exceed kKeys, or the range would run past the end.
    const auto all = Keys();
    return std::vector<std::string>(all.begin(), all.begin() + n);
}

// Every iteration fills an empty table. With a linear search for each new key, n keys cost about n
// * n / 2 comparisons: some 5,000 for 100 keys and 50 million for 10,000.
void BM_BHashBuild(benchmark::State& state)
{
    const auto keys = FirstKeys(state.range(0));
    for (auto _ : state) {
        BHash hash;
        for (const std::string& k : keys)
            hash.createKey(k.c_str()).setValue("1");
        benchmark::DoNotOptimize(hash.getKeyCount());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

// Fills the table before the timed loop, then looks up 1000 randomly picked keys per iteration.
// All of them were put in, and a key may be picked more than once. One item is one lookup.
void BM_BHashLookup(benchmark::State& state)
{
    const auto keys = FirstKeys(state.range(0));
    BHash hash;
    for (const std::string& k : keys)
        hash.createKey(k.c_str()).setValue("1");
    std::mt19937 rng(5);
    // These point into the strings of keys, which stays unchanged and outlives the loop.
    std::vector<const char*> probes(1000);
    for (const char*& p : probes)
        p = keys[rng() % keys.size()].c_str();
    for (auto _ : state)
        for (const char* p : probes)
            benchmark::DoNotOptimize(hash.getKey(p));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(probes.size()));
}

BENCHMARK(BM_RBTreeInsert)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RBTreeSearch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BHashBuild)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond);
// A fixed count also spares the trial runs by which the library would otherwise settle on a number
// of iterations.
BENCHMARK(BM_BHashBuild)->Arg(kKeys)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BHashLookup)->Arg(100)->Arg(10000);
// Three iterations make 3000 lookups. The count is fixed because each call of the function first
// has to build the table of 100,000 keys again, which costs time though it is not in the figure.
BENCHMARK(BM_BHashLookup)->Arg(kKeys)->Iterations(3);

} // namespace

// Supplies main, which must be at global scope; the benchmarks above have registered themselves by
// the time it runs.
BENCHMARK_MAIN();
