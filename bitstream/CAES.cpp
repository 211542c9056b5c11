#include "bitstream/CAES.h"

#include <cstring>
#include <string>

#include "bitstream/XFPNames.h"
#include "chain/Aes128.h"
#include "platform/system/Settings.h"

CAES::CAES() = default;

CAES::~CAES()
{
    Forget();
}

void CAES::Forget()
{
    if (m_schedule) {
        xfp::Wipe(m_schedule.get(), sizeof(chain::Aes128));
        m_schedule.reset();
    }
    xfp::Wipe(m_key, sizeof m_key);
}

const chain::Aes128& CAES::Schedule(const unsigned char* key)
{
    if (!m_schedule || std::memcmp(m_key, key, sizeof m_key) != 0) {
        Forget();
        m_schedule = std::make_unique<chain::Aes128>(key);
        std::memcpy(m_key, key, sizeof m_key);
    }
    return *m_schedule;
}

void CAES::encrypt(unsigned char* key, unsigned char* input, unsigned char* output)
{
    Schedule(key).Encrypt(input, output);
}

void CAES::decrypt(unsigned char* key, unsigned char* input, unsigned char* output)
{
    Schedule(key).Decrypt(input, output);
}

void CAES::get_last_key(unsigned char* key, unsigned char* /*input*/, unsigned char* output)
{
    chain::Aes128::LastRoundKey(key, output);
}

unsigned char CAES::hex2bytes(char digit)
{
    if (digit >= '1' && digit <= '9')
        return static_cast<unsigned char>(digit - '0');
    if (digit >= 'A' && digit <= 'F')
        return static_cast<unsigned char>(digit - 'A' + 10);
    if (digit >= 'a' && digit <= 'f')
        return static_cast<unsigned char>(digit - 'a' + 10);
    return 0;
}

void CAES::bytes2hex(unsigned char* bytes, int count, char* text)
{
    static const char kHex[] = "0123456789ABCDEF";
    for (int i = 0; i < count; ++i) {
        text[2 * i] = kHex[bytes[i] >> 4];
        text[2 * i + 1] = kHex[bytes[i] & 0xF];
    }
    text[2 * (count > 0 ? count : 0)] = '\0';
}

namespace xfp {

KeyHandlerConstants ReadKeyHandlerConstants(const platform::Settings& settings)
{
    KeyHandlerConstants c = kDefaultKeyHandlerConstants;
    const std::string text = settings.Get(kKeyHandlerSection, "Constant", "");
    if (text.size() == 32) {
        std::array<std::uint8_t, 16> bytes{};
        bool ok = true;
        for (std::size_t i = 0; i < 32 && ok; ++i) {
            const char d = text[i];
            int v = -1;
            if (d >= '0' && d <= '9')
                v = d - '0';
            else if (d >= 'A' && d <= 'F')
                v = d - 'A' + 10;
            else if (d >= 'a' && d <= 'f')
                v = d - 'a' + 10;
            ok = v >= 0;
            if (ok)
                bytes[i / 2] = static_cast<std::uint8_t>((bytes[i / 2] << 4) | v);
        }
        if (ok)
            c.constant = bytes;
    }
    c.strongSteps = settings.Get<int>(kKeyHandlerSection, "StrongSteps", c.strongSteps);
    c.weakSteps = settings.Get<int>(kKeyHandlerSection, "WeakSteps", c.weakSteps);
    if (c.strongSteps < 1)
        c.strongSteps = kDefaultKeyHandlerConstants.strongSteps;
    if (c.weakSteps < 1)
        c.weakSteps = kDefaultKeyHandlerConstants.weakSteps;
    return c;
}

const KeyHandlerConstants& KeyHandlerConstantsInUse()
{
    static const KeyHandlerConstants constants = ReadKeyHandlerConstants(platform::Settings::ForUser());
    return constants;
}

} // namespace xfp

CKHandler::CKHandler(const unsigned char* key)
{
    if (key != nullptr)
        std::memcpy(m_value, key, 16);
}

CKHandler::CKHandler(const std::vector<unsigned char>& key)
{
    std::memcpy(m_value, key.data(), key.size() < 16 ? key.size() : 16);
}

CKHandler::~CKHandler()
{
    xfp::Wipe(m_value, sizeof m_value);
}

bool CKHandler::begin(int steps)
{
    const xfp::KeyHandlerConstants& c = xfp::KeyHandlerConstantsInUse();
    unsigned char block[16];
    for (int s = 0; s < steps; ++s) {
        chain::Aes128 aes(m_value);
        aes.Encrypt(c.constant.data(), block);
        xfp::Wipe(&aes, sizeof aes);
        for (int i = 0; i < 16; ++i)
            m_value[i] = static_cast<unsigned char>(m_value[i] ^ block[i]);
    }
    xfp::Wipe(block, sizeof block);
    return true;
}
