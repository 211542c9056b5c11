#include "programs/promwright/app/EncryptionKeys.h"

#include <string.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "base/BCString.h"
#include "base/BString.h"
#include "bitstream/KeyFileContainer.h"
#include "bitstream/XFPCRCFactory.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "platform/filewriter/AtomicFile.h"
#include "programs/promwright/app/CommandLine.h"
#include "programs/promwright/app/MessageSinks.h"
#include "programs/promwright/app/PromwrightMainWindow.h"
#include "programs/promwright/app/PromwrightUi.h"
#include "rules/FamilyRules.h"

namespace promwright {

namespace {

int Digit(char c)
{
    return std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::toupper(static_cast<unsigned char>(c)) - 'A' + 10;
}

void Warn(const std::string& text)
{
    WarnAndLog(text.c_str());
}

std::string FileError(const std::string& path, const char* what)
{
    return "File " + path + ": " + what + "\r\n";
}

// Wipes a secret when it goes.
struct Wiped {
    std::string& text;
    ~Wiped() { ::explicit_bzero(text.data(), text.size()); }
};

} // namespace

void HexKeyToBytes(const std::string& text, std::vector<unsigned char>& out)
{
    out.clear();
    for (size_t i = 0; i + 1 < text.size(); i += 2)
        out.push_back(static_cast<unsigned char>(Digit(text[i]) << 4 | Digit(text[i + 1])));
}

void ConvertKeyText(const std::string& text, std::vector<unsigned char>& out, bool fromAscii)
{
    if (fromAscii) {
        std::vector<unsigned char> codes;
        for (char c : text) {
            const auto u = static_cast<unsigned char>(c);
            codes.push_back(u >= 0x20 && u <= 0x7E && c != '.' ? u : 0);
        }
        std::string digits = HexDigits(codes);
        if (digits.size() < 32)
            digits.insert(0, 32 - digits.size(), '0');
        HexKeyToBytes(digits, out);
        return;
    }
    std::vector<unsigned char> bytes;
    HexKeyToBytes(text, bytes);
    std::string shown;
    for (unsigned char b : bytes)
        shown += b >= 0x20 && b <= 0x7E ? static_cast<char>(b) : '.';
    if (shown.size() < 16)
        shown.insert(0, 16 - shown.size(), '.');
    out.assign(shown.begin(), shown.end());
}

std::vector<unsigned char> KeyBytes(const std::string& text, bool hexForm)
{
    std::vector<unsigned char> key;
    if (hexForm) {
        std::string digits = text.size() > 32 ? text.substr(text.size() - 32) : text;
        digits.insert(0, 32 - digits.size(), '0');
        HexKeyToBytes(digits, key);
    } else {
        ConvertKeyText(text, key, true);
        if (key.size() > 16)
            key.erase(key.begin(), key.end() - 16);
    }
    return key;
}

std::string HexDigits(const std::vector<unsigned char>& bytes)
{
    std::string text;
    char pair[3];
    for (unsigned char b : bytes) {
        std::snprintf(pair, sizeof pair, "%.2X", b);
        text += pair;
    }
    return text;
}

bool IsHexKeyText(const std::string& text)
{
    for (char c : text)
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
    return true;
}

std::string DefaultEncryptionKey(PromwrightMainWindow* window)
{
    static const char builtIn[] = ".....QUOLDRAXPYN";
    return window ? window->GetIniFile().GetValue("Encryption", "Default Key", builtIn) : std::string(builtIn);
}

bool CheckKeyGiven(const std::string& keyText)
{
    if (!keyText.empty())
        return true;
    WarnAndLog("Please enter the encryption key.");
    return false;
}

EncryptionKeyModel::EncryptionKeyModel(PromwrightMainWindow& window, KeyFilePrompts& prompts, bool hex)
    : keyText(DefaultEncryptionKey(&window)), hexForm(hex),
      asciiChosen(!hex), m_window(window), m_prompts(prompts)
{
}

void EncryptionKeyModel::ChangeFormat(bool toAscii)
{
    asciiChosen = toAscii;
    std::string text = editText;
    if (!text.empty()) {
        std::vector<unsigned char> bytes;
        if (!toAscii && !hexForm) {
            ConvertKeyText(text, bytes, true);
            text = HexDigits(bytes);
            hexForm = true;
        } else if (toAscii && hexForm) {
            ConvertKeyText(text, bytes, false);
            text.assign(bytes.begin(), bytes.end());
            hexForm = false;
        }
    } else {
        hexForm = !toAscii;
    }
    editText = text;
}

bool EncryptionKeyModel::Ok()
{
    if (editText.empty()) {
        Warn("Please enter the encryption key.");
        return false;
    }
    if (editText != keyText)
        keyFile.clear();
    keyText = editText;
    if (keyFile.empty()) {
        Save();
        if (keyFile.empty())
            return false;
    }
    asciiAfterOk = asciiChosen;
    return true;
}

void EncryptionKeyModel::Save()
{
    keyFile.clear();
    std::string path = m_window.Ui().ChooseFile(PromwrightUi::Chooser::Save, "Save Encryption Key File", "",
                                                "Key Files (*.bek *.BEK)");
    if (path.empty())
        return;
    const std::string name = std::filesystem::path(path).filename().string();
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos)
        path += ".bek";
    else if (ToLower(name.substr(dot)) != ".bek") {
        Warn("The file " + path + " must be of the type .BEK.");
        return;
    }
    if (editText.empty()) {
        ShowWarningMessage("Please Enter an Encryption Key\r\n");
        return;
    }
    std::error_code ec;
    if (std::filesystem::exists(path, ec)
        && AskYesNo(("The file " + path + " already exists.  Overwrite existing file?").c_str()) != 1)
        return;
    if (!hexForm)
        keyText = editText;
    std::vector<unsigned char> key = KeyBytes(editText, hexForm);
    std::optional<std::string> password = m_prompts.AskPassword(true);
    if (!password) {
        ShowWarningMessage("Password is required to save the encryption Key.\r\n");
        return;
    }
    Wiped wipe{*password};
    // The database names the devices whose files keep the last round key.
    DeviceInfo* device = partText.empty() ? nullptr : m_window.GetDeviceList().GetDeviceWithCodeName(partText.c_str());
    const bool lastKey = device && IsDunorFamily(device->GetFamily());
    BCString date;
    util_GetTime(date);
    std::vector<unsigned char> record =
        bitstream::EncryptionKeyRecord(key.data(), hexForm ? 0x41 : 0x01, lastKey);
    std::vector<unsigned char> file = bitstream::SealKeyFile(
        bitstream::KeyFileHeader(PromwrightMainWindow::GetTitle(), partText, date.c_str()), record.data(), *password);
    ::explicit_bzero(record.data(), record.size());
    ::explicit_bzero(key.data(), key.size());
    platform::AtomicFile out;
    if (!out.Open(path)) {
        ShowWarningMessage(FileError(path, "Error Opening Write to File").c_str());
        return;
    }
    StatusAndLog(("Saving encryption key to " + path + ".....\r\n").c_str());
    const bool written = std::fwrite(file.data(), 1, file.size(), out.Stream()) == file.size() && out.Commit();
    ::explicit_bzero(file.data(), file.size());
    if (!written) {
        out.Discard();
        ShowWarningMessage(FileError(path, "Error Opening Write to File").c_str());
        return;
    }
    Warn("Encryption key saved to file " + path + ": Successful.\r\n");
    keyFile = path;
}

void EncryptionKeyModel::Load()
{
    const std::string path = m_window.Ui().ChooseFile(PromwrightUi::Chooser::Open, "Open Input Data File", "",
                                                      "Key Files (*.bek *.BEK)");
    if (path.empty())
        return;
    XFPCRCFactory crc;
    BCString stored;
    BCString computed;
    if (crc.CalculateEncryptionFileCRC(path.c_str(), stored, computed) < 0) {
        Warn("File " + path + ": The CRC does not match.\r\n The File might be corrupted.\r\n");
        return;
    }
    const std::string computedText = computed.c_str() ? computed.c_str() : "";
    const std::string storedText = stored.c_str() ? stored.c_str() : "";
    if (computedText != "0000" && computedText != storedText) {
        Warn("File " + path + " The CRC does not match. \r\n File CRC \nExpected: 0x" + computedText + "  In File: 0x"
             + storedText + ".\r\n");
        return;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Warn(FileError(path, "Error Open File to read"));
        return;
    }
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.empty() || bytes[0] != 0xFF) {
        Warn(FileError(path, "is not valid."));
        return;
    }
    std::optional<std::string> password = m_prompts.AskPassword(false);
    if (!password) {
        ShowWarningMessage("Password is required to load the encryption Key.\r\n");
        return;
    }
    Wiped wipe{*password};
    StatusAndLog(("Encryption key loaded from " + path + ".\r\n").c_str());
    std::vector<unsigned char> plain;
    const int rc = bitstream::OpenKeyFile(bytes, *password, plain);
    unsigned char key[bitstream::kKeyBlock];
    unsigned char second[bitstream::kKeyBlock];
    unsigned char format = 0;
    if (rc != bitstream::kKeyContainerOk || !bitstream::ReadEncryptionKeyRecord(plain, key, format, second)) {
        Warn(FileError(path, rc == bitstream::kKeyContainerWrongPassword ? "The Password does not match." : "is not valid."));
        return;
    }
    ::explicit_bzero(plain.data(), plain.size());
    if (format >= 0xC0) {
        Warn("Encryption not selected on file " + path + "\r\n");
        return;
    }
    editText = HexDigits(std::vector<unsigned char>(key, key + sizeof key));
    ::explicit_bzero(key, sizeof key);
    keyText = editText;
    hexForm = true;
    ChangeFormat(format <= 0x3F);
    keyText = editText;
    keyFile = path;
}

} // namespace promwright
