// The embedded-bitstream generator: the family script's operation builds
// the command stream for a microprocessor that configures an FPGA through
// its CPU port; the generator frames it with version, compression, pin
// levels, the end command and the CRC.
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "base/Crc.h"
#include "bitstream/embedded/EmbeddedModel.h"
#include "bitstream/embedded/EmbeddedStream.h"
#include "bitstream/scripts/ScriptText.h"
#include "bitstream/scripts/XfpCodec.h"
#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfProject.h"
#include "devicedb/DeviceList.h"
#include "devicedb/FamilyList.h"

using namespace xfp;

namespace {

constexpr const char* kOperationName = "Write_Configuration_Embedded_Bitstream";
constexpr const char* kReadIncrement = "Read Increment Frame";
constexpr std::size_t kMaxPinLevels = 8;   // the level byte holds eight pins

struct PinEntry {
    const char* name;
    unsigned char code;
};

constexpr PinEntry kPins[] = {
    {"CPU_PROG_PIN", 0x50}, {"CPU_INIT_PIN", 0x51},     {"CPU_DONE_PIN", 0x52}, {"CPU_CS_PIN", 0x53},
    {"CPU_CS1_PIN", 0x54},  {"CPU_WRITE_EN_PIN", 0x55}, {"CPU_CCLK_PIN", 0x56}, {"CPU_D0_PIN", 0x57},
    {"CPU_D1_PIN", 0x58},   {"CPU_D2_PIN", 0x59},       {"CPU_D3_PIN", 0x5A},   {"CPU_D4_PIN", 0x5B},
    {"CPU_D5_PIN", 0x5C},   {"CPU_D6_PIN", 0x5D},       {"CPU_D7_PIN", 0x5E},   {"CPU_BUSY_PIN", 0x5F},
};

// The directives of each operation code, in the order __PROGRAM__,
// __SECURE__, __VERIFYID__, __VERIFY__, __KELMIX__, __SERIAL__,
// __PROGRAM_DONE__; any other code programs.
constexpr const char* kDirectiveNames[] = {"__PROGRAM__", "__SECURE__", "__VERIFYID__", "__VERIFY__",
                                           "__KELMIX__",  "__SERIAL__", "__PROGRAM_DONE__"};
struct OperationRow {
    int code;
    bool values[7];
};
constexpr OperationRow kOperations[] = {
    {1, {false, false, false, false, false, false, false}}, {2, {true, true, false, false, false, false, false}},
    {3, {false, false, true, false, false, false, false}},  {4, {false, false, false, true, false, false, false}},
    {5, {true, false, false, false, true, false, false}},   {6, {true, false, false, false, true, false, false}},
    {7, {false, false, false, false, false, true, false}},  {8, {true, false, false, false, false, false, true}},
};
constexpr OperationRow kProgram = {0, {true, false, false, false, false, false, false}};
constexpr OperationRow kVerifyPass = {6, {false, false, false, true, false, false, false}};

bool EqualNoCase(const char* a, const char* b)
{
    return a != nullptr && b != nullptr && strcasecmp(a, b) == 0;
}

} // namespace

void XfpCodec::initializeEmbeddedBitstreamVariables()
{
    for (const PinEntry& pin : kPins)
        m_pinOpcodes.emplace(pin.name, pin.code);
    m_pinValues.emplace("CPU_HIGH", 1);
    m_pinValues.emplace("CPU_LOW", 0);
}

bool XfpCodec::IsEmbeddedBitstreamSupported() const
{
    if (m_pProject == nullptr || m_pDeviceList == nullptr)
        return false;
    if (m_pProject->GetChainCount() > 1)
        return false;
    const XcfChain* chain = m_pProject->GetChain(0);
    if (chain == nullptr || chain->GetDeviceCount() > 1)
        return false;
    const XcfChainDev* device = chain->GetDevice(0);
    if (device == nullptr)
        return false;
    const FamilyList* family = m_pDeviceList->GetFamily(device->GetFamily());
    if (family == nullptr)
        return false;
    const char* script = family->GetXFPFile();
    if (script == nullptr || script[0] == '\0' || EqualNoCase(script, "NOOP"))
        return false;
    return device->GetFile() != nullptr && device->GetFile()[0] != '\0';
}

int XfpCodec::SetDirectives(int operation, bool verifyPass, bool flash, bool xflash)
{
    InsertLogicalData("__FLASH__", flash);
    InsertLogicalData("__XFLASH__", flash && xflash);
    const OperationRow* row = &kProgram;
    if (verifyPass) {
        row = &kVerifyPass;
    } else {
        for (const OperationRow& r : kOperations)
            if (r.code == operation)
                row = &r;
    }
    for (std::size_t i = 0; i < std::size(kDirectiveNames); ++i)
        InsertLogicalData(kDirectiveNames[i], row->values[i]);
    return 0;
}

int XfpCodec::AddReadIncrementFrame(EmbeddedModel& model)
{
    const BVariable* rows = GetParameter(m_parameters, "__WRITE_INC_ROW_LENGTH__");
    if (rows == nullptr)
        return WriteError(kErrSyntax, kReadIncrement);
    const unsigned long value = std::strtoul(rows->GetString().c_str(), nullptr, 16);
    if (!model.AddReadIncrementFrame(static_cast<uint32_t>(value & 0xFFFFFF)))
        return WriteError(kErrSyntax, kReadIncrement);
    return 0;
}

int XfpCodec::GenerateEmbeddedBitstream(EmbeddedModel& model, const char* fileName, bool comments,
                                        const char* format, const char* createdBy, bool keepBitOrder,
                                        const char* deviceName, const std::vector<bool>& pinLevels, bool flash,
                                        bool xflash, int operation, EmbeddedModel* verifyModel,
                                        EmbeddedModel* maskModel, const char* version, bool compress)
{
    const std::string versionText = version != nullptr ? version : "";
    if (pinLevels.size() > kMaxPinLevels)
        return WriteError(kErrSyntax, "Set CFG pins");
    if (versionText.size() > static_cast<std::size_t>(kMaxEmbeddedNumber))
        return WriteError(kErrNumberTooLarge, "the version text");
    if (operation == 6 && verifyModel == nullptr)
        return WriteError(kErrSyntax, kReadIncrement);

    // The models are borrowed for this call only.
    struct Detach {
        XfpCodec& codec;
        ~Detach()
        {
            codec.m_pCurrentModel = nullptr;
            codec.m_pMaskModel = nullptr;
        }
    } detach{*this};
    m_currentFrame = 0;
    m_maskFrame = 0;
    m_comments = comments;
    m_pCurrentModel = &model;
    m_pMaskModel = maskModel;
    initializeEmbeddedBitstreamVariables();

    const bool encrypted = model.IsEncrypted();
    InsertLogicalData("__ENCRYPT__", encrypted);
    if (encrypted)
        model.BlankEncryptedPreamble();
    SetDirectives(operation, false, flash, xflash);
    if (operation == 4) {
        if (const int rc = AddReadIncrementFrame(model); rc < 0)
            return rc;
    }
    if (comments) {
        WriteEmbeddedBitstreamComment("Embedded bitstream v" + versionText);
        WriteEmbeddedBitstreamComment(std::string("Device name: ") + (deviceName != nullptr ? deviceName : ""));
    }
    WriteEmbeddedBitstreamByte(CPU_COMMAND_VERSION);
    WriteEmbeddedBitstreamNumber(static_cast<long>(versionText.size()));
    m_dataImage.insert(m_dataImage.end(), versionText.begin(), versionText.end());
    if (comments)
        WriteEmbeddedBitstreamComment(compress ? "Compression: ON" : "Compression: OFF");
    m_compressionMode = compress ? 2 : 1;
    if (compress) {
        WriteEmbeddedBitstreamByte(CPU_COMMAND_COMPRESSION);
        WriteEmbeddedBitstreamByte(0x01);
    }
    if (!pinLevels.empty()) {
        unsigned char levels = 0;
        for (const bool level : pinLevels)
            levels = static_cast<unsigned char>((levels << 1) | (level ? 1 : 0));
        if (comments)
            WriteEmbeddedBitstreamComment("Set CFG pins");
        WriteEmbeddedBitstreamByte(CPU_COMMAND_SET_CFG_REGISTER);
        WriteEmbeddedBitstreamNumber(static_cast<long>(pinLevels.size()));
        WriteEmbeddedBitstreamByte(levels);
    }
    if (const int rc = ExecuteOperation(kOperationName); rc < 0)
        return rc;

    if (operation == 6) {
        // The verify pass: the read-back model, fresh directives, no version.
        m_pCurrentModel = verifyModel;
        ClearLogicalData();
        initializeEmbeddedBitstreamVariables();
        m_currentFrame = 0;
        m_maskFrame = 0;
        SetDirectives(operation, true, flash, xflash);
        if (const int rc = AddReadIncrementFrame(*verifyModel); rc < 0)
            return rc;
        if (const int rc = ExecuteOperation(kOperationName); rc < 0)
            return rc;
    }
    WriteEmbeddedBitstreamByte(CPU_COMMAND_END_BYTE);

    const unsigned short crc = get_crc_16(0, m_dataImage.data(), static_cast<int>(m_dataImage.size()), true);
    const unsigned char head[] = {CPU_COMMAND_CRC, static_cast<unsigned char>(crc >> 8),
                                  static_cast<unsigned char>(crc & 0xFF)};
    m_dataImage.insert(m_dataImage.begin(), head, head + 3);
    return WriteEmbeddedImage(format, fileName, createdBy, versionText.c_str(), deviceName, keepBitOrder, compress);
}
