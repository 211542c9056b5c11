#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fusemap/runtime/ScanChannel.h"

namespace fmap {

using rt::FileChannel;
struct JedecCursor;

// Results of one engine run.
enum RunResult {
    kRunOk = 0,
    kRunStopped = 1,    // an Error in a run that is not silent, or "Exit" at an overwrite question
    kRunPartFailed = 6, // a part's action failed (or the chain file was malformed)
    kRunRejected = 7,   // the options were rejected or there is no chain file
};

// Limits on the counts a JDF file may give; a file beyond them is rejected.
constexpr long kMaxRows = 1L << 16;
constexpr long kMaxColumns = 1L << 16;
constexpr long kMaxFuses = 1L << 26;
constexpr long kMaxList = 1L << 20;
constexpr long kMaxBits = 1L << 12; // ID, usercode and special usercode lengths

// A named fuse field of a device (usercode, signature and other letter fields).
struct FuseField {
    long row = 0;
    long length = 0;
    long first = 0;
    long fuseStep = 0;
    long columnStep = 0;
    long column = 0;
    long altColumn = -1;
    char letter = ' ';
    long checksum = 0;
    bool negativeGiven = false;
    long kind = 0;
    std::vector<long> values; // one per bit; -1 = not given

    // The field's lowest fuse when read from JEDEC.
    long StartFuse() const { return fuseStep < 0 ? first - length + 1 : first; }
};

struct Segment {
    long firstColumn = 0, lastColumn = 0, baseIndex = 0, step = 0, reserved = 0, explicitIndex = 0;
};
struct RangeEntry { // init, X and invert sets: count, first fuse, value or key
    long count = 0, first = 0, value = 0;
};
struct SwapEntry {
    long count = 0, a = 0, b = 0;
};
struct CellInvertEntry {
    long count = 0, firstRow = 0, firstColumn = 0, rowStep = 0, columnStep = 0, key = 0;
};
struct ColumnMapEntry {
    long count = 0, source = 0, dest = 0;
};
struct ArchFillEntry {
    long count = 0, value = 0, mode = -1, index = 0;
    std::vector<long> columns;
};
struct AmEntry {
    long row = 0, column = 0;
};
struct Placement {
    long firstRow = 0, rowCount = 0, columnCount = 0, firstColumn = 0, value = 0;
};
struct VectorPin {
    std::string name;
    long type = 0;
    long a = 0, b = 0, c = 0, value = 0;
};
struct PupRecord {
    std::string name;
    long type = 0, index = 0, value = 0;
    long extra[3] = {0, 0, 0};
    long last = 0;
};
struct ArchMap {
    std::vector<long> rows, columnBases, fuseBases, columnOffsets, fuseOffsets;
};
struct SpecialUsercode {
    long total = 0, preset = 0;
    std::vector<long> positions;
};
struct MatrixType {
    long index = -1, count = 0, base = 0;
    std::vector<long> rows, columns;
};
struct MatrixUseEntry {
    long cell = 0, offset = 0, fuse = 0, row = 0, column = 0;
};
struct MatrixUse {
    long type = 0;
    std::vector<MatrixUseEntry> entries;
};
struct JdfMatrix {
    long kept = 0;
    std::vector<MatrixType> types;
    std::vector<MatrixUse> uses; // newest first
    std::vector<long> gridA, gridB;
};

// The fuse matrix description of one device type, read from its JDF file.
struct JdfMap {
    std::string jdfName;
    bool bad = false; // the file had errors: parts using it fail
    long mapPinCount = -1;
    std::string mapName;
    std::vector<long> mapPins;
    long mapAux = -1;
    long programTime = 0, eraseTime = 0;
    long eraseByProgram = 0;
    long lineFuses = 0;
    long textWidth = 60;
    long fuseCount = 0;
    long checksumFuses = 0;
    long pinCount = 0;
    long rowCount = 0;
    long columnCount = 0;
    long glbColumns = 0;
    long archInArrayRows = 0;
    long segmentsAscending = 0;
    long auxWidth = 0;
    long idLength = 0;
    std::vector<int> idExpected, idMask;
    long usercodeLength = 0;
    long testBitCount = 0, testBitDefault = 0, testBitOffset = 0;
    long vectorPinCount = 0;
    long reservedA = 0, reservedB = 0, reservedC = 0;
    long extraRow = -1;
    std::vector<long> rowOptions;
    long arrayFirstRow = 0, arrayLastRow = 0;
    long archFirstRow = 0, archLastRow = 0;
    long archMode = -1;
    long physWidth = 0;
    long timedType = 0;
    long columnStride = 0;
    long columnsAscending = 0;
    long unmappedValue = 0;
    std::vector<long> baseTable;
    std::vector<std::vector<long>> explicitTables;
    std::vector<Segment> segments;
    std::vector<long> blockBases;
    long blockWidth = 0, blockGap = 0, gapColumn = 0;
    std::vector<long> pairColumns, pairKeys;
    std::vector<long> altPairA, altPairB;
    std::vector<RangeEntry> initSet, xSet, invertSet;
    std::vector<SwapEntry> swapSet;
    std::vector<CellInvertEntry> cellInvertSet;
    long checkInvert = 0;
    std::vector<ColumnMapEntry> columnMap;
    long columnFill = 0;
    std::vector<ArchFillEntry> archFills;
    std::vector<AmEntry> amSet;
    std::vector<Placement> placements;
    long mcArchSelect = 0, mcArchAbsent = 1;
    std::vector<long> mcArchCounts;
    std::vector<std::vector<long>> mcArchColumns, mcArchFuses;
    std::vector<long> mcListA, mcListB;
    std::vector<long> colTable, selTable, auxTable;
    std::vector<FuseField> fuseFields;
    bool hasArchMap = false;
    ArchMap archMap;
    long vectorIndexCount = 0;
    std::vector<VectorPin> vectorPins;
    std::vector<PupRecord> pupRecords;
    long featureEnd = 0;
    std::vector<double> timing;
    long specialUsercodeMode = 0;
    bool hasSpecialUsercode = false;
    SpecialUsercode specialUsercode;
    std::unique_ptr<JdfMatrix> matrix;
    long matrixExtra[3] = {-1, -1, -1};

    bool IsArrayRow(long r) const { return arrayFirstRow <= r && r <= arrayLastRow; }
    bool IsArchRow(long r) const { return archFirstRow <= r && r <= archLastRow; }
    long PairCount() const { return static_cast<long>(pairColumns.size()); }
    long AltPairCount() const { return static_cast<long>(altPairA.size()); }
    long SegmentCount() const { return static_cast<long>(segments.size()); }
};

// Per-part working buffers.
struct PartWork {
    std::string checksumText = "NoCHK";
    std::vector<int> instructionBits;
    std::vector<int> pinOrder;
    std::vector<int> rowAddress;
    std::vector<int> rowBits, maskBits, physBits, physMask;
    std::vector<int> scratch, pupBits;
    std::vector<int> idExpected, idRead;
    std::vector<int> usercodeExpected, usercodeRead;
    std::vector<int> specialBits;
    std::vector<int> testBits[4]; // TE, TP, TV, TF
    std::vector<std::uint8_t> fuseImage, readImage, touchedMap;
    std::vector<std::uint8_t> rowImages, loadImages;
    long rowBytes = 0;
    long rowTotal = 0;
    bool pSeen = false;
    int xValue = 0;
    int securityFuse = -1; // G field of the JEDEC file; -1 when none was given
    long qfValue = -1;     // QF field of the JEDEC file; -1 when none was given

    void ReleaseBuffers();
};

// One part statement of a chain description.
struct ChainPart {
    long width = 1;
    char action = 'n';
    char letterRead = 'n';
    std::string label;
    std::string jdfName;
    std::string jdfPath;
    JdfMap* map = nullptr;
    std::unique_ptr<PartWork> work;
    std::string jedecName;
    std::string resultsName;
    bool resultsSeen = false;
    bool missingJdf = false;
};

// Answers a question with one of the allowed upper-case letters.
using Prompter = std::function<char(const std::string& question, const std::string& allowed)>;
// Receives every report (level, text) of a run that is not silent.
using MessageSink = std::function<void(int level, const std::string& text)>;

// Values that the entries keep for one call.
struct EntryContext {
    std::string jedecName;  // replaces the JEDEC name read from the chain
    std::string jedecImage; // where debug bit 4 writes the JEDEC image
    std::string designName; // the DESIGN NAME of a written JEDEC file, when not the file itself
    std::string deviceName; // header of the read-back JEDEC file
    std::string version;
};

// One run of the fuse-map engine: options, chain, device maps and output files.
class Engine : public rt::Reporter {
public:
    Engine();
    ~Engine() override;

    void SetPrompter(Prompter p) { m_prompter = std::move(p); }
    void SetMessageSink(MessageSink s) { m_sink = std::move(s); }
    void SetEntryContext(const EntryContext& c)
    {
        m_entry = c;
        m_hasEntry = true;
    }

    // A complete run from an argument vector; see RunResult.
    int Run(int argc, const char* const* argv);

    // The JEDEC fuse checksum of the last image written or read.
    unsigned LastChecksum() const { return m_lastChecksum; }
    int ErrorCount() const { return m_errorCount; }
    const std::string& LastError() const { return m_lastError; }

    // rt::Reporter
    void Report(int level, const std::string& text, FileChannel* ch, bool pushBack) override;

    // Reads one device file into a part of its own; 0, or -1 when it was rejected (see LastError).
    int LoadJdf(const std::string& jdfPath);
    // Reads a JEDEC file into that part's fuse image, as a programming run does; 0 or -1.
    int LoadJedec(const std::string& jedecPath);
    ChainPart* LastPart() { return m_parts.empty() ? nullptr : m_parts.back().get(); }

    // ---- pieces used by the run, public for tests ----
    void ReadJdf(JdfMap& map);
    bool ReadChain(const std::string& chainFile);
    bool RunChain();

    void CreatePartWork(ChainPart& part);
    void PreparePart(ChainPart& part, int mode);
    int ProcessRows(ChainPart& part, int mode);
    int ProgramPart(ChainPart& part, int mode);
    // Reads the part's JEDEC file into its fuse image (the images must exist).
    void ReadJedec(ChainPart& part, const std::string& path);
    // Copies the part's JEDEC file into outPath converted to the part's pin map, with a
    // transmission checksum; 0, or -1 on an error (see LastError).
    int ConvertJedec(ChainPart& part, const std::string& outPath);
    std::string FuseChecksum(ChainPart& part, int image);
    static unsigned TransmissionSum(const std::string& bytes, std::size_t stx, std::size_t etx, bool lfAsCrlf);
    void WriteJedecImage(ChainPart& part, int kind, const std::string& path, bool useFuseImage);
    void WriteRowFile(ChainPart& part);
    void ReadRowFile(ChainPart& part, int kind);

    int FuseBit(int op, int value, long fuse, int image, ChainPart& part);
    long MapFuse(ChainPart& part, long row, long position, int mode, int order, long* out);

    std::vector<std::unique_ptr<ChainPart>>& Parts() { return m_parts; }

private:
    struct Options;
    struct Files;

    // option parsing
    int RunOnce(int argc, const char* const* argv);
    bool ParseOptions(int argc, const char* const* argv);
    bool OpenOptionOutputs();
    bool OptionFail(const std::string& text);
    std::string ProgramName() const { return "Tarkon"; }

    // run-time layer
    void RangeCheck(long low, long v, long high, const std::string& label, int level = rt::kError);
    bool RangeOk(long low, long v, long high, const std::string& label, int level);
    template <class V>
    auto& At(V& v, long i, const char* label)
    {
        RangeCheck(0, i, static_cast<long>(v.size()), label);
        return v[static_cast<std::size_t>(i)];
    }
    // The run's files (RunFiles.cpp). An input is opened for reading and
    // remembered; an Error when it is one of the run's outputs.
    std::FILE* OpenInput(const std::string& path, const char* role);
    // Remembers a file the run reads by other means; `open` (its stream, if
    // any) is closed before a conflict is reported.
    void NoteInput(const std::string& path, const char* role, std::FILE* open = nullptr);
    // The stream of one of the run's outputs, registered on first use; see
    // OutputStream. An Error when it cannot be had.
    std::FILE* OpenOutput(const std::string& path, char mode, const char* role, bool report);
    // Mode a starts the file anew, c does so after asking whether an
    // existing file may be replaced, + goes on at its end. Null with the
    // reason in *why when the file is an input of the run or another kind of
    // its output; null with *why empty when it cannot be written.
    std::FILE* OutputStream(const std::string& path, char mode, const char* role, bool report, std::string* why);
    // Asks before an existing file is replaced; "Exit" ends the run.
    void AskOverwrite(const std::string& path);
    // Puts the outputs in place: the reports when the run got past its
    // options, the products when keepProducts; false when one could not be
    // written.
    bool FinishOutputs(bool keepReports, bool keepProducts);
    // The channels give back the streams they borrowed from the outputs.
    void DetachOutputs();
    // An Error met after the run's work, told without ending anything.
    void ReportAfterRun(const std::string& text);
    std::FILE* OpenInDatabase(const std::string& name, std::string* found);
    void CannotOpen(const std::string& path, bool isError, FileChannel* ch);
    void WriteMessage(std::FILE* f, int level, const std::string& text, FileChannel* ch);
    std::string TimeStamp(const std::string& label);
    long U(FileChannel& ch) { return m_scanner.ReadInteger(false, ch); }
    long I(FileChannel& ch) { return m_scanner.ReadInteger(true, ch); }
    long Count(FileChannel& ch, long limit, const char* what);
    void Out(std::FILE* f, const std::string& text) { rt::WriteText(f, text); }

    // JDF reader pieces
    void ReadJdfBody(JdfMap& m, FileChannel& ch);
    void ReadInversionSets(JdfMap& m, FileChannel& ch);
    void ReadFuseFields(JdfMap& m, FileChannel& ch, long n);
    void ReadVectorPins(JdfMap& m, FileChannel& ch);
    void ReadMatrix(JdfMap& m, FileChannel& ch);
    std::string NextName(FileChannel& ch);
    double ReadPair(FileChannel& ch);

    // chain reader pieces
    void ReadPartStatement(FileChannel& ch);
    void ReadOutputVector(FileChannel& ch);
    std::string ReadFileName(FileChannel& ch);
    bool OptionsStart(const FileChannel& ch) const;
    char CheckAction(char c, FileChannel* ch);
    bool RunPart(ChainPart& part);
    int EraseFromInit(ChainPart& part);

    // fuse map operations
    int RowBit(int op, int value, long row, long column, int images, ChainPart& part);
    long ColumnMap(ChainPart& part, long row, int direction);
    void PlaceFuseFields(ChainPart& part, long row, int toRow, bool mark, bool useAlternate);
    void PlaceArchMap(ChainPart& part, long row);
    void MarkArchMap(ChainPart& part, long key, bool mark);
    void ApplyInitSet(ChainPart& part, int image);
    void ApplySwapSet(ChainPart& part, int image);
    void ApplyXSet(ChainPart& part, int image, int how);
    void ApplyInvertSet(ChainPart& part, int image, bool onlyKey, long key);
    std::vector<std::uint8_t>& Image(ChainPart& part, int image, const char* label);

    // verify and read-back pieces
    void UsercodeStep(ChainPart& part);
    void ArchFillMask(ChainPart& part, std::vector<int>& bits, long width, long row);
    void ArchRowFill(ChainPart& part, int direction, long archRow, bool mark, bool keyed);
    void ApplyPlacements(ChainPart& part, long row);
    void CellInversionCheck(ChainPart& part, long row, long key);
    void ClearAmBits(ChainPart& part, std::vector<int>& bits, long row);
    void WriteRow(FileChannel* ch, long row, const std::vector<int>& bits, long width, bool reversed);
    void ReadResponseRow(FileChannel& ch, std::vector<int>& bits, long row, long width);
    void StartResponseBits();
    int TakeBit();
    void VerifyRowPhysical(ChainPart& part, long row);
    void VerifyExtraRow(ChainPart& part, int kind);
    int CheckIdOrUsercode(ChainPart& part, int which, bool report);
    void ReportBits(ChainPart& part, const std::vector<int>& expected, const std::vector<int>& actual,
                    const std::vector<int>* care, const std::string& title, bool compare, int formats, bool* ok);
    void BuildArrayRow(ChainPart& part, long r, const char* glbLabel, bool checkArray);
    void BuildRowFileRow(ChainPart& part, long r);
    std::string BitsToText(const std::vector<int>& bits, int digitBits);

    // JEDEC reader pieces
    void JedecLetterField(ChainPart& part, JedecCursor& in, FuseField& field, char letter);
    void JedecLField(ChainPart& part, JedecCursor& in, long base);
    void JedecPField(ChainPart& part, JedecCursor& in);
    void JedecTField(ChainPart& part, JedecCursor& in);
    void DefaultUsercode(ChainPart& part);
    long ReadNumber(JedecCursor& in, ChainPart* part, bool starAllowed, bool* ended);
    int SkipTo(JedecCursor& in, int c);
    [[noreturn]] void BadData(const std::string& message, JedecCursor& in);
    void CheckJedecSums(ChainPart& part, JedecCursor& in, const std::string& cText);

    // row files
    void RowDigits(std::FILE* f, const std::vector<int>& bits, long count, std::uint8_t* bytes, long byteCount,
                   int mode, int digitBits, bool msbFirst, const std::string& name);

    bool Silent() const;
    bool Check() const;

    std::unique_ptr<Options> m_opt;
    rt::Scanner m_scanner;
    Prompter m_prompter;
    MessageSink m_sink;
    EntryContext m_entry;
    bool m_hasEntry = false;
    int m_errorCount = 0;
    int m_warningCount = 0;
    std::string m_lastError;
    unsigned m_lastChecksum = 0;

    std::vector<std::unique_ptr<ChainPart>> m_parts;
    std::vector<std::unique_ptr<JdfMap>> m_maps;
    int m_outputVectors = 0;
    bool m_chainOpened = false;
    int m_jdfErrors = 0;
    std::unique_ptr<FileChannel> m_logChannel;
    std::unique_ptr<FileChannel> m_tdi, m_tdo, m_msk;
    std::unique_ptr<FileChannel> m_response;
    std::vector<int> m_responseRow;
    long m_responseCursor = 0;
    int m_curBit = 1;
    bool m_responseOpen = false;
    bool m_eraseOutput = false;
    std::string m_databaseDir;
    std::unique_ptr<Files> m_files;
};

} // namespace fmap
