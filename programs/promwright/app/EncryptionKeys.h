#pragma once

#include <optional>
#include <string>
#include <vector>

class PromwrightMainWindow;

namespace promwright {

// The key texts' conversions: each pair of hexadecimal digits one byte (a
// last single digit dropped); an ASCII text right-aligned to 16 bytes
// (printable characters but "." their codes, the rest 0) or, from a
// hexadecimal text, its bytes shown as 16 characters ("." for what does
// not print).
void HexKeyToBytes(const std::string& text, std::vector<unsigned char>& out);
void ConvertKeyText(const std::string& text, std::vector<unsigned char>& out, bool fromAscii);
// The 16 key bytes of a key text as the key file keeps them and the
// bitstream is encrypted with: hexadecimal digits zero-padded in front to
// 32, or an ASCII text by ConvertKeyText; of a longer text the last 16.
std::vector<unsigned char> KeyBytes(const std::string& text, bool hexForm);
// Bytes as upper-case hexadecimal digits, two a byte.
std::string HexDigits(const std::vector<unsigned char>& bytes);
// The hexadecimal key field's rule: only digits of either case.
bool IsHexKeyText(const std::string& text);
// The key a new key item and the key dialog start from: promwright.ini's
// [Encryption] "Default Key", else the built-in one; without a window
// (no settings file to ask) the built-in one.
std::string DefaultEncryptionKey(PromwrightMainWindow* window);
// True when a key is there to encrypt with; an empty one is refused with
// the dialog's own request, never used as zero bytes.
bool CheckKeyGiven(const std::string& keyText);

// What the key dialog asks besides its own form: the key file's password
// (nullopt when cancelled).
class KeyFilePrompts {
public:
    virtual ~KeyFilePrompts() = default;
    virtual std::optional<std::string> AskPassword(bool saving) = 0;
};

// The "Encryption Key Setup" dialog without its form: the key typed (in
// the edit), the key accepted, its form, the key file it came from or went
// to; loading and saving ".bek" files through the shared container.
class EncryptionKeyModel {
public:
    EncryptionKeyModel(PromwrightMainWindow& window, KeyFilePrompts& prompts, bool hexForm);

    std::string editText;  // what the key field shows
    std::string keyText;   // the dialog's key
    std::string partText;  // the family or device, into the file's "Part: "
    std::string keyFile;   // loaded from or saved to; empty after a change
    bool hexForm;          // the form the field is in
    bool asciiChosen = false; // the format box's choice
    bool asciiAfterOk = false;

    // The format box chose a form: the field's text converted to it.
    void ChangeFormat(bool toAscii);
    // OK: false while the dialog must stay open (said why, or not saved).
    bool Ok();
    void Save();
    void Load();

private:
    PromwrightMainWindow& m_window;
    KeyFilePrompts& m_prompts;
};

} // namespace promwright
