// The algorithm processor's statements over any SVF_Plus file: its
// declarations, assignments, conditions, blocks, scans and waits, run over a
// small fuse-data set. The first byte picks how: bits 0-1 the output (live
// on a board that answers, an SVF file, a STAPL program, or live again with
// the other operation list), bits 2-3 how the board answers compares
// (always, never, every other time, two in three), bit 4 whether the engine
// goes on past failures. Up to three operations of the file run, each within
// a statement budget; a scan, wait and clock budget of the answering board
// ends a run that asks for more.
#include <cstdio>
#include <string>
#include <vector>

#include "algorithm/SvpPort.h"
#include "algorithm/SvpReader.h"
#include "algorithm/runner/RunnerPort.h"
#include "algorithm/runner/SvpRunner.h"
#include "fuzz/FuzzSupport.h"
#include "fusedata/SvpData.h"

namespace {

using svprunner::Header;
using svprunner::PortScan;

constexpr long long kStatements = 20000;
constexpr long long kBoardCost = 1LL << 22;
constexpr int kBudgetSpent = -1; // the port's failure once the board's budget is spent

// A board behind the execution interface: every step succeeds, compares
// pass or fail as told, and the run fails once it has asked for more bits,
// clocks and steps than the budget.
class AnsweringPort final : public svprunner::RunnerPort {
public:
    explicit AnsweringPort(unsigned answers) : m_answers(answers) {}

    int InitInterface(eInterfaceProtocols) override { return Step(1); }
    int SetPin(ePinName, eSignal, bool) override { return Step(1); }
    void SetSVFFilename(const char*) override {}
    void SetSVFNowhere() override {}
    int WriteSVF(int, bool) override { return 0; }
    void SetTKEFilename(const char*) override {}
    int WriteTKE(int, int, const char*, bool, bool, bool) override { return 0; }
    int SetTKEBuffer(int) override { return 0; }
    BByteBuffer* GetTKEBuffer() override { return nullptr; }
    int GetTKEBufferIndex() override { return 0; }
    void SetAlgoFilename(const char*) override {}
    void SetDataFilename(const char*) override {}
    int WriteSlimTKE(int, const char*, bool) override { return 0; }
    int WriteSSPITKE(int, const char*, bool, bool, const unsigned char*) override { return 0; }
    int WriteI2CTKE(int, const char*, bool, bool, const char*) override { return 0; }
    void SetSTAPLFilename(const char*) override {}
    int WriteSTAPL(int) override { return 0; }
    int WriteSTAPLData(const char*) override { return 0; }
    int WriteSTAPLComment(const char*, bool) override { return 0; }
    int WriteSTAPLCRC() override { return 0; }
    void setSTAPLMaskValue(const char*) override {}
    int SetSTAPLFuseOutputType(bool, const char*) override { return 0; }
    svpport::StaplFlags& StaplFlags() override { return m_flags; }
    bool IsWriteSVF() override { return false; }
    bool IsWriteSTAPL() override { return false; }
    bool IsWriteTKE() override { return false; }
    bool IsWriteSlimTKE() override { return false; }
    bool IsWriteSSPITKE() override { return false; }
    bool IsWriteI2CTKE() override { return false; }
    bool IsTKEExecuteRepeat() override { return false; }
    void SetOperationName(const char* name) override { m_operation = name != nullptr ? name : ""; }
    const char* GetOperationName() override { return m_operation.c_str(); }
    void WriteSVFComment(const char*) override {}
    void WriteSVFCommentwithQuote(const char*) override {}
    void WriteLOGComment(const char*) override {}
    void WriteMessageComment(const char*) override {}
    void fnWriteLVDS(const char*) override {}
    void EnableWriteData(int, bool) override {}
    void SetSDRVerifywCMASK(bool) override {}
    void EnableWriteSlimTKE(bool) override {}
    void EnableWriteSSPITKE(bool) override {}
    void EnableWriteI2CTKE(bool) override {}

    int Scan(PortScan scan, int bits, BByteBuffer*, BByteBuffer* tdo, BByteBuffer*, const char*, const char*,
             int) override
    {
        // A value shorter than the scan stands for its low bits: the ports
        // pad it with zeros.
        fuzz::Require(bits >= 0, "a scan's length is never negative");
        if (const int rc = Step(static_cast<long long>(bits)); rc != 0)
            return rc;
        const bool verify = scan == PortScan::SIRVerify || scan == PortScan::SDRVerify ||
                            scan == PortScan::SIRExclusiveVerify || scan == PortScan::SDRExclusiveVerify ||
                            scan == PortScan::SDRLoopVerify || scan == PortScan::BSDRVerify;
        return verify && tdo != nullptr && !Pass() ? SvpRunner::kCableFailed : 0;
    }
    int SDRwDMASK(int bits, BByteBuffer*, BByteBuffer* tdo, BByteBuffer*) override
    {
        fuzz::Require(bits >= 0, "a scan's length is never negative");
        if (const int rc = Step(static_cast<long long>(bits)); rc != 0)
            return rc;
        return tdo != nullptr && !Pass() ? SvpRunner::kCableFailed : 0;
    }
    int SetHeader(Header, int bits, BByteBuffer*) override { return Step(bits > 0 ? bits : 0); }
    int GetHeader(Header) override { return 0; }
    int SetEndState(bool, eStates) override { return Step(1); }
    eStates GetEndState(bool) override { return IDLE; }
    int State(eStates) override { return Step(1); }
    int RunTest(eStates, int tck, float) override { return Step(tck > 0 ? tck : 0); }
    int SetLoopDelay(eStates, int tck, float) override { return Step(tck > 0 ? tck : 0); }
    int SetByteModeLoopDelay(eStates, int tck, float) override { return Step(tck > 0 ? tck : 0); }
    int SetFrequency(float) override { return Step(1); }
    int SetLoopCountMax(int) override { return Step(1); }
    int SetBeginLoop(int) override { return Step(1); }
    int SetEndLoop() override { return Step(1); }
    int WriteBeginRepeatToken(int) override { return Step(1); }
    int WriteEndRepeatToken() override { return Step(1); }
    int SetI2CStart() override { return Step(1); }
    int SetI2CReStart() override { return Step(1); }
    int SetI2CStop() override { return Step(1); }

private:
    int Step(long long cost)
    {
        m_cost += cost + 1;
        return m_cost <= kBoardCost ? 0 : kBudgetSpent;
    }
    bool Pass()
    {
        const unsigned turn = m_turn++;
        switch (m_answers) {
        case 0: return true;
        case 1: return false;
        case 2: return turn % 2 == 1;
        default: return turn % 3 == 2;
        }
    }

    unsigned m_answers;
    unsigned m_turn = 0;
    long long m_cost = 0;
    svpport::StaplFlags m_flags;
    std::string m_operation;
};

class QuietSettings final : public svprunner::CableSettings {
public:
    explicit QuietSettings(bool continueOnError) : m_continue(continueOnError) {}
    float GetFrequency() override { return 1000.0f; }
    void SetLoop(int) override {}
    void PrintNumberLoop(int, int) override {}
    void SetRowCount(int) override {}
    bool IsContinueOnError() override { return m_continue; }

private:
    bool m_continue;
};

// The fields the suite's algorithms read, two rows of 64 bits each.
const SvpData& FuseData()
{
    static SvpData* data = [] {
        auto* d = new SvpData;
        for (const char* name : {"FuseArray_TDI", "FuseArray_MASK", "Usercode_TDI", "ID", "SecurityKey"}) {
            SVFDataField* field = d->AddDataField();
            field->SetFieldName(name);
            for (int row = 0; row < 2; ++row) {
                BByteBuffer* bytes = field->AddRow(64);
                for (int i = 0; i < 8; ++i)
                    bytes->WriteData(static_cast<unsigned char>(0x5A ^ (row * 16 + i)));
            }
        }
        return d;
    }();
    return *data;
}

std::vector<std::string> Operations(const std::string& file, int list)
{
    std::vector<std::string> names;
    SvpReader reader;
    if (reader.InitSVPFile(nullptr, file.c_str(), fuzz::ProgramDir(), "READ") < 0)
        return names;
    if (reader.Read() == 0 && list < reader.GetOperationListCount())
        for (int i = 0; i < reader.GetNumberOfOperations(list) && names.size() < 3; ++i)
            if (const char* name = reader.GetOperationName(list, i))
                names.emplace_back(name);
    reader.CloseFile();
    return names;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const unsigned mode = data[0];
    const std::string file = fuzz::WriteInput("in.svp", data + 1, size - 1);
    const int output = mode & 3;
    const int list = output == 3 ? 1 : 0;
    const std::vector<std::string> operations = Operations(file, list);
    if (operations.empty())
        return 0;

    AnsweringPort board((mode >> 2) & 3);
    QuietSettings settings((mode & 0x10) != 0);
    SvpPort writer;
    SvpRunner runner;
    if (output == 1 || output == 2)
        runner.SetSvpPort(&writer);
    else
        runner.SetRunnerPort(&board);
    runner.SetCableSettings(&settings);
    if (runner.Initialize(fuzz::ProgramDir()) < 0 || runner.LoadSVPFile(file.c_str()) < 0)
        return 0;
    runner.SetExternalSVPData(const_cast<SvpData*>(&FuseData()));
    runner.SetOperationGroupIndex(list);
    runner.SetStatementBudget(kStatements);

    const std::string out = fuzz::Path("out.txt");
    if (output == 2) {
        // The STAPL program writer: every operation rendered, then its exits.
        if (runner.WriteSTAPL(1, false, out.c_str(), "NOTE \"CREATOR\" \"fuzz\";\n") != 0)
            return 0;
        runner.setSTAPLMaskValue("F");
        runner.WriteSTAPLVariableDeclarations(operations);
        runner.ExecuteSTAPL(operations);
        runner.WriteSTAPLCRC();
        runner.WriteSTAPL(0, false, nullptr, nullptr);
        return 0;
    }
    if (output == 1 && runner.WriteSVF(1, false, false, out.c_str(), "fuzz", false) != 0)
        return 0;
    for (const std::string& operation : operations) {
        const int rc = runner.Execute(operation.c_str());
        fuzz::Require(rc != SvpRunner::kNotLoaded && rc != SvpRunner::kErrNoOperation,
                      "a loaded algorithm runs the operations it lists");
    }
    if (output == 1)
        runner.WriteSVF(0, false, false, nullptr, nullptr, false);
    return 0;
}
