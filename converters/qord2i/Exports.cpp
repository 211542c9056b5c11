// The exported functions over the one packing the library holds.
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "converters/qord2i/Packing.h"
#include "converters/qord2i/Writers.h"
#include "converters/qord2i/qorD2i.h"

namespace qord2i {
namespace {

// Holds the library's single packing. The function-local static is built on first use and starts
// out null, which Matching treats as no packing.
std::unique_ptr<Packing>& HeldPacking()
{
    static std::unique_ptr<Packing> packing;
    return packing;
}

// Indexed by the negated result code, so order is meaning: -17 picks "Wrong File Type.". The empty
// strings keep the places of -1 and -2, and removing one would shift every message after it.
constexpr const char* kMessages[] = {
    "PASS",
    "",
    "",
    "PC Hardware Problem.",
    "Chip and JEDEC File Do Not Match.",
    "Can't Find the Download Cable.",
    "The VCC on Board Is Not On.",
    "Open Download Cable or Open Daisy Chain.",
    "Can't Find the File.",
    "The File Is Not Complete.",
    "Not Enough PC Memory.",
    "Verification Failed.",
    "The Device Security Bit Set.",
    "Movra Part Found",
    "The File Contains Improper Operation.",
    "Chain and Configuration File Do Not Match.",
    "Device ID Check Failed.",
    "Wrong File Type.",
    "File Error.",
    "The File Contains Invalid UES Characters.",
};
constexpr int kMessageCount = sizeof(kMessages) / sizeof(kMessages[0]);
// The longest message, the chain mismatch one, has 42 characters, so 43 bytes hold it with its
// terminator.
constexpr size_t kMessageBuffer = 43;

// The held packing when the caller hands back exactly what it returned.
const Packing* Matching(const PackValues& given, bool withLastDevice, bool withLongest)
{
    const Packing* packing = HeldPacking().get();
    if (!packing)
        return nullptr;
    // A field the caller need not match is overwritten with the caller's own value, which makes
    // the comparison ignore just that field.
    PackValues expected = packing->Values();
    if (!withLastDevice)
        expected.lastDevice = given.lastDevice;
    if (!withLongest)
        expected.longestSegment = given.longestSegment;
    return expected == given ? packing : nullptr;
}

// Passes a failed result straight through, so a stream that could not be built never touches the
// output file.
int Write(const char* outFile, int result, const std::vector<uint8_t>& bytes)
{
    if (result != kPass)
        return result;
    if (!outFile)
        return kFileNotFound;
    return WriteFileReplacing(outFile, bytes);
}

} // namespace

// The packing held between pack_jedec_files and a writer.
const Packing* CurrentPacking()
{
    // The pointer stays owned by the holder and is valid only until the next pack_jedec_files call
    // or a qorbinary call that gets past the match.
    return HeldPacking().get();
}

} // namespace qord2i

using qord2i::PackValues;

extern "C" int pack_jedec_files(char* chainList, int* lastSegment, int* erasePulse, int* programPulse,
                                int* lastDevice, unsigned* longestSegment, int* headerSegments)
{
    auto& held = qord2i::HeldPacking();
    // The old packing goes before anything can fail, so after a failed call the writers report
    // kChainMismatch instead of writing an earlier chain.
    held.reset();
    if (!chainList)
        return qord2i::kFileNotFound;
    std::unique_ptr<qord2i::Packing> packing(new (std::nothrow) qord2i::Packing);
    if (!packing)
        return qord2i::kOutOfMemory;
    const int result = packing->Pack(chainList);
    if (result != qord2i::kPass)
        return result;
    // The outputs are filled only after a successful pack, and each pointer may be null if the
    // caller does not want that value.
    const PackValues& v = packing->Values();
    if (lastSegment)
        *lastSegment = v.lastSegment;
    if (erasePulse)
        *erasePulse = v.erasePulse;
    if (programPulse)
        *programPulse = v.programPulse;
    if (lastDevice)
        *lastDevice = v.lastDevice;
    if (longestSegment)
        *longestSegment = v.longestSegment;
    if (headerSegments)
        *headerSegments = v.headerSegments;
    held = std::move(packing);
    return qord2i::kPass;
}

// Text must have room for 43 bytes whatever the message, since strncpy pads the rest with zeros.
// Codes above 0 or below -19 give an empty string.
extern "C" void error_handler(int code, char* text)
{
    if (!text)
        return;
    const char* message = code <= 0 && code > -qord2i::kMessageCount ? qord2i::kMessages[-code] : "";
    std::strncpy(text, message, qord2i::kMessageBuffer - 1);
    text[qord2i::kMessageBuffer - 1] = '\0';
}

extern "C" int qorbinary(char* /*chainList*/, char* outFile, int lastSegment, int erasePulse, int programPulse,
                         int lastDevice, unsigned longestSegment, int headerSegments, int compress)
{
    const PackValues given{lastSegment, erasePulse, programPulse, lastDevice, longestSegment, headerSegments};
    // The lastDevice argument is not compared here, while the other five values must equal those
    // of the packing.
    const qord2i::Packing* packing = qord2i::Matching(given, false, true);
    if (!packing)
        return qord2i::kChainMismatch;
    std::vector<uint8_t> bytes;
    // The bytes vector is passed by reference, so it is already filled when the body of Write
    // runs, whichever order the arguments are evaluated in.
    const int result = qord2i::Write(outFile, qord2i::TkeBytes(*packing, compress != 0, bytes), bytes);
    // This writer uses up the packing even when writing failed, so another writer needed for the
    // same chain has to run before it. The reset must follow Write because packing points into the
    // held object.
    qord2i::HeldPacking().reset();
    return result;
}

extern "C" int qorstream_writer(char* outFile, int lastSegment, int erasePulse, int programPulse, int lastDevice,
                                unsigned longestSegment, int headerSegments, int compress)
{
    const PackValues given{lastSegment, erasePulse, programPulse, lastDevice, longestSegment, headerSegments};
    const qord2i::Packing* packing = qord2i::Matching(given, true, true);
    if (!packing)
        return qord2i::kChainMismatch;
    std::vector<uint8_t> bytes;
    // The packing stays held, so further writers can follow.
    return qord2i::Write(outFile, qord2i::PackedStreamBytes(*packing, compress != 0, bytes), bytes);
}

extern "C" int qorstream_stripper(char* /*chainList*/, char* outFile, int lastSegment, int erasePulse,
                                  int programPulse, int lastDevice, unsigned longestSegment, int headerSegments,
                                  int mode)
{
    const PackValues given{lastSegment, erasePulse, programPulse, lastDevice, longestSegment, headerSegments};
    // Here longestSegment is the value left uncompared.
    const qord2i::Packing* packing = qord2i::Matching(given, true, false);
    if (!packing)
        return qord2i::kChainMismatch;
    std::vector<uint8_t> bytes;
    return qord2i::Write(outFile, qord2i::StrippedStreamBytes(*packing, mode, bytes), bytes);
}
