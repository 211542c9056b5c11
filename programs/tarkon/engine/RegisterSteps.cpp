#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/FileDoor.h"
#include "base/BByteBuffer.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevOption.h"
#include "dataconv/isc/IscCodec.h"
#include "dataconv/jedec/ConvUtil.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "devicedb/FamilyList.h"
#include "fusedata/SvpData.h"
#include "fusedata/SvpDataCodec.h"
#include "programs/tarkon/chainview/CMyListView.h"
#include "programs/tarkon/chainview/DataFileSupport.h"
#include "programs/tarkon/dialogs/registers/TagMemoryModel.h"
#include "programs/tarkon/engine/ChainEngine.h"
#include "programs/tarkon/engine/StepSupport.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/ShellUi.h"
#include "programs/tarkon/shell/output/ExitReport.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "programs/tarkon/svf/SvfSupport.h"
#include "rules/CharFileUtil.h"
#include "rules/FamilyRules.h"
#include "rules/OperationRules.h"

using engine::Text;

namespace engine {

// How a register step reads its value from the read-back file.
enum class RegisterRoutine { kNone, kStatusBit, kControl0, kControl1 };

struct RegisterMember {
    RegisterEditor editor = RegisterEditor::kControlRegister0;
    std::string readOperation;
    RegisterRoutine routine = RegisterRoutine::kNone;
    int fieldType = 0;   // of ISCWriteControlInfo
    bool edit = true;    // false: read only, no editor
    bool featureView = false;
    bool cdr = false;    // the clock-data-recovery hint applies to the read
    const char* readFailed = "";
    const char* writeFailed = "";
    const char* cancelled = "";
};

} // namespace engine

namespace {

constexpr const char* kControlReadFailed = "\r\n\tRead Control Register: Operation Failed.\r\n";
constexpr const char* kControlCancelled = "\r\n\tProgram Control Register: Operation Cancelled.\r\n";
constexpr const char* kFeatureReadFailed = "\r\n\tRead Feature Row: Operation Failed.\r\n";
constexpr const char* kFeatureCancelled = "\r\n\tProgram Feature Bits: Operation Cancelled.\r\n";
constexpr const char* kMfgReadFailed = "\r\n\tRead Manufacturing Register: Operation Failed.\r\n";
constexpr const char* kMfgWriteFailed = "\r\n\tProgram Manufacturing Register: Operation Failed.\r\n";
constexpr const char* kMfgCancelled = "\r\n\tProgram Manufacturing Register: Operation Cancelled.\r\n";
constexpr const char* kConfigReadFailed = "\r\n\tRead CONFIG Register: Operation Failed.\r\n";
constexpr const char* kConfigWriteFailed = "\r\n\tProgram CONFIG Register: Operation Failed.\r\n";
constexpr const char* kConfigCancelled = "\r\n\tProgram CONFIG Register: Operation Cancelled.\r\n";

bool EqualNoCase(const std::string& a, const char* b)
{
    return svfgen::EqualNoCase(a.c_str(), b);
}

// The second executor reads the registers of the security access modes
// through the flash interface too.
std::string ControlRegisterRead(const std::string& access, int number, bool secondExecutor)
{
    const char* prefix = "Read";
    if (access == "Slave SPI Interface Programming")
        prefix = "Slave SPI Display";
    else if (access == "I2C Interface Programming")
        prefix = "I2C Display";
    else if (access == "SRAM")
        prefix = "SRAM Display";
    else if (access == "FLASH" || access == "SECURITY" ||
             (secondExecutor && (access == "SECKEYS" || access == "SECPRODUCT")))
        prefix = "FLASH Display";
    else if (access == "XFLASH")
        prefix = "XFLASH Display";
    return std::string(prefix) + " Control Register" + std::to_string(number);
}

// The register step that an operation asks for; none for other operations.
std::optional<engine::RegisterMember> MemberFor(const engine::OperationStep& step, bool secondExecutor)
{
    engine::RegisterMember m;
    const char* op = step.operation.c_str();
    const bool juvo2 = step.record != nullptr && IsJuvo2Family(step.record->GetFamily()) != 0;
    const int control = IsControlRegisterInst(op);
    if (control == 1 || control == 2) {
        m.readOperation =
            ControlRegisterRead(Text(step.device->GetDeviceOption()->GetAccessMode()), control - 1, secondExecutor);
        // Which register the read gives decides the routine and editor; a
        // read that gives neither is only run.
        const int read = IsReadInst(m.readOperation.c_str());
        m.routine = read == 8 ? engine::RegisterRoutine::kControl0
                    : read == 9 ? engine::RegisterRoutine::kControl1
                                : engine::RegisterRoutine::kNone;
        m.editor = read == 9 ? engine::RegisterEditor::kControlRegister1 : engine::RegisterEditor::kControlRegister0;
        m.fieldType = read == 9 ? 1 : 0;
        m.cdr = true;
        m.readFailed = m.writeFailed = kControlReadFailed;
        m.cancelled = kControlCancelled;
        return m;
    }
    const bool protect = EqualNoCase(step.operation, "Security Program Feature Bits with Flash Protect");
    if (protect || EqualNoCase(step.operation, "Security Program Feature Bits")) {
        m.readOperation = protect ? "Security Read Feature Bits with Flash Protect" : "Security Read Feature Bits";
        m.routine = engine::RegisterRoutine::kStatusBit;
        m.editor = engine::RegisterEditor::kFeatureBits;
        m.fieldType = 4;
        m.edit = juvo2;
        m.featureView = true;
        m.readFailed = m.writeFailed = kFeatureReadFailed;
        m.cancelled = kFeatureCancelled;
        return m;
    }
    if (step.operation == "Program Manufacturing Register") {
        m.readOperation = "Read Manufacturing Register";
        m.routine = juvo2 ? engine::RegisterRoutine::kStatusBit : engine::RegisterRoutine::kControl0;
        m.editor = juvo2 ? engine::RegisterEditor::kMfgRegister : engine::RegisterEditor::kMfgRegisterEdit;
        m.fieldType = juvo2 ? 3 : 0;
        m.cdr = true;
        m.readFailed = m.writeFailed = kMfgReadFailed;
        m.cancelled = kMfgCancelled;
        return m;
    }
    if (IsReadInst(op) == 17) {
        m.readOperation = "Read CONFIG Register";
        m.routine = engine::RegisterRoutine::kStatusBit;
        m.editor = engine::RegisterEditor::kConfigRegister;
        m.fieldType = 2;
        m.readFailed = kConfigReadFailed;
        m.writeFailed = kConfigWriteFailed;
        m.cancelled = kConfigCancelled;
        return m;
    }
    return std::nullopt;
}

// The feature bits as the editor shows them: the two bytes after "0x",
// each bit-reversed, the second first.
std::string FeatureBitsView(const std::string& value)
{
    unsigned char shown[2] = {0, 0};
    const std::string digits = value.size() > 2 ? value.substr(2) : "";
    for (std::size_t i = 0; i < 2 && 2 * i + 1 < digits.size(); ++i) {
        const auto byte = static_cast<std::uint8_t>(_CharToHex(digits[2 * i]) << 4 | _CharToHex(digits[2 * i + 1]));
        shown[1 - i] = ReversedByte(byte);
    }
    char text[8];
    std::snprintf(text, sizeof text, "%.2X%.2X", shown[0], shown[1]);
    return text;
}

} // namespace

std::optional<std::unique_ptr<SvpData>> engine::ConsoleStepDialogs::EditTagMemory(const std::string&,
                                                                                 const std::string&)
{
    return std::nullopt;
}

engine::StepDialogs& ChainEngine::StepDialogs()
{
    if (m_context.g_bCommandLineMode || m_stepDialogs == nullptr)
        return m_consoleSteps;
    return *m_stepDialogs;
}

// A step that failed takes its repetition with it: the operation never runs
// on what the step left in the fuse data.
engine::Flow ChainEngine::FailRepetition(engine::OperationStep& step, const char* text)
{
    if (step.stepResult >= 0)
        step.stepResult = engine::kFailed;
    FailStep(step, text);
    return step.endDevice ? engine::Flow::kEndDevice : engine::Flow::kEndRepetition;
}

// A TAG or user-flash programming operation needs the memory field it
// programs; without it the device ends failed.
engine::Flow ChainEngine::TagFieldCheck(engine::OperationStep& step)
{
    if (IsProgramTAGInst(step.operation.c_str()) == 0 || !m_pFuseData)
        return engine::Flow::kGoOn;
    const bool juvo2 = IsJuvo2Family(step.device->GetFamily()) != 0;
    if (m_pFuseData->GetDataField(juvo2 ? "EFuseArray_TDI" : "ArchArray_TDI") != nullptr)
        return engine::Flow::kGoOn;
    return EndDevice(step,
                     "\r\n\tFile " + Text(step.device->GetFile()) + "\r\n\tFailed to read the TAG Memory field.\r\n",
                     engine::kFailed);
}

// The register edits before the operation: control registers, feature
// bits, manufacturing register, CONFIG register; at most one applies.
engine::Flow ChainEngine::RegisterSteps(engine::OperationStep& step)
{
    const std::optional<engine::RegisterMember> member = MemberFor(step, m_run.afterStreams);
    if (!member)
        return TagMemoryStep(step);
    if (member->editor == engine::RegisterEditor::kMfgRegister ||
        member->editor == engine::RegisterEditor::kMfgRegisterEdit) {
        if (m_context.g_bCommandLineMode && m_context.g_bCmdChainFileInput && !m_commandLineMfg.empty())
            return CommandLineMfgRegister(step, *member);
    }
    return EditRegister(step, *member);
}

namespace {

// The value's last `digits` digits; empty when a digit before them is not
// 0 (the value does not fit).
std::string LastDigits(const std::string& value, std::size_t digits)
{
    if (value.size() <= digits)
        return value;
    const std::size_t cut = value.size() - digits;
    if (value.find_first_not_of('0') < cut)
        return {};
    return value.substr(cut);
}

} // namespace

// -mfg gives the value of the first such device of the run without a read
// or an editor, into the field the editor's value would go to: the option's
// 32 digits end with the value of a 32-bit register.
engine::Flow ChainEngine::CommandLineMfgRegister(engine::OperationStep& step, const engine::RegisterMember& member)
{
    std::string value;
    value.swap(m_commandLineMfg);
    const std::size_t digits = member.fieldType == 3 ? 32 : 8;
    const std::string fitted = LastDigits(value, digits);
    if (fitted.empty()) {
        step.stepResult = engine::kFailed;
        EndDeviceFailed(step, "\r\n\tThe -mfg value is wider than the manufacturing register (" +
                                  std::to_string(digits * 4) + " bits).\r\n" + kMfgWriteFailed);
        return engine::Flow::kEndDevice;
    }
    auto data = std::make_unique<SvpData>();
    const int rc = ISCWriteControlInfo(data.get(), step.record, member.fieldType, fitted.c_str(),
                                       m_context.g_strStartDir.c_str(), m_context.g_strWorkingDir.c_str(),
                                       m_context.g_strDatabaseDir.c_str());
    if (rc < 0) {
        step.stepResult = rc;
        EndDeviceFailed(step, kMfgWriteFailed);
        return engine::Flow::kEndDevice;
    }
    SetFuseData(std::move(data), step.device);
    return engine::Flow::kGoOn;
}

namespace {

struct TagMemoryNames {
    const char* read;
    const char* program;
    const char* field;
};

TagMemoryNames TagNames(const std::string& access, bool juvo2)
{
    if (access == "Slave SPI Interface Programming")
        return juvo2 ? TagMemoryNames{"Slave SPI Display UFM", "Slave SPI UFM Program,Verify", "EFuseArray_TDI"}
                     : TagMemoryNames{"Slave SPI Display TAG", "Slave SPI TAG Program,Verify", "ArchArray_TDI"};
    if (access == "FLASH")
        return juvo2 ? TagMemoryNames{"FLASH Display UFM", "FLASH UFM Program,Verify", "EFuseArray_TDI"}
                     : TagMemoryNames{"FLASH Display TAG", "FLASH TAG Program,Verify", "ArchArray_TDI"};
    return juvo2 ? TagMemoryNames{"XFLASH Display UFM", "XFLASH UFM Program,Verify", "EFuseArray_TDI"}
                 : TagMemoryNames{"XFLASH Display TAG", "XFLASH TAG Program,Verify", "ArchArray_TDI"};
}

// The memory's bytes as the editor reads them into a file of their own.
// False when the file cannot be written whole.
bool WriteTagBytes(const std::string& path, SVFDataField& field)
{
    const std::vector<std::uint8_t> bytes = dialogs::TagFieldBytes(field);
    std::FILE* out = bkit::OpenForWriting(path, "wb", {});
    if (out == nullptr)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    return std::fclose(out) == 0 && written;
}

} // namespace

// Reads the TAG memory or user flash, lets the user edit it, and programs
// what was edited with the access mode's program operation.
engine::Flow ChainEngine::TagMemoryStep(engine::OperationStep& step)
{
    if (IsReadInst(step.operation.c_str()) != 13)
        return engine::Flow::kGoOn;
    constexpr const char* kReadFailed = "\r\n\tRead TAG Memory: Operation Failed.\r\n";
    const TagMemoryNames names = TagNames(Text(step.device->GetDeviceOption()->GetAccessMode()),
                                          IsJuvo2Family(step.device->GetFamily()) != 0);
    const std::string readBack = engine::ReadBackPath(step.algorithmFile);
    const std::string& folder = chainview::PrivateTempFolder();
    const std::string tagFile = (folder.empty() ? m_context.g_strWorkingDir : folder) + "/tmpBitstream.bit";
    auto fail = [&](const char* text) {
        engine::RemoveFile(readBack);
        engine::RemoveFile(tagFile);
        return FailRepetition(step, text);
    };
    step.stepResult = ExecuteSVP(step.algorithmFile, names.read, step.jtagChain, 1);
    if (step.stepResult < 0 || !IsFileReadable(readBack.c_str()))
        return fail(kReadFailed);
    SvpDataCodec codec;
    step.stepResult = codec.InitSvpDataFile(readBack.c_str(), m_context.g_strStartDir.c_str(), "READ");
    if (step.stepResult >= 0) {
        step.stepResult = codec.Read();
        codec.CloseFile();
    }
    if (step.stepResult < 0 || codec.GetSvpData() == nullptr)
        return fail(kReadFailed);
    SetFuseData(std::make_unique<SvpData>(codec.GetSvpData()), step.device);
    SVFDataField* field = m_pFuseData->GetDataField(names.field);
    // A read that gave no memory leaves nothing to edit.
    if (field == nullptr || !WriteTagBytes(tagFile, *field))
        return fail(kReadFailed);
    if (InWindowMode())
        m_context.ui->StopWaitWindow();
    std::optional<std::unique_ptr<SvpData>> edited = StepDialogs().EditTagMemory(Text(step.device->GetName()), tagFile);
    engine::RemoveFile(readBack);
    engine::RemoveFile(tagFile);
    if (!edited) {
        step.stepResult = engine::kFailed;
        DisplayMessage(m_context, "\r\nProcess aborted by user.\r\n");
        return FailRepetition(step, "\r\n\tProgram TAG Memory: Operation Failed.\r\n");
    }
    Mark(StatusRow(step.chainIndex, step.deviceIndex), "N/A", chainview::kImageNone);
    if (*edited) {
        SetFuseData(std::make_unique<SvpData>(edited->get()), step.device);
        step.operation = names.program;
        RestartWaitWindow();
    }
    return engine::Flow::kGoOn;
}

// Reads the register, shows it, and puts the written value into a fuse-data
// set of its own that the operation then programs.
engine::Flow ChainEngine::EditRegister(engine::OperationStep& step, const engine::RegisterMember& member)
{
    const std::string readBack = engine::ReadBackPath(step.algorithmFile);
    if (member.cdr) {
        DeviceList* list = m_context.g_pDeviceList.get();
        const FamilyList* family = list ? list->GetFamily(step.device->GetFamily()) : nullptr;
        if (family != nullptr && family->IsCDRFixed())
            m_run.cdrFixed = true;
    }
    step.stepResult = ExecuteSVP(step.algorithmFile, member.readOperation, step.jtagChain, 1);
    if (step.stepResult < 0) {
        engine::RemoveFile(readBack);
        return FailRepetition(step, member.readFailed);
    }
    if (member.routine == engine::RegisterRoutine::kNone) {
        engine::RemoveFile(readBack);
        return engine::Flow::kGoOn;
    }
    std::string value;
    step.stepResult = member.routine == engine::RegisterRoutine::kStatusBit
                          ? m_view.DisplayStatusBit(readBack.c_str(), value, -1)
                          : m_view.DisplayControlRegister(readBack.c_str(), value,
                                                          member.routine == engine::RegisterRoutine::kControl1);
    // The read routine's set replaces the device's fuse data.
    AdoptReadBackData(step.device);
    engine::RemoveFile(readBack);
    if (step.stepResult < 0)
        return FailRepetition(step, member.readFailed);
    if (!member.edit)
        return engine::Flow::kGoOn;
    const bool juvo2 = step.record != nullptr && IsJuvo2Family(step.record->GetFamily()) != 0;
    if (member.featureView && juvo2)
        value = FeatureBitsView(value);
    if (InWindowMode())
        m_context.ui->StopWaitWindow();
    engine::RegisterEdit request;
    request.editor = member.editor;
    request.value = value;
    request.device = Text(step.device->GetName());
    const std::optional<std::string> written = StepDialogs().EditRegister(request);
    if (!written) {
        step.stepResult = engine::kFailed;
        // The run's last word names the edit that ended it, and on the
        // command line, which shows no editor, why it was cancelled.
        tarkon::NoteRunEnding(m_context, member.cancelled);
        // -mfg, where the run takes it, gives the manufacturing register.
        const bool mfg = m_context.g_bCmdChainFileInput && (member.editor == engine::RegisterEditor::kMfgRegister ||
                                                            member.editor == engine::RegisterEditor::kMfgRegisterEdit);
        if (m_context.g_bCommandLineMode)
            tarkon::NoteRunCause(m_context, mfg ? "The command line shows no register editor; -mfg gives the "
                                                  "manufacturing register's value."
                                                : "The command line shows no register editor.");
        return FailRepetition(step, member.cancelled);
    }
    auto data = std::make_unique<SvpData>();
    step.stepResult = ISCWriteControlInfo(data.get(), step.record, member.fieldType, written->c_str(),
                                          m_context.g_strStartDir.c_str(), m_context.g_strWorkingDir.c_str(),
                                          m_context.g_strDatabaseDir.c_str());
    if (step.stepResult < 0)
        return FailRepetition(step, member.writeFailed);
    SetFuseData(std::move(data), step.device);
    return engine::Flow::kGoOn;
}
