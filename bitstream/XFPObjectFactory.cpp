#include "bitstream/XFPObjectFactory.h"

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>

#include "base/BLog.h"
#include "bitstream/XFPBitstreamModel.h"
#include "bitstream/XFPGenerateFile.h"
#include "bitstream/XFPHeader.h"
#include "bitstream/XFPNames.h"
#include "bitstream/templates/XFPTemplateCipherConfig.h"
#include "bitstream/templates/XFPTemplateDunor2Config.h"
#include "bitstream/templates/XFPTemplateFerrikConfig.h"
#include "bitstream/templates/XFPTemplateJuvo2Config.h"
#include "bitstream/templates/XFPTemplateNARV.h"
#include "bitstream/templates/XFPTemplateReadBack.h"
#include "bitstream/templates/XFPTemplateRovip3Config.h"
#include "bitstream/templates/XFPTemplateRowFormat.h"
#include "bitstream/templates/XFPTemplateVondraConfig.h"
#include "bitstream/templates/XFPTemplateVondraReadBack.h"
#include "bitstream/XFPFactorySupport.h"
#include "devicedb/DeviceInfo.h"
#include "fusedata/SvpData.h"

XFPObjectFactory::~XFPObjectFactory() = default;

// ----------------------------------------------------------- templates

namespace {

using Maker = std::function<XFPTemplate*(BLog&, DeviceInfo&)>;

template <class T> Maker Make()
{
    return [](BLog& log, DeviceInfo& device) -> XFPTemplate* { return new T(log, device); };
}

struct TemplateRow {
    const char* name;
    Maker program;
    Maker read;      // empty: refused
    Maker readMask;  // empty: refused
};

const std::vector<TemplateRow>& TemplateTable()
{
    static const std::vector<TemplateRow> rows = {
        {"Vondra Template", Make<XFPTemplateVondraConfig>(), Make<XFPTemplateVondraReadBack>(),
         Make<XFPTemplateVondraReadBackMask>()},
        {"Rovip Template", Make<XFPTemplateRovipConfig>(), Make<XFPTemplateRovipReadBack>(),
         Make<XFPTemplateRovipReadBackMask>()},
        {"Ferrik Template",
         [](BLog& log, DeviceInfo& device) -> XFPTemplate* { return new XFPTemplateFerrikConfig(log, device, false); },
         Make<XFPTemplateFerrikReadBack>(), Make<XFPTemplateFerrikReadBackMask>()},
        {"Ferrik RAM Template",
         [](BLog& log, DeviceInfo& device) -> XFPTemplate* { return new XFPTemplateFerrikConfig(log, device, true); },
         Make<XFPTemplateFerrikReadBack>(), Make<XFPTemplateFerrikReadBackMask>()},
        {"Dunor2 Template", Make<XFPTemplateDunor2Config>(), Make<XFPTemplateFerrikReadBack>(),
         Make<XFPTemplateFerrikReadBackMask>()},
        {"RUBO1 Template", Make<XFPTemplateRubo1Config>(), Make<XFPTemplateRubo1ReadBack>(),
         Make<XFPTemplateRubo1ReadBackMask>()},
        {"Glimbo Template", Make<XFPTemplateGlimboConfig>(), Make<XFPTemplateGlimboReadBack>(),
         Make<XFPTemplateGlimboReadBackMask>()},
        {"NARV Template", Make<XFPTemplateNARVConfig>(), {}, {}},
        {"NARV2 Template", Make<XFPTemplateNARV2Config>(), {}, {}},
        {"Unknown Template", {}, {}, {}},
        {"Rovip2 Template", Make<XFPTemplateCipherConfig>(), Make<XFPTemplateRovipReadBack>(),
         Make<XFPTemplateRovipReadBackMask>()},
        {"Rovip3 Template", Make<XFPTemplateRovip3Config>(), Make<XFPTemplateRovipReadBack>(),
         Make<XFPTemplateRovipReadBackMask>()},
        {"Juvo2 Template", Make<XFPTemplateJuvo2Config>(), Make<XFPTemplateFerrikReadBack>(),
         Make<XFPTemplateFerrikReadBackMask>()},
    };
    return rows;
}

void NoTemplates(BLog& log, DeviceInfo& device)
{
    const char* family = device.GetFamily();
    log.WriteMessage((std::string("The device family ") + (family != nullptr ? family : "")
                      + " does not support bitstream templates.\n").c_str());
}

} // namespace

XFPTemplate* XFPObjectFactory::CreateBitstreamModelTemplate(const char* templateName, BLog& log, DeviceInfo& device,
                                                            const char* operation)
{
    if (templateName == nullptr) {
        NoTemplates(log, device);
        return nullptr;
    }
    if (operation == nullptr) {
        log.WriteMessage("Failed to create bitstream template due to undefined operation.\n");
        return nullptr;
    }
    for (const TemplateRow& row : TemplateTable()) {
        if (!xfp::EqualsNoCase(templateName, row.name))
            continue;
        if (!row.program)
            return new XFPTemplateUnknown(log);
        const Maker* maker = nullptr;
        if (xfp::EqualsNoCase(operation, "Program"))
            maker = &row.program;
        else if (xfp::EqualsNoCase(operation, "Read"))
            maker = &row.read;
        else if (xfp::EqualsNoCase(operation, "Read_Mask"))
            maker = &row.readMask;
        if (maker == nullptr || !*maker) {
            log.WriteMessage((std::string(templateName) + " does not support " + operation + " as an operation.\n").c_str());
            return nullptr;
        }
        return (*maker)(log, device);
    }
    if (*templateName == '\0')
        NoTemplates(log, device);
    else
        log.WriteMessage((std::string(templateName) + " is an unknown bitstream template.\n").c_str());
    return nullptr;
}

// ------------------------------------------------------------- builders

int XFPObjectFactory::BuildModel(XFPBitstreamModel& model, DeviceInfo& device, BLog& log, const char* operation,
                                 const char* file, const std::vector<unsigned char>* bytes, SvpData* data)
{
    model.SetOperation(operation);
    model.SetLogFileName(log.GetLogFilename());
    model.SetDevice(&device);
    XFPTemplate* t = model.CreateModelTemplate();
    if (t == nullptr)
        return -1;
    if (bytes != nullptr)
        return t->BuildModel(model, *bytes);
    if (data != nullptr)
        return t->BuildModel(model, *data);
    return t->BuildModel(model, file);
}

int XFPObjectFactory::CreateConfigBitstreamModel(XFPBitstreamModel& model, DeviceInfo& device, BLog& log,
                                                 const char* file, const char*, const char*)
{
    return BuildModel(model, device, log, "Program", file, nullptr, nullptr);
}

int XFPObjectFactory::CreateConfigBitstreamModel(XFPBitstreamModel& model, DeviceInfo& device, BLog& log,
                                                 const std::vector<unsigned char>& bytes)
{
    return BuildModel(model, device, log, "Program", nullptr, &bytes, nullptr);
}

int XFPObjectFactory::CreateConfigBitstreamModel(XFPBitstreamModel& model, DeviceInfo& device, BLog& log,
                                                 SvpData& data, const char*, const char*)
{
    return BuildModel(model, device, log, "Program", nullptr, nullptr, &data);
}

int XFPObjectFactory::CreateReadBackBitstreamModel(XFPBitstreamModel& model, DeviceInfo& device, BLog& log,
                                                   const char* file, const char*, const char*)
{
    return BuildModel(model, device, log, "Read", file, nullptr, nullptr);
}

int XFPObjectFactory::CreateReadBackBitstreamModel(XFPBitstreamModel& model, DeviceInfo& device, BLog& log,
                                                   const std::vector<unsigned char>& bytes)
{
    return BuildModel(model, device, log, "Read", nullptr, &bytes, nullptr);
}

int XFPObjectFactory::CreateReadBackBitstreamModel(XFPBitstreamModel& model, DeviceInfo& device, BLog& log,
                                                   SvpData& data, const char*, const char*)
{
    return BuildModel(model, device, log, "Read", nullptr, nullptr, &data);
}

int XFPObjectFactory::CreateReadBackMaskBitstreamModel(XFPBitstreamModel& model, DeviceInfo& device, BLog& log,
                                                       const char* file, const char*, const char*)
{
    return BuildModel(model, device, log, "Read_Mask", file, nullptr, nullptr);
}

int XFPObjectFactory::CreateReadBackMaskBitstreamModel(XFPBitstreamModel& model, DeviceInfo& device, BLog& log,
                                                       const std::vector<unsigned char>& bytes)
{
    return BuildModel(model, device, log, "Read_Mask", nullptr, &bytes, nullptr);
}

int XFPObjectFactory::CreateReadBackMaskBitstreamModel(XFPBitstreamModel& model, DeviceInfo& device, BLog& log,
                                                       SvpData& data, const char*, const char*)
{
    return BuildModel(model, device, log, "Read_Mask", nullptr, nullptr, &data);
}

// -------------------------------------------------------------- writers

XFPGenerateFile* XFPObjectFactory::CreateGenerateFileObject(const char* outputType)
{
    if (xfp::EqualsNoCase(outputType, "Intel Hex"))
        return new XFPGenerateIntelHex;
    if (xfp::EqualsNoCase(outputType, "Motorola Hex"))
        return new XFPGenerateMotorolaHex;
    if (xfp::EqualsNoCase(outputType, "Bitstream ASCII"))
        return new XFPGenerateBitstream(eBitstreamASCII);
    if (xfp::EqualsNoCase(outputType, "Bitstream Binary"))
        return new XFPGenerateBitstream(eBitstreamBinary);
    if (xfp::EqualsNoCase(outputType, "Extended Tektronix Hex"))
        return new XFPGenerateExtendedTektronixHex;
    return nullptr;
}

namespace {

// The column of the operation: 0 "Program" (also for none), 1 "Read",
// 2 "Read_Mask", -1 for any other text.
int OperationColumn(const char* operation)
{
    if (operation == nullptr || xfp::EqualsNoCase(operation, "Program"))
        return 0;
    if (xfp::EqualsNoCase(operation, "Read"))
        return 1;
    if (xfp::EqualsNoCase(operation, "Read_Mask"))
        return 2;
    return -1;
}

constexpr const char* kOperations[] = {"Program", "Read", "Read_Mask"};

const char* ExtensionOf(const char* outputType, const char* operation, bool display)
{
    if (xfp::EqualsNoCase(outputType, "Intel Hex"))
        return display ? "Intel (*.hex)" : ".hex";
    if (xfp::EqualsNoCase(outputType, "Motorola Hex"))
        return display ? "Motorola (*.mcs)" : ".mcs";
    static const char* const kAscii[2][3] = {{".rbt", ".rbka", ".mska"}, {"RBT (*.rbt)", "RBKA (*.rbka)", "MSKA (*.mska)"}};
    static const char* const kBinary[2][3] = {{".bit", ".rbk", ".msk"}, {"BIT (*.bit)", "RBK (*.rbk)", "MSK (*.msk)"}};
    const bool ascii = xfp::EqualsNoCase(outputType, "Bitstream ASCII");
    if (!ascii && !xfp::EqualsNoCase(outputType, "Bitstream Binary"))
        return nullptr;
    const int column = OperationColumn(operation);
    if (column < 0)
        return nullptr;
    return (ascii ? kAscii : kBinary)[display ? 1 : 0][column];
}

} // namespace

const char* XFPObjectFactory::GetExtension(const char* outputType, const char* operation)
{
    return ExtensionOf(outputType, operation, false);
}

const char* XFPObjectFactory::GetDisplayExtension(const char* outputType, const char* operation)
{
    return ExtensionOf(outputType, operation, true);
}

// ----------------------------------------------------- one output file

int XFPObjectFactory::GenerateFromModel(DeviceInfo& device, XFPBitstreamModel& model, BLog& log,
                                        const char* designName, const char* outputType, const char* outputFile,
                                        const char* version, const char* operation, bool flag, eSecure secure,
                                        const char* package)
{
    std::unique_ptr<XFPGenerateFile> writer(CreateGenerateFileObject(outputType));
    if (dynamic_cast<XFPGenerateHexFile*>(writer.get()) != nullptr) {
        // The bitstream's own file header must not reach the PROM.
        std::vector<unsigned char> comment = model.GetVerbatimComment();
        XFPGenerateFile::FillCommentFF(comment);
        model.SetComment(std::string(comment.begin(), comment.end()).c_str());
        model.SetVerbatimComment(comment);
    }
    XFPHeader header;
    header.SetDeviceProperties(device, package);
    header.SetDesignName(designName);
    header.SetBitstreamFormat(xfp::EqualsNoCase(outputType, "Bitstream ASCII") ? eBitstreamASCII : eBitstreamBinary);
    header.SetReadBack(true);
    header.SetSecurity(secure != eSecureLeave ? secure : (model.IsSecured() ? eSecureOn : eSecureOff));
    header.SetVersion(version);
    header.SetOperation(operation);
    header.SetTransmissionCRC(model.CalculateCRC());
    writer->SetHeader(&header);
    return writer->Generate(outputFile, model, flag, log, nullptr);
}

namespace {

// The settings that change a "Program" model before it is written; a null
// frequency keeps the model's own. A model read from a file recalculates
// its CRCs after each change; one built from fuse data once at the end.
int AdjustProgramModel(XFPBitstreamModel& model, eCompress compress, eSecure secure, eIgnoreID ignoreID,
                       const char* frequency, bool fromFile)
{
    const int rc = model.Compress(compress, fromFile);
    if (rc < 0)
        return rc;
    model.Secure(secure, fromFile);
    model.VerifyID(ignoreID, fromFile);
    if (frequency != nullptr) {
        const int fr = model.SetBitstreamFrequency(frequency, fromFile);
        if (fr < 0)
            return fr;
    }
    if (!fromFile && model.AutoCalculateCRC() < 0)
        return -1;
    return 0;
}

} // namespace

int XFPObjectFactory::GenerateBitstreamFile(DeviceInfo& device, const char* inputFile, const char* logFile,
                                            const char* outputType, const char* outputFile, const char* version,
                                            const char* operation, bool flag, eCompress compress, eSecure secure,
                                            eIgnoreID ignoreID, const char* frequency, const char* package)
{
    BLog log;
    if (!xfp::OpenLog(log, logFile))
        return -1;
    if (xfp::SameFile(inputFile, outputFile)) {
        log.WriteMessage("Input and output file names must be different.\n");
        return -1;
    }
    if (!xfp::CanRead(inputFile)) {
        log.WriteMessage((std::string("Error reading input file ") + (inputFile ? inputFile : "") + ".\n").c_str());
        return -1;
    }
    if (!xfp::CanWrite(outputFile)) {
        log.WriteMessage((std::string("Error writing to file location ") + (outputFile ? outputFile : "") + ".\n").c_str());
        return -1;
    }
    if (!xfp::CheckOutputRequest(log, outputType, operation))
        return -1;
    XFPBitstreamModel model;
    const int column = OperationColumn(operation);
    int rc = 0;
    if (column == 0) {
        rc = CreateConfigBitstreamModel(model, device, log, inputFile);
        if (rc >= 0)
            rc = AdjustProgramModel(model, compress, secure, ignoreID, frequency, true);
    } else {
        rc = column == 1 ? CreateReadBackBitstreamModel(model, device, log, inputFile)
                         : CreateReadBackMaskBitstreamModel(model, device, log, inputFile);
    }
    if (rc < 0)
        return rc;
    return GenerateFromModel(device, model, log, inputFile, outputType, outputFile, version, kOperations[column], flag,
                             secure, package);
}

int XFPObjectFactory::GenerateBitstreamFile(DeviceInfo& device, SvpData& data, const char* logFile,
                                            const char* outputType, const char* outputFile, const char* version,
                                            const char* operation, bool flag, eCompress compress, eSecure secure,
                                            eIgnoreID ignoreID, const char* frequency, const char* package)
{
    BLog log;
    if (!xfp::OpenLog(log, logFile))
        return -1;
    if (!xfp::CanWrite(outputFile)) {
        log.WriteMessage((std::string("Error writing to file location ") + (outputFile ? outputFile : "") + ".\n").c_str());
        return -1;
    }
    if (!xfp::CheckOutputRequest(log, outputType, operation))
        return -1;
    XFPBitstreamModel model;
    const int column = OperationColumn(operation);
    int rc = 0;
    if (column == 0) {
        rc = CreateConfigBitstreamModel(model, device, log, data);
        if (rc >= 0)
            rc = AdjustProgramModel(model, compress, secure, ignoreID, frequency, false);
    } else {
        rc = column == 1 ? CreateReadBackBitstreamModel(model, device, log, data)
                         : CreateReadBackMaskBitstreamModel(model, device, log, data);
    }
    if (rc < 0)
        return rc;
    return GenerateFromModel(device, model, log, data.GetFilename(), outputType, outputFile, version,
                             kOperations[column], flag, secure, package);
}
