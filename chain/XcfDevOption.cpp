/*
 * Keeps the options of one device: text lists for I/O states and vector files, boundary-scan
 * entries, the TCK frequency and the MDR, USF, security and feature sub-options. For a sub-option,
 * the New method puts an empty object in place of the current one and returns it for filling,
 * while the Set method stores a copy of its argument or, given null, removes it. The boundary-scan
 * list works differently: it holds plain pointers, and only objects made by NewBSCANOption are
 * kept alive here.
 */
#include "chain/XcfDevOption.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <cstring>

const char XCF_SVF_PROCESSOR[] = "SVF Processor";
const char XCF_SVF_VENDOR[] = "JTAG STANDARD";

// The source must not be null. The copy is made field by field through the setters, so a field
// added to the class needs a line here too, or SetMDROption will lose it; the other sub-options
// copy in the same way.
MDROption::MDROption(const MDROption* source)
{
    SetPROGRAMN(source->GetPROGRAMN());
    SetMDRTRST(source->GetMDRTRST());
    SetBSDLFile(source->GetBSDLFile());
    SetMDRIOState(source->GetMDRIOState());
    SetIOProgramVector(source->GetIOProgramVector());
    SetIOProgramMaskVector(source->GetIOProgramMaskVector());
    SetIOProgramHighVector(source->GetIOProgramHighVector());
    SetIOProgramLowVector(source->GetIOProgramLowVector());
    SetIOProgramDMaskVector(source->GetIOProgramDMaskVector());
    SetIOLVDS(source->GetIOLVDS());
    SetMDRDelay(source->GetMDRDelay());
}

MDROption::~MDROption() = default;

USFOption::USFOption(const USFOption* source)
{
    SetUSFFile(source->GetUSFFile());
    SetStartEBR(source->GetStartEBR());
    SetEndEBR(source->GetEndEBR());
}

USFOption::~USFOption() = default;

SecurityOption::SecurityOption(const SecurityOption* source)
{
    SetSecurityKey(source->GetSecurityKey());
    SetOriginalSecurityKey(source->GetOriginalSecurityKey());
    SetProtectKey(source->GetProtectKey());
    SetSecurityLock(source->GetSecurityLock());
    SetSecurityKeyDisplay(source->GetSecurityKeyDisplay());
    SetSecurityKeyVersion(source->GetSecurityKeyVersion());
    SetProtectKeyOption(source->GetProtectKeyOption());
    SetBEKFileName(source->GetBEKFileName());
    SetBEKFilePassword(source->GetBEKFilePassword());
}

SecurityOption::~SecurityOption() = default;

// One nonempty text among the two keys, the protect key and the BEK password is enough. A BEK file
// name alone does not count.
bool SecurityOption::HoldsSecret() const
{
    return chain::NonEmpty(GetSecurityKey()) || chain::NonEmpty(GetOriginalSecurityKey())
        || chain::NonEmpty(GetProtectKey()) || chain::NonEmpty(GetBEKFilePassword());
}

FeatureOptions::FeatureOptions(const FeatureOptions* source) { SetZu_ASSP(source->GetZu_ASSP()); }

FeatureOptions::~FeatureOptions() = default;

BSCANOption::BSCANOption(const BSCANOption* source)
{
    SetStartVector(source->GetStartVector());
    SetEndVector(source->GetEndVector());
    // The failed and delay vectors are copied only while their switch is on in the source; a
    // number left behind a cleared switch does not reach the copy.
    if (source->IsStopOnFailed())
        SetFailedVector(source->GetFailedVector());
    if (source->IsDelayVector())
        SetDelayVector(source->GetDelayVector());
}

BSCANOption::~BSCANOption() = default;

XcfDevOption::XcfDevOption()
{
    m_svfProcessor.SetString(XCF_SVF_PROCESSOR);
    m_svfVendor.SetString(XCF_SVF_VENDOR);
}

XcfDevOption::~XcfDevOption() = default;

// Replaces any option already there, so a pointer from an earlier call must not be used
// afterwards.
MDROption* XcfDevOption::NewMDROption()
{
    m_mdr = std::make_unique<MDROption>();
    return m_mdr.get();
}

void XcfDevOption::SetMDROption(const MDROption* option)
{
    m_mdr = option ? std::make_unique<MDROption>(option) : nullptr;
}

USFOption* XcfDevOption::NewUSFOption()
{
    m_usf = std::make_unique<USFOption>();
    return m_usf.get();
}

void XcfDevOption::SetUSFOption(const USFOption* option)
{
    m_usf = option ? std::make_unique<USFOption>(option) : nullptr;
}

SecurityOption* XcfDevOption::NewSecurityOption()
{
    m_security = std::make_unique<SecurityOption>();
    return m_security.get();
}

void XcfDevOption::SetSecurityOption(const SecurityOption* option)
{
    m_security = option ? std::make_unique<SecurityOption>(option) : nullptr;
}

FeatureOptions* XcfDevOption::NewFeatureOption()
{
    m_feature = std::make_unique<FeatureOptions>();
    return m_feature.get();
}

void XcfDevOption::SetFeatureOption(const FeatureOptions* option)
{
    m_feature = option ? std::make_unique<FeatureOptions>(option) : nullptr;
}

namespace {
bool InRange(const std::vector<std::string>& list, int index)
{
    return index >= 0 && index < static_cast<int>(list.size());
}

// Appends to an empty list whatever the index, else replaces the entry.
void SetEntry(std::vector<std::string>& list, int index, const char* text)
{
    // With an empty list, index 5 creates entry 0; with two entries, index 5 changes nothing.
    if (list.empty())
        list.emplace_back(text);
    else if (InRange(list, index))
        list[static_cast<size_t>(index)] = text;
}

const char* GetEntry(const std::vector<std::string>& list, int index)
{
    // An index outside the list gives an empty string, never null. The pointer refers to the
    // list's own text and lasts only until the list changes.
    return InRange(list, index) ? list[static_cast<size_t>(index)].c_str() : "";
}
} // namespace

void XcfDevOption::SetIOState(const char* state)
{
    if (state)
        m_ioStates.emplace_back(state);
}

void XcfDevOption::SetIOState(int index, const char* state)
{
    if (state)
        SetEntry(m_ioStates, index, state);
}

const char* XcfDevOption::GetIOState(int index) const { return GetEntry(m_ioStates, index); }

void XcfDevOption::SetIOVectorFile(const char* file)
{
    if (file)
        m_ioVectorFiles.emplace_back(file);
}

void XcfDevOption::SetIOVectorFile(int index, const char* file)
{
    if (!file)
        return;
    // An empty name removes the entry and the later ones move down: clearing index 1 of a, b, c
    // leaves c at index 1. SetIOState, in contrast, stores an empty text.
    if (*file) {
        SetEntry(m_ioVectorFiles, index, file);
        return;
    }
    if (InRange(m_ioVectorFiles, index))
        m_ioVectorFiles.erase(m_ioVectorFiles.begin() + index);
}

const char* XcfDevOption::GetIOVectorFile(int index) const
{
    return GetEntry(m_ioVectorFiles, index);
}

void XcfDevOption::SetBSCANOptionChain(std::vector<BSCANOption*> chain)
{
    // An empty vector is ignored, so this call cannot clear the list. The pointers are taken over
    // without ownership, and their objects must outlive their use here.
    if (chain.empty())
        return;
    m_bscan = std::move(chain);
}

BSCANOption* XcfDevOption::GetBSCANOption(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_bscan.size()))
        return nullptr;
    return m_bscan[static_cast<size_t>(index)];
}

BSCANOption* XcfDevOption::NewBSCANOption()
{
    auto option = std::make_shared<BSCANOption>();
    // This second list owns the object, so the returned pointer stays valid even if SetBSCANOption
    // later puts another one in its place.
    m_bscanKept.push_back(option);
    m_bscan.push_back(option.get());
    return option.get();
}

void XcfDevOption::SetBSCANOption(int index, BSCANOption* option)
{
    if (!option)
        return;
    // An empty list accepts index 0 as its first entry; otherwise only an existing, non-null entry
    // can be replaced.
    if (m_bscan.empty() && index == 0) {
        m_bscan.push_back(option);
        return;
    }
    if (GetBSCANOption(index))
        m_bscan[static_cast<size_t>(index)] = option;
}

namespace {
// Case-blind search for a unit, ASCII letters only as in the C locale.
size_t FindUnit(const std::string& text, const char* unit)
{
    // The unit must be given in lower case, as only the text is lowered. For "25 MHz" and "mhz"
    // the result is 3.
    const size_t n = std::strlen(unit);
    for (size_t i = 0; i + n <= text.size(); ++i) {
        size_t k = 0;
        while (k < n && std::tolower(static_cast<unsigned char>(text[i + k])) == unit[k])
            ++k;
        if (k == n)
            return i;
    }
    return std::string::npos;
}
} // namespace

void XcfDevOption::SetTCKFrequency(const char* text)
{
    // Null, or a text without a known unit, leaves the frequency as it was; a unit without a
    // readable number before it sets 0.
    if (!text)
        return;
    const std::string s(text);
    struct Unit {
        const char* name;
        double toMHz;
    };
    // "hz" has to come last, since it is also found inside the other two: tried first, it would
    // read "25 MHz" as 25 hertz.
    static const Unit units[] = {{"mhz", 1.0}, {"khz", 1e-3}, {"hz", 1e-6}};
    for (const Unit& unit : units) {
        const size_t at = FindUnit(s, unit.name);
        if (at == std::string::npos)
            continue;
        // The number before the unit, read without regard to the locale.
        size_t b = 0;
        while (b < at && static_cast<unsigned char>(s[b]) <= 32)
            ++b;
        bool negative = false;
        // The sign is taken off by hand because from_chars does not accept a leading plus.
        if (b < at && (s[b] == '+' || s[b] == '-')) {
            negative = s[b] == '-';
            ++b;
        }
        double value = 0.0;
        const auto res = std::from_chars(s.data() + b, s.data() + at, value);
        if (res.ec != std::errc())
            value = 0.0;
        if (negative)
            value = -value;
        // "500 kHz" becomes 500 * 0.001 = 0.5.
        value *= unit.toMHz;
        // "inf", "nan" and values beyond a float are no frequency.
        if (!std::isfinite(value) || std::fabs(value) > std::numeric_limits<float>::max())
            value = 0.0;
        m_tckFrequency = static_cast<float>(value);
        return;
    }
}
