/*
 * Rewrites the fuse data of a device file with one group of fields changed: usercode, control
 * register, feature row, security, or the bits and bytes held in the device's lists. The writers
 * that take file names share a path: check the arguments, read the input into a local SvpData,
 * change it in memory, and write it out last, so a failure in an earlier step returns before
 * output begins. File name extensions choose the reader and writer, and some bitstream inputs are
 * handed over whole to the bitstream writers. Overloads taking an SvpData pointer change the
 * caller's data and write no file.
 */
#include <string>
#include <vector>

#include "base/BByteBuffer.h"
#include "dataconv/isc/IscBitstreamFields.h"
#include "dataconv/isc/IscCodec.h"
#include "dataconv/isc/IscFields.h"
#include "dataconv/isc/IscSupport.h"
#include "dataconv/jedec/ConvUtil.h"
#include "dataconv/jedec/JedCodec.h"
#include "dataconv/jedec/JedecEdit.h"
#include "dataconv/jedec/JedecSupport.h"
#include "devicedb/DeviceInfo.h"
#include "fusedata/SvpData.h"

namespace {

// The creator of files rewritten by the signature writers, and its name in
// their default comment.
constexpr const char* kSystemCreator = "Brenvok Tarkon(R) System";
constexpr const char* kSystemName = "Tarkon(R) System";

// A new field of one row of `width` bits holding the bytes of the hex text.
int AddHexField(SvpData& data, const char* name, std::uint64_t width, const char* hex)
{
    // The text is parsed before the field is added, so a null, short or malformed text leaves data
    // as it was. A width of 32 takes eight digits: "12345678" becomes the four bytes 12 34 56 78.
    // A failure after AddField leaves the new field behind, so the caller has to give up on the
    // data.
    std::vector<std::uint8_t> bytes;
    if (!isc::HexTextBytes(hex, width, bytes))
        return kIscBadData;
    SVFDataField* field = jedcodec::AddField(data, name);
    if (!field)
        return kIscBadData;
    BByteBuffer* row = field->AddRow(static_cast<int>(width));
    if (!row)
        return kIscNoData;
    for (std::uint8_t b : bytes)
        if (row->WriteData(b) != 1)
            return kIscNoData;
    return kIscOk;
}

// Row 1 of the field overwritten from byte 0 with the bytes of the hex text;
// bytes beyond the row's end are not written.
int OverwriteFirstRow(SVFDataField& field, const std::vector<std::uint8_t>& bytes)
{
    // Rows are numbered from 1, so this is the field's first row. A field without one is reported
    // rather than given a new row.
    BByteBuffer* row = field.GetRow(1);
    if (!row)
        return kIscNoData;
    // The shorter of the two lengths ends the loop. Four bytes of text over a six-byte row change
    // bytes 0 to 3 and leave 4 and 5 as the source had them.
    for (std::size_t i = 0; i < bytes.size() && i < row->GetTotalSize(); ++i)
        row->WriteData(static_cast<int>(i), bytes[i]);
    return kIscOk;
}

// The USERCODE fields the source had, built again from the hex text, and the
// ID behind them.
int ReplaceUsercode(SvpData& data, const DeviceInfo& device, const char* hex)
{
    // Tested before the first deletion, so a null text leaves the data untouched.
    if (!hex)
        return kIscBadData;
    // ID is taken out first and added again at the end, which keeps it behind the rebuilt usercode
    // fields.
    data.DeleteDataField("ID");
    // The results of the deletions are the record of which fields the source had. They must be
    // kept, because after these two lines the data can no longer tell.
    const bool tdo = data.DeleteDataField("Usercode_TDO");
    const bool tdi = data.DeleteDataField("Usercode_TDI");
    // The usercode width comes from the device, not from the text or the deleted row. By the time
    // a zero length is refused the old fields are gone, so the data must not be written after an
    // error.
    const std::uint64_t ues = device.GetPhysicalUESLength();
    if (ues == 0)
        return kIscWidth;
    // TDO is rebuilt before TDI. If the source had neither field, nothing is added here, the hex
    // text is not parsed, and just the ID is renewed.
    for (const auto& [had, name] : {std::pair{tdo, "Usercode_TDO"}, std::pair{tdi, "Usercode_TDI"}})
        if (had)
            if (const int r = AddHexField(data, name, ues, hex); r < 0)
                return r;
    return isc::AddIdField(data, device) ? kIscOk : kIscBadData;
}

// Reads an ISC file with the entity names made from the device's packages. The backup flag is
// passed to EntityCandidates and chooses which part numbers those names come from: the in-place
// usercode writer asks for the current ones, the other callers in this file for the backup ones.
int ReadIscWithCandidates(const char* file, DeviceInfo& device, int jtag, SvpData& data, bool backup,
                          const char* programDir, const char* workDir, const char* packageType, const char* databaseDir)
{
    return ISC2SVFPlus(file, &device, jtag, &data, programDir, workDir, packageType, databaseDir,
                       isc::EntityCandidates(device, backup), nullptr, nullptr);
}

// The text our writer makes of a JEDEC input's fuse data before it is
// changed, so that the output changes only what the change touched.
struct JedecBefore {
    // Stays false when no text was taken or when making it failed; WriteJedecOutput then falls
    // back to the full JEDEC writer.
    bool valid = false;
    std::string text;
};

// Has to run after the input is read and before the first change to data. WriteJedecOutput makes
// its second text with the same package and version, so that those two cannot show up as
// differences between the texts.
JedecBefore TextBeforeChange(SvpData& data, DeviceInfo& device, const char* packageType, const char* version)
{
    JedecBefore b;
    const std::string package = isc::FirstPackageType(device, packageType);
    b.valid = jedcodec::FuseDataJedecText(b.text, &device, 1, &data, package.c_str(), version) == kJedOk;
    return b;
}

// A JEDEC output of the fuse data: the input's comment lines carried over,
// the package of the device's first package. From a JEDEC input read
// before the change, the input itself with only the changed fields.
int WriteJedecOutput(SvpData& data, const char* input, const char* output, DeviceInfo& device, const char* programDir,
                     const char* workDir, const char* packageType, const char* databaseDir, const char* version,
                     const JedecBefore& before = {})
{
    // The device's own package type goes first; the packageType argument is used just when the
    // device names none.
    const std::string package = isc::FirstPackageType(device, packageType);
    std::string comment;
    ParseJEDECHeader(comment, input, false);
    if (!comment.empty())
        data.SetComment(comment.c_str());
    std::string after;
    // The carry-over needs the earlier text, an output name and a second text that could be made.
    // If one of them is lacking, control drops through to SVFPlus2JEDEC, which writes the whole
    // file from data.
    if (before.valid && output &&
        jedcodec::FuseDataJedecText(after, &device, 1, &data, package.c_str(), version) == kJedOk)
        return jedcodec::WriteCarryingChanges(input, output, before.text, after);
    // Results of zero and above are folded into kIscOk, so callers see either success or the
    // writer's negative code.
    const int r = SVFPlus2JEDEC(output, &device, 1, &data, programDir, workDir, package.c_str(), databaseDir, version,
                                nullptr, false);
    return r < 0 ? r : kIscOk;
}

} // namespace

// Reads inputFile as ISC without looking at its extension and writes the result to outputFile,
// with an empty candidate list for the read. The overload below works in place and also takes
// bitstreams.
int ISCWriteUESInfo(const char* inputFile, const char* outputFile, DeviceInfo* device, int jtag, const char* hex,
                    const char* programDir, const char* workDir, const char* packageType, const char* databaseDir,
                    const char* /*unused*/)
{
    if (!device)
        return kIscBadData;
    SvpData data;
    int r = ISC2SVFPlus(inputFile, device, jtag, &data, programDir, workDir, packageType, databaseDir,
                        std::vector<std::string>{}, nullptr, nullptr);
    if (r < 0)
        return r;
    if (r = ReplaceUsercode(data, *device, hex); r < 0)
        return r;
    // The candidates can be empty here because RewriteIsc takes the entity names from the source
    // file when it is given one.
    return isc::RewriteIsc(data, inputFile, {}, outputFile, kSystemCreator, isc::DefaultComment(kSystemName, *device));
}

// Replaces the usercode in the file itself: the same path is source and output. Reading, splitting
// and replacing all finish before RewriteIsc is called, so an error in one of them leaves the file
// as it was.
int ISCWriteUESInfo(const char* file, DeviceInfo* device, int jtag, const char* hex, const char* programDir,
                    const char* workDir, const char* packageType, const char* databaseDir, const char* version,
                    const char* logFile)
{
    if (!device)
        return kIscBadData;
    // JEDEC is not allowed for here, so a ".jed" name counts as ISC and goes on to the ISC reader
    // below.
    if (isc::KindOf(file, false) == isc::SourceKind::kBitstream)
        return isc::WriteBitstreamUsercode(file, *device, hex, version, logFile);
    SvpData data;
    int r = ReadIscWithCandidates(file, *device, jtag, data, false, programDir, workDir, packageType, databaseDir);
    if (r < 0)
        return r;
    // Changes data just for a Vorpel device that has an architecture row and a nonzero row length;
    // for others it returns kIscOk and the usercode step follows directly.
    if (r = isc::SplitVorpelArchitecture(data, *device); r < 0)
        return r;
    if (r = ReplaceUsercode(data, *device, hex); r < 0)
        return r;
    return isc::RewriteIsc(data, file, {}, file, kSystemCreator, isc::DefaultComment(kSystemName, *device));
}

// Overwrites the first control register row, and the SED row if there is one, with the same 32
// bits. The fields must already be in the source: this overload changes rows, while the one taking
// an SvpData pointer adds a field.
int ISCWriteControlInfo(const char* inputFile, const char* outputFile, DeviceInfo* device, int /*unused*/,
                        const char* hex, const char* programDir, const char* workDir, const char* packageType,
                        const char* databaseDir, const char* logFile, const char* version)
{
    if (!inputFile || !outputFile)
        return kIscNoData;
    if (!device)
        return kIscBadData;
    if (isc::KindOf(inputFile, false) == isc::SourceKind::kBitstream)
        return isc::WriteBitstreamControl(inputFile, outputFile, *device, hex, version, logFile);
    SvpData data;
    int r = ReadIscWithCandidates(inputFile, *device, 1, data, true, programDir, workDir, packageType, databaseDir);
    if (r < 0)
        return r;
    SVFDataField* control = data.GetDataField("Control_Register_0_TDI");
    if (!control)
        return kIscBadData;
    std::vector<std::uint8_t> bytes;
    // Row and text are both checked before the first byte is written. The overwrite of the control
    // row below therefore has its row for certain, and its result needs no test.
    if (!control->GetRow(1))
        return kIscNoData;
    // 32 bits are eight digits, or four bytes; blanks between the digits do not count, so "0000
    // 00FF" gives 00 00 00 FF.
    if (!isc::HexTextBytes(hex, 32, bytes))
        return kIscBadData;
    OverwriteFirstRow(*control, bytes);
    // A source without this field is accepted, but a field that is present without a first row
    // ends the call before the output is written.
    if (SVFDataField* sed = data.GetDataField("SEDArray_TDI"))
        if (r = OverwriteFirstRow(*sed, bytes); r < 0)
            return r;
    // The version text serves both as the creator and in the default comment, where the usercode
    // writers use their fixed names.
    return isc::RewriteIsc(data, inputFile, {}, outputFile, version, isc::DefaultComment(version, *device));
}

// Adds one register field to fuse data the caller owns and writes no file. The kind is an index
// into the table below and settles both the field's name and how many digits are read from the
// text.
int ISCWriteControlInfo(SvpData* data, DeviceInfo* device, int kind, const char* hex, const char* /*unused1*/,
                        const char* /*unused2*/, const char* /*unused3*/)
{
    if (!data)
        return kIscFailed;
    if (!hex || !device)
        return kIscBadData;
    struct Kind {
        const char* field;
        std::uint64_t width;
    };
    // Kinds 2, 3 and 4 share a field name and differ in width alone: they take 2, 32 and 4 digits,
    // giving rows of 1, 16 and 2 bytes. The order of the entries is the meaning of kind, so new
    // ones belong at the end, together with a higher limit in the range test.
    static const Kind kKinds[] = {{"Control_Register_0_TDI", 32},
                                  {"Control_Register_1_TDI", 32},
                                  {"Config_Register_TDI", 8},
                                  {"Config_Register_TDI", 128},
                                  {"Config_Register_TDI", 16}};
    // A kind outside 0 to 4 is not an error; it is treated as kind 0.
    const Kind& k = kind >= 0 && kind < 5 ? kKinds[kind] : kKinds[0];
    if (const int r = AddHexField(*data, k.field, k.width, hex); r < 0)
        return r;
    isc::AddIdField(*data, *device);
    return kIscOk;
}

int ISCWriteFeatureInfo(const char* inputFile, const char* outputFile, DeviceInfo* device, int security,
                        const char* hex, const char* programDir, const char* workDir, const char* packageType,
                        const char* databaseDir, const char* /*unused*/, const char* version)
{
    if (!inputFile || !outputFile)
        return kIscNoData;
    if (!device)
        return kIscBadData;
    SvpData data;
    // Data is filled from a ".jed" input alone. With another kind it stays as constructed, and the
    // field lookup that follows decides the result.
    if (isc::KindOf(inputFile, true) == isc::SourceKind::kJedec) {
        const int r = JEDEC2SVFPlus(inputFile, device, 1, &data, programDir, workDir, "", databaseDir);
        if (r < 0)
            return r;
    }
    SVFDataField* arch = data.GetDataField("ArchArray_TDI");
    if (!arch)
        return kIscBadData;
    BByteBuffer* row = arch->GetRow(1);
    if (!row)
        return kIscNoData;
    std::vector<std::uint8_t> bytes;
    // 80 bits are 20 digits, or ten bytes.
    if (!isc::HexTextBytes(hex, 80, bytes))
        return kIscBadData;
    // The text's bits read backwards: the inverse of the reader's reversed hex.
    const int size = static_cast<int>(row->GetTotalSize());
    // Byte order and bit order are both turned round. In a ten-byte row the first text byte, say
    // 01, lands in row byte 9 as 80, and the tenth lands in byte 0. A longer row keeps its leading
    // bytes: with twelve bytes, 0 and 1 stay unchanged. A shorter row drops the end of the text.
    for (std::size_t i = 0; i < bytes.size() && static_cast<int>(i) < size; ++i) {
        row->WriteData(size - 1 - static_cast<int>(i), ReversedByte(bytes[i]));
    }
    data.SetSecurity(security);
    const std::string package = isc::FirstPackageType(*device, packageType);
    std::string comment;
    ParseJEDECHeader(comment, inputFile, false);
    if (!comment.empty())
        data.SetComment(comment.c_str());
    // The three note values are read from the input file again, since they are passed to the
    // writer beside the fuse data.
    return SVFPlus2EFIELD(outputFile, device, 1, &data, programDir, workDir, package.c_str(), databaseDir, version,
                          static_cast<unsigned long>(GetJEDEC_EBRDATA_NOTE(inputFile)),
                          static_cast<unsigned long>(GetJEDEC_TAGDATA_NOTE(inputFile)),
                          static_cast<unsigned long>(GetJEDEC_ENDDATA_NOTE(inputFile)));
}

int fnISCFileDisplay(const char*, DeviceInfo*, const char*, const char*)
{
    return kIscOk;
}

// Sets or clears security along one of three paths chosen by the input's extension. The ISC and
// JEDEC paths also write the persistent fuse values held in the device's list, so the caller must
// have those entries set before the call.
int ISCWriteSecurityInfo(const char* inputFile, const char* outputFile, DeviceInfo* device, bool security,
                         const char* programDir, const char* workDir, const char* packageType, const char* databaseDir,
                         const char* logFile, const char* version)
{
    if (!device)
        return kIscBadData;
    const isc::SourceKind kind = isc::KindOf(inputFile, true);
    if (kind == isc::SourceKind::kBitstream)
        return isc::WriteBitstreamSecurity(inputFile, outputFile, *device, security, packageType, version, logFile);
    SvpData data;
    if (kind == isc::SourceKind::kJedec) {
        const int r = JEDEC2SVFPlus(inputFile, device, 1, &data, programDir, workDir, "", databaseDir);
        if (r < 0)
            return r;
        // Must stay ahead of the two changes below; taken later, the text would already contain
        // them and the comparison would find nothing to carry over.
        const JedecBefore before = TextBeforeChange(data, *device, packageType, version);
        isc::WritePersistentFuses(data, *device);
        data.SetSecurity(security ? 1 : 0);
        return WriteJedecOutput(data, inputFile, outputFile, *device, programDir, workDir, packageType, databaseDir,
                                version, before);
    }
    int r = ReadIscWithCandidates(inputFile, *device, 1, data, true, programDir, workDir, packageType, databaseDir);
    if (r < 0)
        return r;
    isc::WritePersistentFuses(data, *device);
    std::vector<std::string> names;
    std::string sourceComment;
    // The source's names and comment are collected before SVFPlus2ISC writes, which matters when
    // input and output are the same path.
    if (r = ISCEntityNameReturn(inputFile, names, &sourceComment); r < 0)
        return r;
    // The new creator and date lines are put in front of the source's comment, which is kept below
    // them. RewriteIsc differs in this: it passes on a source comment as it stands.
    const std::string comment = std::string("--CREATED BY:    Brenvok ") + (version ? version : "") +
                                "\n--CREATION DATE: " + jedcodec::AscTimeNow() + "\n\n" + sourceComment;
    data.SetSecurity(security ? 1 : 0);
    // Security goes out twice, as a property of the data and as an argument of the writer, and the
    // two have to agree.
    r = SVFPlus2ISC(&data, comment.c_str(), outputFile, isc::JoinEntities(names).c_str(), 0, 0, security ? 1 : 0,
                    version);
    return r < 0 ? r : kIscOk;
}

// Writes the values of the device's control register one list into the fuse rows. Input and output
// kinds are judged separately, so a bitstream can be written out as ISC and the other way round.
int ISCWriteControlReg1Info(const char* inputFile, const char* outputFile, DeviceInfo* device, const char* programDir,
                            const char* workDir, const char* packageType, const char* databaseDir, const char* logFile,
                            const char* version)
{
    if (!inputFile || !outputFile)
        return kIscNoData;
    if (!device)
        return kIscBadData;
    SvpData data;
    // Filled while a bitstream is read and handed on to GenerateBitstream. After an ISC input it
    // keeps its default state.
    isc::BitstreamRequests requests;
    const bool bitstreamInput = isc::KindOf(inputFile, false) == isc::SourceKind::kBitstream;
    int r = bitstreamInput ? isc::BitstreamFuseData(inputFile, *device, logFile, data, &requests)
                           : ReadIscWithCandidates(inputFile, *device, 1, data, true, programDir, workDir, packageType,
                                                   databaseDir);
    if (r < 0)
        return r;
    isc::WriteControlRegOneBits(data, *device);
    if (isc::KindOf(outputFile, false) == isc::SourceKind::kBitstream)
        return isc::GenerateBitstream(data, *device, logFile, outputFile, version, requests);
    // A bitstream input is not passed as the source, as there is no ISC header to take names and
    // comment from; the candidates and the default comment stand in.
    return isc::RewriteIsc(data, bitstreamInput ? nullptr : inputFile, isc::EntityCandidates(*device, true), outputFile,
                           version, isc::DefaultComment(version, *device));
}

// Writes the EBR bytes held in the device's list into the fuse rows, for any pairing of ISC, JEDEC
// and bitstream files. The caller sets the list's values first; blockCount limits how many blocks
// of it are used, and zero or less changes no byte.
int ISCWriteEBRInfo(const char* inputFile, const char* outputFile, DeviceInfo* device, const char* programDir,
                    const char* workDir, const char* packageType, const char* databaseDir, int blockCount,
                    const char* logFile, const char* version)
{
    if (!inputFile || !outputFile)
        return kIscNoData;
    if (!device)
        return kIscBadData;
    SvpData data;
    isc::BitstreamRequests requests;
    const isc::SourceKind kind = isc::KindOf(inputFile, true);
    int r = 0;
    if (kind == isc::SourceKind::kBitstream)
        r = isc::BitstreamFuseData(inputFile, *device, logFile, data, &requests);
    else if (kind == isc::SourceKind::kJedec)
        r = JEDEC2SVFPlus(inputFile, device, 1, &data, programDir, workDir, "", databaseDir);
    else
        r = ReadIscWithCandidates(inputFile, *device, 1, data, true, programDir, workDir, packageType, databaseDir);
    if (r < 0)
        return r;
    const isc::SourceKind output = isc::KindOf(outputFile, true);
    // The earlier text is of use just when both ends are JEDEC, since the input file itself is
    // then the base of the output. Otherwise an invalid one is passed along. It is taken before
    // WriteEbrBytes for the same reason as in the security writer.
    const JedecBefore before = kind == isc::SourceKind::kJedec && output == isc::SourceKind::kJedec
                                   ? TextBeforeChange(data, *device, packageType, version)
                                   : JedecBefore{};
    isc::WriteEbrBytes(data, *device, blockCount);
    if (output == isc::SourceKind::kBitstream)
        return isc::GenerateBitstream(data, *device, logFile, outputFile, version, requests);
    if (output == isc::SourceKind::kJedec)
        return WriteJedecOutput(data, inputFile, outputFile, *device, programDir, workDir, packageType, databaseDir,
                                version, before);
    // Just an ISC input is named as the source; from a bitstream or JEDEC input the header is
    // built from the candidates.
    return isc::RewriteIsc(data, kind == isc::SourceKind::kIsc ? inputFile : nullptr,
                           isc::EntityCandidates(*device, true), outputFile, version,
                           isc::DefaultComment(version, *device));
}

int ISCWriteEBRInfo(SvpData* data, DeviceInfo* device, int blockCount)
{
    if (!data || !device)
        return kIscNoData;
    isc::WriteEbrBytes(*data, *device, blockCount);
    return kIscOk;
}

// Builds a field with the shape of the fuse array that has ones at the places of the EBR bytes and
// zeros elsewhere.
int WriteEBRMask(SvpData* data, DeviceInfo* device, int blockCount)
{
    if (!data || !device)
        return kIscNoData;
    // An older mask is removed first, so that a second call does not build on the rows of the
    // first.
    data->DeleteDataField("EFuseArray_MASK");
    SVFDataField* mask = jedcodec::AddField(*data, "EFuseArray_MASK");
    if (!mask)
        return kIscNoData;
    SVFDataField* fuses = data->GetDataField("FuseArray_TDI");
    // Without a fuse array the mask stays in the data with no rows, and the call still succeeds.
    if (!fuses)
        return kIscOk;
    const std::uint64_t width = device->GetDataLength();
    // Rounded up to whole bytes: a data length of 12 gives two zero bytes.
    const std::vector<std::uint8_t> zeros(static_cast<std::size_t>((width + 7) / 8), 0);
    // One mask row for each fuse row keeps the numbering equal, because the list addresses used
    // next pick rows by number in either field.
    for (int r = 0; r < fuses->GetRowCount(); ++r)
        if (!jedcodec::AppendRowBytes(*mask, width, zeros))
            return kIscNoData;
    isc::WriteEbrBytes(*data, *device, blockCount, "EFuseArray_MASK", true);
    return kIscOk;
}
