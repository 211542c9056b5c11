#pragma once

#include <cstddef>
#include <cstdint>

// A small streaming writer of zip archives (raw deflate at level 8 or
// stored), for the support bundle: into a file, an open descriptor (a pipe
// too: data descriptors follow the entries) or memory; entries from files,
// descriptors, memory, or folder entries. Every call gives a result code;
// ZipArchiveResultText names it.

enum eZipSourceKind : int { eZipHandle = 1, eZipFileName = 2, eZipMemory = 3, eZipFolder = 4 };

// Result codes.
inline constexpr std::uint32_t kZipOk = 0;
inline constexpr std::uint32_t kZipLastResult = 1; // asks ZipArchiveResultText for the last result
inline constexpr std::uint32_t kZipDuplicate = 0x100;
inline constexpr std::uint32_t kZipOpen = 0x200;
inline constexpr std::uint32_t kZipNoMemory = 0x300;
inline constexpr std::uint32_t kZipWrite = 0x400;
inline constexpr std::uint32_t kZipArguments = 0x10000;
inline constexpr std::uint32_t kZipNotMemory = 0x20000;
inline constexpr std::uint32_t kZipMemoryFull = 0x30000;
inline constexpr std::uint32_t kZipPreviousError = 0x40000;
inline constexpr std::uint32_t kZipEnded = 0x50000;
inline constexpr std::uint32_t kZipSizeWrong = 0x60000;
inline constexpr std::uint32_t kZipMixing = 0x80000;
inline constexpr std::uint32_t kZipNotReady = 0x1000000;
inline constexpr std::uint32_t kZipUnseekable = 0x2000000;
inline constexpr std::uint32_t kZipChangeMind = 0x4000000;
inline constexpr std::uint32_t kZipDeflate = 0x5000000;

struct ZipArchiveHandle;

// target by kind: eZipHandle a pointer to the descriptor (an int; the
// writer works on a duplicate), eZipFileName the path (created or
// truncated; a file the process has in use is refused), eZipMemory a buffer of length bytes or null for one of the
// writer's own. Null on failure, the code in the last result.
ZipArchiveHandle* ZipArchiveCreate(const void* target, std::size_t length, int kind);
// source by kind: eZipHandle a pointer to the descriptor (read, not closed;
// length: the size a stream will give, 0 when not known), eZipFileName the
// path, eZipMemory the buffer and its length, eZipFolder none.
std::uint32_t ZipArchiveAdd(ZipArchiveHandle* handle, const char* name, const void* source, std::size_t length,
                            int kind);
// Ends the entries and gives a memory archive's bytes (valid until Close).
std::uint32_t ZipArchiveGetMemory(ZipArchiveHandle* handle, void** buffer, std::size_t* length);
// Ends the entries if not yet ended and frees the handle.
std::uint32_t ZipArchiveClose(ZipArchiveHandle* handle);
// The code's text (1: the last result's): copies at most size - 1
// characters and a terminator; returns the full length.
std::size_t ZipArchiveResultText(std::uint32_t code, char* buffer, std::size_t size);
