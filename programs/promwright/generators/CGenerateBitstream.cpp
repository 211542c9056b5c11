/*
 * Turns device files into bitstream or PROM output by handing the work to a handler chosen from
 * the device family of the first input. Opening, closing or moving inputs leads to AcceptDevice,
 * which either informs the present handler or has ReplaceHandler make another under the same
 * format name. The handler, the file rules and the inherited document list have to stay in step,
 * so CloseFile drops the handler and resets the rules when the last input goes. RunCommandLine
 * takes the same path in a fixed order: input, device check, options, output, generation. The rest
 * builds the help text.
 */
#include "programs/promwright/generators/CGenerateBitstream.h"

#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "devicedb/FamilyList.h"
#include "programs/promwright/app/CommandLine.h"
#include "programs/promwright/app/Documents.h"
#include "programs/promwright/app/ExitCodes.h"
#include "programs/promwright/app/MessageSinks.h"
#include "programs/promwright/app/PromwrightMainWindow.h"
#include "programs/promwright/app/Settings.h"
#include "programs/promwright/formats/CBitstreamDevice.h"
#include "programs/promwright/formats/CFormat.h"
#include "programs/promwright/formats/CFormatCascade.h"
#include "programs/promwright/formats/CFormatMerge.h"
#include "programs/promwright/formats/CFormatSplit.h"
#include "rules/CharFileUtil.h"

using namespace promwright;

CGenerateBitstream::CGenerateBitstream(PromwrightMainWindow* owner) : CGenerateFile(owner)
{
    // The list has to be set before SetInputFileRules, which fills the rules from it. Called from
    // a constructor, both rule methods run in this class's version, even for an object of a
    // derived class.
    m_knownExtensions = {".jed", ".isc", ".bit", ".rbt", ".pcm"};
    SetInputFileRules();
    SetOutputFileRules();
}

CGenerateBitstream::~CGenerateBitstream()
{
    // The documents go while the handler is still there. Left to the base destructor, they would
    // go after m_handler, a member of this class, had been destroyed. The base calls
    // DeleteDocuments again and then finds an empty list.
    DeleteDocuments();
    m_handler.reset();
}

void CGenerateBitstream::SetInputFileRules()
{
    FillExtensionRules(m_inputRules);
    // One input at a time is the starting rule. It is set after the fill, which begins by clearing
    // the rules.
    m_inputRules.SetMaxFileCount(1);
}

void CGenerateBitstream::SetOutputFileRules()
{
    m_outputRules.Clear();
    m_outputRules.AddFileType(1, ".bit", ".rbt");
}

void CGenerateBitstream::GetOperationList(std::vector<std::string>& list)
{
    CFGBase::GetDefaultOperationList(list);
}

// Asks the family lists one after another and builds the handler of the first match, so the order
// of the tests is part of the result. A null formatName means there is no former format to carry
// over.
std::unique_ptr<CBitstreamDevice> CGenerateBitstream::CreateDeviceHandler(const char* family, const char* formatName)
{
    const CTemplateFamilies& f = m_owner->GetTemplateFamilies();
    // A family in two lists goes to the first class asked.
    if (f.IsGlimboTemplateFamily(family))
        return std::make_unique<CBitstreamGlimbo>(this, formatName);
    if (f.IsRubo1TemplateFamily(family))
        return std::make_unique<CBitstreamRubo1>(this, formatName);
    if (f.IsRovipTemplateFamily(family))
        return std::make_unique<CBitstreamRovip>(this, formatName);
    if (f.IsNarvTemplateFamily(family))
        return std::make_unique<CBitstreamNARV>(this, formatName);
    if (f.IsFerrikTemplateFamily(family))
        return std::make_unique<CBitstreamFerrik>(this, formatName);
    if (f.IsVondraTemplateFamily(family))
        return std::make_unique<CBitstreamVondra>(this, formatName);
    if (f.IsEncryptingTemplateFamily(family))
        return std::make_unique<CBitstreamRovip2>(this, formatName);
    if (f.IsJuvo2TemplateFamily(family))
        return std::make_unique<CBitstreamJuvo2>(this, formatName);
    return std::make_unique<CBitstreamUnknown>(this, formatName);
}

std::string CGenerateBitstream::CurrentFormatName() const
{
    return m_handler && m_handler->GetFormat() ? m_handler->GetFormat()->GetFormatName() : std::string();
}

bool CGenerateBitstream::ReplaceHandler(const char* family, const std::string& code)
{
    // The name is copied out first, because the format it comes from goes with the old handler in
    // the next statement. The chosen format thus passes on to the new handler by name.
    const std::string keep = CurrentFormatName();
    m_handler.reset();
    m_handler = CreateDeviceHandler(family, keep.empty() ? nullptr : keep.c_str());
    if (m_handler)
        return true;
    if (family)
        WarnAndLog(("Bitstream file cannot be generated for " + code + ".").c_str());
    else
        WarnAndLog("Bitstream file cannot be generated.");
    return false;
}

// Decides from an input's device whether the input can be used, and brings m_handler in line with
// it. OpenInputFile deletes the new document on false. A format may also close the document during
// this call, which is why the base class runs it inside KeptWhileAccepting.
bool CGenerateBitstream::AcceptDevice(CSettingDevice* setting)
{
    if (!setting)
        return false;
    if (!setting->HasDevice()) {
        // The document being opened is already counted. A count above 1 therefore means another
        // input is there, and the present handler stays; a sole input without a device gets the
        // handler for unknown devices.
        if (GetInputFileCount() > 1)
            return true;
        return ReplaceHandler(nullptr, "");
    }
    DeviceInfo& device = *setting->GetDevice();
    const std::string code = device.GetCodeName() ? device.GetCodeName() : "";
    const std::string family = device.GetFamily() ? device.GetFamily() : "";
    if (family == "Tavrin") {
        WarnAndLog(("Bitstream file cannot be generated for " + code + ".\nTavrin devices are not supported.").c_str());
        return false;
    }
    FamilyList* f = device.GetFamilyObject();
    const char* tpl = f ? f->GetBitstreamModelTemplate() : nullptr;
    // No family object, no template and an empty template all end in the same refusal, and the
    // present handler stays as it is.
    if (!tpl || !*tpl) {
        WarnAndLog(("Bitstream file cannot be generated for " + code + ".").c_str());
        return false;
    }
    CTextDoc* doc = setting->GetDocument();
    const bool first = doc && GetInputFile(0) == doc;
    // While the handler's format reads the command line it opens the later
    // inputs itself; replacing the handler then would delete the format
    // under its own call.
    if (m_handler && !first && (std::string(tpl) != "Rovip2 Template" || m_applyingCommandLine))
        return m_handler->OnDeviceChanged(setting);
    // Reached for the first input, when there is no handler yet, and for a later input with the
    // Rovip2 Template outside ApplyCommandLine. So a second file of that template opened in the
    // window replaces the handler, while the same file opened by the format during
    // ApplyCommandLine goes to OnDeviceChanged.
    return ReplaceHandler(family.c_str(), code);
}

int CGenerateBitstream::Generate()
{
    // The handler's result is passed on as the exit code. Without a handler the message depends on
    // whether there is an input that still needs a device or no input at all.
    if (m_handler)
        return m_handler->Generate();
    if (CTextDoc* first = GetInputFile(0))
        WarnAndLog(("Please select a device for file " + first->GetName() + ".").c_str());
    else
        WarnAndLog("Please select an input file.");
    return kExitOverwriteRefused;
}

// Calls the base version of CloseFile directly, so closing the first input here does not move the
// handler on to the next input, as this class's CloseFile does.
void CGenerateBitstream::RemoveFile(CTextDoc*& doc, bool resetWhenEmpty)
{
    CGenerateFile::CloseFile(doc);
    if (resetWhenEmpty && GetInputFileCount() == 0) {
        m_handler.reset();
        SetInputFileRules();
        SetOutputFileRules();
    }
}

void CGenerateBitstream::InputDroppedWhileOpening()
{
    // The handler was made for that file alone: without inputs the generator
    // takes every input type again, as after closing its last input.
    if (GetInputFileCount() != 0)
        return;
    m_handler.reset();
    SetInputFileRules();
    SetOutputFileRules();
}

void CGenerateBitstream::CloseFile(CTextDoc*& doc)
{
    // Settled before the base call, which deletes the document and sets doc to null. A null doc,
    // an output or a later input leaves the handler in place.
    const bool first = doc && GetInputFile(0) == doc;
    CGenerateFile::CloseFile(doc);
    if (!first)
        return;
    if (CTextDoc* next = GetInputFile(0)) {
        AcceptDevice(next->GetDeviceSetting());
        return;
    }
    m_handler.reset();
    SetInputFileRules();
    SetOutputFileRules();
}

// The base class calls this after opening, moving and closing files. False makes OpenInputFile
// delete the new document and Move put the old order back. Without a handler there is no format to
// object.
bool CGenerateBitstream::ValidateFiles()
{
    if (!m_handler)
        return true;
    // A handler without a format can write nothing from any set of files.
    if (!m_handler->GetFormat())
        return false;
    return m_handler->GetFormat()->OnFilesChanged(m_documents);
}

void CGenerateBitstream::FirstInputChanged()
{
    CTextDoc* first = GetInputFile(0);
    if (!first)
        return;
    // The handler comes first, since the model below goes to the format of whichever handler this
    // call leaves in place.
    AcceptDevice(first->GetDeviceSetting());
    // An empty model (the window never shown) holds none of the input's values.
    if (auto* doc = dynamic_cast<CBitstreamDoc*>(first))
        if (m_handler && m_handler->GetFormat() && doc->GetModel().GetSize() != 0)
            m_handler->GetFormat()->SetInputModel(doc->GetModel());
}

// Tells from doc's new place whether the first input changed. With a.bit before b.bit, moving
// b.bit up puts it at 0 and moving a.bit down puts it at 1; both make b.bit first. A third input
// moved up lands at 1, is tested against 0 and changes nothing.
bool CGenerateBitstream::AfterMove(bool moved, CTextDoc* doc, int firstWhenAt)
{
    if (!moved)
        return false;
    if (doc->IsInputFile() && GetInputFile(firstWhenAt) == doc)
        FirstInputChanged();
    return true;
}

bool CGenerateBitstream::MoveUp(CTextDoc* doc)
{
    return AfterMove(CGenerateFile::MoveUp(doc), doc, 0);
}

// A document moved down to the second place made another input first.
bool CGenerateBitstream::MoveDown(CTextDoc* doc)
{
    return AfterMove(CGenerateFile::MoveDown(doc), doc, 1);
}

// Runs one generation from the arguments. A step that fails ends the run, so the order decides
// which exit code is reported: input, its device, the handler, the options, the output name.
void CGenerateBitstream::RunCommandLine()
{
    PromwrightMainWindow& w = *m_owner;
    InformAndLog("Generating Bitstream.....");
    const std::string dev = CommandLineDevice();
    std::string input;
    w.GetCommandLineValue(input, "-if", "-infile");
    if (input.empty()) {
        CommandLineError("Input data file was not specified.", kExitWrongArgument);
        return;
    }
    CTextDoc* doc = OpenCommandLineInput(input, true);
    if (!doc)
        return;
    // The new handler's format may refuse the input while it opens (and
    // close it), after telling why.
    bool kept = false;
    // doc is compared by address alone, since it may already be deleted; it may be used again only
    // after kept is true.
    for (int i = 0; i < GetInputFileCount(); ++i)
        kept = kept || GetInputFile(i) == doc;
    if (!kept) {
        w.SetExitCode(kExitWrongArgument);
        return;
    }
    if (!dev.empty() && !doc->CheckDevice(dev.c_str())) {
        w.SetExitCode(kExitDeviceMismatch);
        return;
    }
    if (!m_handler) {
        w.SetExitCode(kExitNoHandler);
        return;
    }
    // Tells AcceptDevice to leave the handler in place while its own method is running. The flag
    // has to be false again before the run goes on, or later Rovip2 inputs would no longer replace
    // the handler.
    m_applyingCommandLine = true;
    m_handler->ApplyCommandLine();
    m_applyingCommandLine = false;
    if (w.GetExitCode() < 0)
        return;
    // Read after ApplyCommandLine, so that an extension rule changed by the options counts. With
    // no rule the output gets ".bit"; input design.rbt without -of then gives design.bit.
    const char* ext = m_outputRules.GetExtension(0);
    if (!AddCommandLineOutput(input, ext ? ext : ".bit"))
        return;
    GenerateForCommandLine();
}

// Lists the alternatives for the usage text. Each block built here closes with "> |", so another
// alternative has to follow it, and the PROM formats do that.
std::string GetPcmUsageSynopsis()
{
    std::string text = "                          < -pcm [ -of \"< Data File Path >\" ]\r\n"
                       "                                 [ -type < h | b | a > ]\r\n"
                       "                                 [ -compress < on | off > ]\r\n"
                       "                                 [ -secure < on | off > ]\r\n"
                       "                                 [ -id_noop < on | off > ]\r\n"
                       "                                 [ -frequency < freq > ]\r\n"
                       "                                 [ -dis_crc < on | off | frame > ]\r\n"
                       "                          > |\r\n";
    // The three hex kinds share one option block. It differs from that of -pcm in having -mirror
    // and no -type.
    for (const char* kind : {"-int", "-mot", "-xtek"}) {
        text += std::string("                          < ") + kind + " [ -of \"< Data File Path >\" ]\r\n";
        text += "                                 [ -compress < on | off > ]\r\n"
                "                                 [ -secure < on | off > ]\r\n"
                "                                 [ -id_noop < on | off > ]\r\n"
                "                                 [ -mirror ]\r\n"
                "                                 [ -frequency < freq > ]\r\n"
                "                                 [ -dis_crc < on | off | frame > ]\r\n"
                "                          > |\r\n";
    }
    // The PROM image formats follow in their fixed order.
    return text + GetMergeUsageSynopsis() + GetCascadeUsageSynopsis() + GetMergeCascadeUsageSynopsis()
           + GetSplitUsageSynopsis() + GetMergeSplitUsageSynopsis();
}

// The text is written by hand and not derived from the options the code reads, so a changed option
// has to be changed here and in GetPcmUsageSynopsis. Tabs and spaces are part of the column
// layout.
std::string GetPcmOptionHelp()
{
    static const char* const kSingle =
        "          -pcm\t\t   Generate PCM file.\r\n"
        "               -of \"<Data File Path>\":  Indicates the output file path. If the file patch includes spaces,\r\n"
        "\t\t\t   enclose the path in quotes. Optional. Default file name is the same as\r\n"
        "\t\t\t   the input file. PCM files should end with the *.pcm extension.\r\n"
        "               -type [h | b | a]:  Indicates whether file is in hex(h), binary(b), or ASCII(a) format. \r\n"
        "                           Default is binary. The hex(h) file option is only valid with .jex and .isc input files.\r\n"
        "\t\t\t   The ASCII(a) file option is only valid with .bit and .rbt input files.\r\n"
        "               -compress:  Specify compression (optional). Default is off.\r\n"
        "               -secure:    Specify program security (optional). Default is off.\r\n"
        "               -id_noop:   Replace Verify ID frame with NOOP (optional). Default is off.\r\n"
        "                           Default: uses the input file.\r\n"
        "               -frequency <freq>: Specify the frequency of the master bitstream.\r\n"
        "                           Possible frequencies are 2.5, 4.3, 5.4, 6.9, 8.1, 9.2, 10, 13, 15, 20, 26, 30, 34, 41, 45,\r\n"
        "                           51, 55, 60, and 130 MHz. Valid for BrenvokRovik, BrenvokRovip, and BrenvokDunor devices only.\r\n"
        "               -dis_crc:\t Disable the CRC Calculation (optional). Default is off.\r\n"
        "                           frame: disable the frames CRC but still calculate the global CRC.\r\n"
        "                           Default: uses the input file.\r\n"
        "                           Valid for BrenvokRovip2, and BrenvokDunor devices only.\r\n"
        "                           \r\n"
        "          -int:            Generate Intel 32-bit hex file.\r\n"
        "               -of \"<Data File Path>\":  Indicates the output file path. If the file path includes spaces, \r\n"
        "                           enclose the path inquotes. Optional. Default file name is the same name as the input file.\r\n"
        "                           Intel files should end with the *.mcs extension.\r\n"
        "               -compress:  Specify compression (optional). Default is off.\r\n"
        "               -secure:    Specify program security (optional). Default is off.\r\n"
        "               -mirror:    Flips each byte.  Default: bytes are not flipped. Optional.\r\n"
        "               -frequency <freq>:  Specify the frequency of the master bitstream. Possible frequencies are 2.5, 4.3,\r\n"
        "                           5.4, 6.9, 8.1, 9.2, 10, 13, 15, 20, 26, 30, 34, 41, 45, 51, 55, 60, and 130 MHz.\r\n"
        "                           Valid for BrenvokRovik, BrenvokRovip, and BrenvokDunor devices only.\r\n"
        "               -dis_crc:\t\t Disable the CRC Calculation (optional). Default is off.\r\n"
        "                           frame: disable the frames CRC but still calculate the global CRC.\r\n"
        "                           Default: uses the input file.\r\n"
        "                           Valid for BrenvokRovip2, and BrenvokDunor devices only.\r\n"
        "                           \r\n"
        "          -mot:            Generate Motorola 32-bit hex file.\r\n"
        "               -of \"<Data File Path>\":  Indicates the output file path.  If the file path includes spaces,\r\n"
        "                           enclose the patch in quotes. Optional. Default file name is the same name as the input file.\r\n"
        "                           Motorola files should end with the *.exo extension.\r\n"
        "               -compress:  Specify compression (optional). Default is off.\r\n"
        "               -secure:    Specify program security (optional). Default is off.\r\n"
        "               -id_noop:   Replaces Verify ID from with NOOP (optional). Default is off.\r\n"
        "               -mirror:    Flips each byte. Default: bytes are not flipped. Optional.\r\n"
        "               -frequency <freq>:  Specify the frequency of the master bitstream. Possible frequencies are 2.5, 4.3,\r\n"
        "                           5.4, 6.9, 8.1, 9.2, 10, 13, 15, 20, 26, 30, 34, 41, 45, 51, 55, 60, and 130MHz.\r\n"
        "                           Default is 2.5 MHz. Valid for BrenvokRovik, BrenvokRovip, and BrenvokDunor devices only.\r\n"
        "               -dis_crc:\t\t Disable the CRC Calculation (optional). Default is off.\r\n"
        "                           frame: disable the frames CRC but still calculate the global CRC.\r\n"
        "                           Default: uses the input file.\r\n"
        "                           Valid for BrenvokRovip2, and BrenvokDunor devices only.\r\n"
        "                           \r\n"
        "          -xtek:           Generate Extended Tektronix hex file.\r\n"
        "               -of \"<Data File Path>\":  Indicates the output file path. If the file path includes spaces,\r\n"
        "                           enclose the path in quotes. Optional. Default file name is the same name as the input file.\r\n"
        "                           Extended Tektronix files should end with the *.xtek extension.\r\n"
        "               -compress:  Specify compression (optional). Default is off.\r\n"
        "               -secure:    Specify program security (optional). Default is off.\r\n"
        "               -id_noop:   Replace Verify ID fram with NOOP (optional. Default is off.\r\n"
        "               -mirror:    Flips each byte. Default: bytes are not flipped. Optional.\r\n"
        "               -frequency <freq>:  Specify the frequency of the master bitstream. Possible frequencies are 2.5, 4.3,\r\n"
        "                           5.4, 6.9, 8.1, 9.2, 10, 13,15, 20, 26, 30, 34, 41, 45, 51, 55, 60, and 130 MHz.\r\n"
        "                           Default is 2.5 MHz. Valid for BrenvokRovik, BrenvokRovip, and BrenvokDunor devices only.\r\n"
        "               -dis_crc:\t\t Disable the CRC Calculation (optional). Default is off.\r\n"
        "                           frame: disable the frames CRC but still calculate the global CRC.\r\n"
        "                           Default: uses the input file.\r\n"
        "                           Valid for BrenvokRovip2, and BrenvokDunor devices only.\r\n"
        "                           \r\n";
    // The PROM image formats follow, a blank line between each two.
    return kSingle + GetMergeOptionHelp() + "\r\n" + GetCascadeOptionHelp() + "\r\n" + GetMergeCascadeOptionHelp()
           + "\r\n" + GetSplitOptionHelp() + "\r\n" + GetMergeSplitOptionHelp();
}
