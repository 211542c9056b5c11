#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "chain/ThreeWay.h"

namespace chain {
struct KeyShiftRegister;
}

// The suite's file cipher. It enciphers whole files with the 3-Way block
// cipher into a form that carries a marker, the CRC-32 of the plain bytes
// and its own key, and turns them back; and it ciphers single AES-128
// blocks for the bitstream library.
//
// The enciphered form keeps files from being read at a glance; it is not
// secrecy, since every enciphered file carries its key. Results are 0 for
// success or one of the negative codes below.
class cx0714 {
public:
    enum : int {
        kErrKey = -1,     // check key on, and the file's key is another one
        kErrMemory = -2,  // no memory for the blocks
        kErrFile = -3,    // the input cannot be read or the output not written
        kErrCrc = -4,     // the deciphered bytes do not match the stored CRC
        kErrDamaged = -5, // a marked file too short or not a whole number of blocks
    };
    static constexpr std::size_t kHeaderSize = 24;
    static constexpr std::size_t kBlockSize = 12;

    cx0714();
    cx0714(const cx0714& other);
    cx0714& operator=(const cx0714& other);
    ~cx0714();

    // Enciphers the input file into the output file, which is replaced only
    // when all of it was written (the two may be the same file).
    int Chipher(const char* input, const char* output);
    // Deciphers an enciphered input into the output file; any other file is
    // copied unchanged. Nothing is written unless the CRC matches.
    int Dechipher(const char* input, const char* output, bool checkKey);
    // True when the file begins with the marker.
    bool IsEncrypted(const char* path) const;
    // Rebuilds the key registers from the text.
    void SetKey(const char* text);

    // The same services in memory. ChipherBytes gives the whole enciphered
    // form; DechipherBytes gives the plain bytes of an enciphered form (a
    // buffer without the marker is taken as plain) and leaves plain empty
    // on failure.
    int ChipherBytes(const unsigned char* data, std::size_t size, std::vector<unsigned char>& out);
    int DechipherBytes(const unsigned char* data, std::size_t size, std::vector<unsigned char>& plain,
                       bool checkKey);
    static bool HasMarker(const unsigned char* data, std::size_t size);

    // The CRC-32 of the bytes last enciphered or deciphered.
    std::uint32_t GetCRC() const { return m_crc; }
    std::uint64_t GetKeyRegister(int index) const;

    // AES-128 of one 16-byte block; input and output may be the same bytes.
    void encrypt(const unsigned char* key, const unsigned char* input, unsigned char* output);
    void decrypt(const unsigned char* key, const unsigned char* input, unsigned char* output);

    // The 3-Way block cipher.
    void twy_key(twy_ctx* ctx, const std::uint32_t* key);
    void encrypt(twy_ctx* ctx, std::uint32_t* block);
    void decrypt(twy_ctx* ctx, std::uint32_t* block);
    void twy_enc(twy_ctx* ctx, std::uint32_t* words, int blocks);
    void twy_dec(twy_ctx* ctx, std::uint32_t* words, int blocks);
    void twy_destroy(twy_ctx* ctx);

private:
    // Copies a file byte for byte; 0 at once when both name the same file.
    int CopyFileA(const char* input, const char* output);

    void FileKey(std::uint32_t* key) const;

    std::uint64_t m_key[4];
    std::uint32_t m_crc = 0;
    std::unique_ptr<chain::KeyShiftRegister[]> m_bank;
};
