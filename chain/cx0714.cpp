#include "chain/cx0714.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>

#include "base/Crc.h"
#include "base/WholeFile.h"
#include "chain/Aes128.h"
#include "chain/Cx0714Settings.h"
#include "platform/filewriter/AtomicFile.h"

namespace chain {

// One of the sixteen shift registers the key builder clocks.
struct KeyShiftRegister {
    std::uint32_t top = 0;   // the bit the feedback enters
    std::uint32_t state = 0;
    std::uint32_t taps = 0;

    void Prepare(const std::array<std::uint16_t, 5>& row)
    {
        top = row[0] >= 1 && row[0] <= 32 ? 1u << (row[0] - 1) : 1u;
        taps = 0;
        for (const std::uint16_t position : row) {
            if (position == 0)
                break;
            if (position <= 32)
                taps |= 1u << (position - 1);
        }
        state = 0;
    }
    void Seed(std::uint32_t value) { state = value ? value : 1; }
    unsigned Clock()
    {
        if (state & 1u) {
            state = ((state ^ taps) >> 1) | top;
            return 1;
        }
        state >>= 1;
        return 0;
    }
};

} // namespace chain

namespace {

constexpr char kMarker[8] = {'_', '_', 'c', 'x', '0', '7', '1', '4'};
constexpr int kRegisters = 16;
// The key builder waits for its running bit; a tap table from the settings
// could in principle keep it waiting, so the wait is bounded.
constexpr int kMaxWarmUpSteps = 1 << 16;

using chain::threeway::LoadBigEndian;
using chain::threeway::StoreBigEndian;

// The whole file; kErrFile when it cannot be opened or read.
// Enciphered files are chain files and algorithm templates: regular files of
// at most a document's size.
int ReadFile(const char* path, std::string& bytes)
{
    bytes.clear();
    if (!path || !*path)
        return cx0714::kErrFile;
    if (bkit::ReadRegularFile(path, bytes, bkit::kMaxDocumentFile) != bkit::WholeFile::kRead)
        return cx0714::kErrFile;
    return 0;
}

const unsigned char* Bytes(const std::string& text)
{
    return reinterpret_cast<const unsigned char*>(text.data());
}

// Replaces the file only when every byte was written. The new file is
// never more widely readable than source, the file its bytes come from, so
// that deciphering a file only its owner may read gives one of the same kind.
int WriteFile(const char* path, const unsigned char* bytes, std::size_t size, const char* source)
{
    if (!path || !*path)
        return cx0714::kErrFile;
    platform::AtomicFile out;
    if (!out.Open(path))
        return cx0714::kErrFile;
    struct stat from {}, to {};
    const int fd = ::fileno(out.Stream());
    if (::stat(source, &from) == 0 && ::fstat(fd, &to) == 0 && (to.st_mode & ~from.st_mode & 0777) != 0) {
        if (::fchmod(fd, to.st_mode & from.st_mode & 07777) != 0)
            return cx0714::kErrFile;
    }
    if (size != 0 && std::fwrite(bytes, 1, size, out.Stream()) != size)
        return cx0714::kErrFile;
    return out.Commit() ? 0 : cx0714::kErrFile;
}

bool SameFile(const char* a, const char* b)
{
    std::error_code ec;
    return std::filesystem::equivalent(a, b, ec) && !ec;
}

} // namespace

cx0714::cx0714() : m_bank(std::make_unique<chain::KeyShiftRegister[]>(kRegisters))
{
    const chain::CipherConstants& constants = chain::CipherConstantsInUse();
    std::copy(constants.keyRegisters.begin(), constants.keyRegisters.end(), m_key);
    for (int i = 0; i < kRegisters; ++i)
        m_bank[i].Prepare(constants.taps[static_cast<std::size_t>(i)]);
}

cx0714::cx0714(const cx0714& other) : m_crc(other.m_crc), m_bank(std::make_unique<chain::KeyShiftRegister[]>(kRegisters))
{
    std::copy(other.m_key, other.m_key + 4, m_key);
    std::copy(other.m_bank.get(), other.m_bank.get() + kRegisters, m_bank.get());
}

// The bank is copied, not shared: each object owns its own.
cx0714& cx0714::operator=(const cx0714& other)
{
    if (this != &other) {
        std::copy(other.m_key, other.m_key + 4, m_key);
        m_crc = other.m_crc;
        std::copy(other.m_bank.get(), other.m_bank.get() + kRegisters, m_bank.get());
    }
    return *this;
}

cx0714::~cx0714() = default;

std::uint64_t cx0714::GetKeyRegister(int index) const
{
    return index >= 0 && index < 4 ? m_key[index] : 0;
}

void cx0714::FileKey(std::uint32_t* key) const
{
    for (int i = 0; i < 3; ++i)
        key[i] = static_cast<std::uint32_t>(m_key[i]);
}

bool cx0714::HasMarker(const unsigned char* data, std::size_t size)
{
    return data && size >= sizeof kMarker && std::memcmp(data, kMarker, sizeof kMarker) == 0;
}

int cx0714::ChipherBytes(const unsigned char* data, std::size_t size, std::vector<unsigned char>& out)
{
    out.clear();
    if (!data)
        size = 0;
    // The plain bytes, an end mark 0xFF, zeros up to whole blocks; each
    // four bytes are one word, most significant first, as the blocks hold
    // them, so the blocks are enciphered where they lie.
    const std::size_t blocks = size / kBlockSize + 1;
    try {
        out.resize(kHeaderSize + blocks * kBlockSize);
    } catch (const std::bad_alloc&) {
        out.clear();
        return kErrMemory;
    }
    unsigned char* body = out.data() + kHeaderSize;
    if (size != 0)
        std::memcpy(body, data, size);
    body[size] = 0xFF;
    m_crc = bkit::Crc32Bytes(0, data, size);

    std::uint32_t key[3];
    FileKey(key);
    twy_ctx ctx;
    twy_key(&ctx, key);
    chain::threeway::EncryptBytes(&ctx, body, blocks);
    twy_destroy(&ctx);

    std::memcpy(out.data(), kMarker, sizeof kMarker);
    StoreBigEndian(m_crc, &out[8]);
    for (int i = 0; i < 3; ++i)
        StoreBigEndian(key[i] ^ m_crc, &out[12 + 4 * static_cast<std::size_t>(i)]);
    return 0;
}

int cx0714::DechipherBytes(const unsigned char* data, std::size_t size, std::vector<unsigned char>& plain,
                           bool checkKey)
{
    plain.clear();
    if (!HasMarker(data, size)) {
        try {
            if (data)
                plain.assign(data, data + size);
        } catch (const std::bad_alloc&) {
            return kErrMemory;
        }
        return 0;
    }
    if (size < kHeaderSize + kBlockSize || (size - kHeaderSize) % kBlockSize != 0)
        return kErrDamaged;

    const std::size_t blocks = (size - kHeaderSize) / kBlockSize;
    const std::uint32_t storedCrc = LoadBigEndian(data + 8);
    std::uint32_t key[3];
    for (int i = 0; i < 3; ++i)
        key[i] = LoadBigEndian(data + 12 + 4 * i) ^ storedCrc;
    if (checkKey) {
        std::uint32_t own[3];
        FileKey(own);
        if (!std::equal(key, key + 3, own))
            return kErrKey;
    } else {
        for (int i = 0; i < 3; ++i)
            m_key[i] = key[i];
    }

    // The blocks are deciphered in the plain buffer, which is then cut
    // back to the plain bytes.
    try {
        plain.assign(data + kHeaderSize, data + size);
    } catch (const std::bad_alloc&) {
        return kErrMemory;
    }
    twy_ctx ctx;
    twy_key(&ctx, key);
    chain::threeway::DecryptBytes(&ctx, plain.data(), blocks);
    twy_destroy(&ctx);

    // The end word: the first word of the last block after which that block
    // holds only zero words; its bytes run up to the end mark.
    const unsigned char* lastBlock = plain.data() + (blocks - 1) * kBlockSize;
    const std::uint32_t last[3] = {LoadBigEndian(lastBlock), LoadBigEndian(lastBlock + 4),
                                   LoadBigEndian(lastBlock + 8)};
    std::size_t end = 2;
    if (last[2] == 0)
        end = last[1] == 0 ? 0 : 1;
    std::size_t kept = (blocks - 1) * kBlockSize + 4 * end;
    if (const std::uint32_t w = last[end]; w != 0) {
        int count = 4;
        int low = 3;
        while (((w >> (24 - 8 * low)) & 0xFFu) == 0)
            --low;
        if (((w >> (24 - 8 * low)) & 0xFFu) == 0xFFu)
            count = low;
        kept += static_cast<std::size_t>(count);
    }
    plain.resize(kept);
    m_crc = bkit::Crc32Bytes(0, plain.data(), plain.size());
    if (m_crc != storedCrc) {
        plain.clear();
        return kErrCrc;
    }
    return 0;
}

int cx0714::Chipher(const char* input, const char* output)
{
    std::string plain;
    if (const int rc = ReadFile(input, plain); rc < 0)
        return rc;
    std::vector<unsigned char> enciphered;
    if (const int rc = ChipherBytes(Bytes(plain), plain.size(), enciphered); rc < 0)
        return rc;
    return WriteFile(output, enciphered.data(), enciphered.size(), input);
}

int cx0714::Dechipher(const char* input, const char* output, bool checkKey)
{
    if (!IsEncrypted(input)) {
        // A file that cannot be opened gives the copy's own failure.
        return CopyFileA(input, output);
    }
    std::string data;
    if (const int rc = ReadFile(input, data); rc < 0)
        return rc;
    std::vector<unsigned char> plain;
    if (const int rc = DechipherBytes(Bytes(data), data.size(), plain, checkKey); rc < 0)
        return rc;
    return WriteFile(output, plain.data(), plain.size(), input);
}

bool cx0714::IsEncrypted(const char* path) const
{
    // Opening a FIFO would wait for a writer; only a regular file can be enciphered.
    if (!path || !*path || !bkit::IsRegularFile(path))
        return false;
    std::FILE* in = std::fopen(path, "rb");
    if (!in)
        return false;
    unsigned char head[sizeof kMarker];
    const std::size_t got = std::fread(head, 1, sizeof head, in);
    std::fclose(in);
    return HasMarker(head, got);
}

int cx0714::CopyFileA(const char* input, const char* output)
{
    if (!input || !*input || !output || !*output)
        return kErrFile;
    if (SameFile(input, output))
        return 0;
    std::string bytes;
    if (const int rc = ReadFile(input, bytes); rc < 0)
        return rc;
    return WriteFile(output, Bytes(bytes), bytes.size(), input);
}

void cx0714::SetKey(const char* text)
{
    const std::size_t length = text ? std::strlen(text) : 0;
    for (int j = 0; j < kRegisters; ++j) {
        const std::size_t at = static_cast<std::size_t>(j);
        // The character's value as a signed byte, widened.
        const std::uint32_t seed =
            at < length ? static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(text[at]))) : 1u;
        m_bank[j].Seed(seed);
    }
    unsigned running = 1;
    bool producing = false;
    int steps = 0;
    for (int bits = 0; bits < 128;) {
        unsigned out = 0;
        for (int j = 0; j < kRegisters; ++j)
            out ^= m_bank[j].Clock();
        running ^= out;
        ++steps;
        if (!producing) {
            if (running != 1 && steps < kMaxWarmUpSteps)
                continue;
            producing = true;
        }
        std::uint64_t& reg = m_key[bits / 32];
        reg = (reg << 1) | running;
        ++bits;
    }
}

void cx0714::encrypt(const unsigned char* key, const unsigned char* input, unsigned char* output)
{
    chain::Aes128(key).Encrypt(input, output);
}

void cx0714::decrypt(const unsigned char* key, const unsigned char* input, unsigned char* output)
{
    chain::Aes128(key).Decrypt(input, output);
}

void cx0714::twy_key(twy_ctx* ctx, const std::uint32_t* key)
{
    chain::threeway::PrepareKey(ctx, key);
}

void cx0714::encrypt(twy_ctx* ctx, std::uint32_t* block)
{
    chain::threeway::EncryptBlock(ctx, block);
}

void cx0714::decrypt(twy_ctx* ctx, std::uint32_t* block)
{
    chain::threeway::DecryptBlock(ctx, block);
}

void cx0714::twy_enc(twy_ctx* ctx, std::uint32_t* words, int blocks)
{
    if (blocks > 0)
        chain::threeway::EncryptBlocks(ctx, words, static_cast<std::size_t>(blocks));
}

void cx0714::twy_dec(twy_ctx* ctx, std::uint32_t* words, int blocks)
{
    if (blocks > 0)
        chain::threeway::DecryptBlocks(ctx, words, static_cast<std::size_t>(blocks));
}

void cx0714::twy_destroy(twy_ctx* ctx)
{
    chain::threeway::Destroy(ctx);
}
