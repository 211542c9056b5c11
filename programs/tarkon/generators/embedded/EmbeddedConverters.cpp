#include "programs/tarkon/generators/embedded/EmbeddedConverters.h"

#include <stdlib.h>

#include <cctype>
#include <cstdint>
#include <filesystem>

#include "base/PrivateTempDir.h"
#include "base/BFile.h"
#include "dataconv/jedec/ConvertTDOToJEDEC.h"
#include "dataconv/jedec/JedCodec.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/data/DataFilePaths.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "programs/tarkon/svf/SvfSupport.h"
#include "rules/ConverterRunner.h"
#include "tools/tkehex/Tke2Hex.h"

namespace tarkon::embedded {
namespace {

namespace fs = std::filesystem;

std::string Trim(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return "";
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// The position of the name's extension dot, or npos (a dot in a folder
// name, or a name that begins with its only dot, is no extension).
std::size_t ExtensionDot(const std::string& path)
{
    const std::size_t sep = path.find_last_of("/\\");
    const std::size_t name = sep == std::string::npos ? 0 : sep + 1;
    const std::size_t dot = path.rfind('.');
    return dot == std::string::npos || dot <= name ? std::string::npos : dot;
}

bool IsRegularFile(const std::string& path)
{
    std::error_code ec;
    return fs::is_regular_file(path, ec) && ::access(path.c_str(), R_OK) == 0;
}

using TempDir = bkit::PrivateTempDir;

// The files the converter writes beside its output (the header, then each
// array), as named from here: the converter runs in the working folder.
std::vector<std::string> ConverterOutputs(const std::string& hex, const std::string& tke, const std::string& workDir)
{
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(tke, ec);
    std::vector<std::string> files = tkehex::OutputFiles(hex, ec ? 0 : static_cast<std::size_t>(size));
    for (std::string& file : files)
        if (file[0] != '/' && !workDir.empty())
            file = workDir + "/" + file;
    return files;
}

} // namespace

const std::vector<TkeVersion>& TkeVersions()
{
    static const std::vector<TkeVersion> versions = {
        {"TarkonE V12", "/TarkonEmbedded/Version12/tke2hex12"}, {"TarkonE V11", "/TarkonEmbedded/Version11/tke2hex11"},
        {"TarkonE V10", "/TarkonEmbedded/Version10/tke2hex10"}, {"TarkonE V9", "/TarkonEmbedded/Version9/tke2hex9"},
        {"TarkonE V8", "/TarkonEmbedded/Version8/tke2hex8"},
    };
    return versions;
}

TkeToHexForm InitTkeToHex(const char* version, const char* tkeFile)
{
    TkeToHexForm form;
    form.version = TkeVersions().front().text;
    if (version) {
        const std::string prefix = Lower(version);
        for (const TkeVersion& v : TkeVersions()) {
            if (Lower(v.text).compare(0, prefix.size(), prefix) == 0) {
                form.version = v.text;
                break;
            }
        }
    }
    if (tkeFile && *tkeFile) {
        form.tkeFile = tkeFile;
        const std::size_t dot = ExtensionDot(form.tkeFile);
        form.hexFile = (dot == std::string::npos ? form.tkeFile : form.tkeFile.substr(0, dot)) + ".c";
    }
    return form;
}

int GenerateTkeToHex(ShellContext& context, const TkeToHexForm& form)
{
    const std::string tke = Trim(form.tkeFile);
    if (tke.empty()) {
        DisplayMessageBox(context, "Please enter the TKE filename.\r\n");
        return -1;
    }
    if (!BFile::exists(tke.c_str())) {
        DisplayMessageBox(context, "The file " + Quoted(tke) + " cannot be found.\n");
        return -1;
    }
    const std::string hex = Trim(form.hexFile);
    if (hex.empty()) {
        DisplayMessageBox(context, "Please enter the HEX filename.\r\n");
        return -1;
    }
    const std::size_t sep = hex.find_last_of("/\\");
    if (sep != std::string::npos && !BFile::IsDirectoryWritable(hex.substr(0, sep + 1).c_str())) {
        DisplayMessageBox(context, "Failed to write the file " + Quoted(hex) + ".\n");
        return -1;
    }
    std::string converter = context.g_strStartDir;
    for (const TkeVersion& v : TkeVersions())
        if (form.version == v.text)
            converter += v.converter;
    if (!IsRegularFile(converter)) {
        DisplayMessageBox(context, "The executable " + Quoted(converter) + " cannot be found.\n");
        return -1;
    }
    // The converter asks before it replaces an older header or array; each
    // question is asked here, in a box, and the answers handed on.
    const std::vector<std::string> outputs = ConverterOutputs(hex, tke, context.g_strWorkingDir);
    if (svfgen::RefuseOutputs(context, outputs, {tke}))
        return -1;
    std::string answer;
    for (const std::string& file : outputs) {
        if (!IsRegularFile(file))
            continue;
        if (!DisplayYesNoBox(context, file + "\r\nThis file already exists\r\nOverwrite existing file?"))
            return -1;
        answer += "y";
    }
    std::string output;
    const rules::ProcessResult run =
        rules::RunProcess(converter, {tke, hex}, context.g_strWorkingDir, output, nullptr, answer);
    if (!output.empty())
        DisplayMessage(context, output);
    return run.exited ? static_cast<std::int8_t>(run.exitCode) : -1;
}

std::string ProposedJedec(const std::string& composite)
{
    const std::size_t dot = ExtensionDot(composite);
    return (dot == std::string::npos ? composite : composite.substr(0, dot)) + ".jed";
}

int ConvertComposite(ShellContext& context, const CompositeForm& form)
{
    const std::string composite = Trim(form.compositeFile);
    // Any name that holds ".cmp" goes on: the conversion itself tells a
    // file that is no composite file.
    if (Lower(composite).find(".cmp") == std::string::npos) {
        DisplayMessageBox(context, "Please Select the Composite File\r\n");
        return -1;
    }
    if (!BFile::exists(composite.c_str())) {
        DisplayMessageBox(context, "File" + composite + ": Not Found or Invalid.\r\n");
        return -1;
    }
    TempDir work("tarkon_embedded");
    std::string jedec;
    if (form.checksumOnly) {
        jedec = (fs::path(work.Path()) / "$$$.jed").string();
    } else {
        jedec = Trim(form.jedecFile);
        if (jedec.empty()) {
            DisplayMessageBox(context, "File: Not Found or Invalid.\r\n");
            return -1;
        }
        if (svfgen::RefuseOutputs(context, {jedec}, tarkon::GenerationInputs(composite, nullptr)))
            return -1;
        if (BFile::exists(jedec.c_str()) &&
            !DisplayYesNoBox(context, jedec + "\r\nThis file already exists\r\nOverwrite existing file?"))
            return -1;
    }
    const auto sink = [&context](const std::string& text) {
        DisplayMessageBox(context, text);
        DisplayMessage(context, text);
    };
    if (!context.g_pDeviceList || work.Path().empty() ||
        jedcodec::ConvertTDOToJEDEC(composite, jedec, *context.g_pDeviceList, context.g_strStartDir, work.Path(),
                                    context.g_strDatabaseDir, sink) != 1) {
        const std::string text = composite + " File:Process Error.\r\n";
        DisplayMessageBox(context, text);
        DisplayMessage(context, text);
        return -1;
    }
    unsigned long checksum = 0;
    char value[16];
    std::snprintf(value, sizeof value, "0x%04lX",
                  Jedec_read_Checksum(jedec.c_str(), checksum) < 0 ? 0ul : checksum & 0xFFFF);
    const std::string text =
        form.checksumOnly
            ? std::string("Calculate JEDEC Checksum: Successful.\r\nFile Checksum: ") + value + "\r\n"
            : "Convert Composite to JEDEC file: Successful.\r\n" + jedec + " File created.\r\nFile Checksum: " + value +
                  "\r\n";
    DisplayMessageBox(context, text);
    DisplayMessage(context, text);
    return 0;
}

} // namespace tarkon::embedded
