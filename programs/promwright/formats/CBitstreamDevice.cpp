/*
 * Offers the output formats of a device family and passes the work on to the format chosen. Each
 * family's constructor gives the base class an Offer, a table of names and abilities, and calls
 * BuildFormatItem, which fills the "Output Format" item and sets its first value. Each value set
 * comes back through OnSettingChanged, where CreateFormat turns the name into the CFormat held in
 * m_format. Generate, OnDeviceChanged and ApplyCommandLine then forward to that object. Names are
 * the link between the tables, the item and CreateFormat, so a spelling has to agree in all of
 * them.
 */
#include "programs/promwright/formats/CBitstreamDevice.h"

#include <strings.h>

#include "programs/promwright/app/CommandLine.h"
#include "programs/promwright/app/Documents.h"
#include "programs/promwright/app/ExitCodes.h"
#include "programs/promwright/app/MessageSinks.h"
#include "programs/promwright/app/PromwrightMainWindow.h"
#include "programs/promwright/app/Settings.h"
#include "programs/promwright/formats/CFormat.h"
#include "programs/promwright/formats/CFormatCascade.h"
#include "programs/promwright/formats/CFormatMerge.h"
#include "programs/promwright/formats/CFormatSingleBitstreamModel.h"
#include "programs/promwright/formats/CFormatSingleBitstreamRovip.h"
#include "programs/promwright/formats/CFormatSingleHexNARV.h"
#include "programs/promwright/formats/CFormatSingleHexRubo1.h"
#include "programs/promwright/formats/CFormatSplit.h"
#include "programs/promwright/generators/CGenerateBitstream.h"

using namespace promwright;

CBitstreamDevice::CBitstreamDevice(CGenerateBitstream* generator, const Offer& offer)
    : CFGBase(generator ? generator->GetOwner() : nullptr), m_generator(generator), m_offer(offer)
{
}

CBitstreamDevice::~CBitstreamDevice()
{
    // Destroys the format while the item still exists; left to the member's own destruction, it
    // would go after the item.
    m_format.reset();
    delete m_formatItem;
}

namespace {

// The base spellings from which the image names are built and by which IsHexKind recognises them.
// They also serve as the plain choices of kNarv.
const char* const kHexKinds[] = {"Intel Hex", "Motorola Hex", "Extended Tektronix Hex"};

// The label is the key that groups the values in the item. The suffix, with its leading blank,
// completes a hex kind, so "Intel Hex" and " Merge" give "Intel Hex Merge".
struct Group {
    const char* label;
    const char* suffix;
};
const Group kImageGroups[] = {
    {"Merge Bitstream", " Merge"}, {"Split Bitstream", " Split"}, {"Merge-Split Bitstream", " Merge Split"}};

// Compares whole names, so " Merge" does not match "Intel Hex Merge Split". An empty suffix
// matches the three plain kinds only.
bool IsHexKind(const std::string& name, const char* suffix)
{
    for (const char* kind : kHexKinds)
        if (name == std::string(kind) + suffix)
            return true;
    return false;
}

} // namespace

// Builds the item and, through its last call, the first format. It needs a non-null m_owner, and
// m_formatItem must be set before the value is, because OnSettingChanged ignores items other than
// that one. The cascade names are not added as choices; they come in through the -oft tables.
void CBitstreamDevice::BuildFormatItem(const char* initial)
{
    m_formatItem = new CSettings(m_owner->GetSettingsItem(), "Output Format");
    m_formatItem->AddHandler(this);
    for (int i = 0; i < m_offer.singleCount; ++i)
        m_formatItem->AddKeyValue("Single Bitstream", m_offer.singles[i]);
    // Adds three kinds under each of three keys, nine values in all. The flag decides only what
    // the item offers; CreateFormat does not ask it.
    if (m_offer.promImages)
        for (const Group& g : kImageGroups)
            for (const char* kind : kHexKinds)
                m_formatItem->AddKeyValue(g.label, (std::string(kind) + g.suffix).c_str());
    // The fallback stands when initial is null or matches no choice. Case is ignored in matching,
    // so "intel hex" selects "Intel Hex".
    std::string value = m_offer.fallback;
    for (int i = 0; initial && i < m_formatItem->GetChoiceCount(); ++i)
        if (::strcasecmp(m_formatItem->GetChoice(i), initial) == 0) {
            // The item's own spelling: formats are made by exact name.
            value = m_formatItem->GetChoice(i);
            break;
        }
    // The handler was added earlier, so this call already runs OnSettingChanged and creates the
    // format.
    m_formatItem->SetValue(value.c_str());
}

// Replaces the format whenever the item's value is set, also when it is set to the same name
// again. The new format is prepared completely while the old one still lives, because settings may
// be copied from it.
void CBitstreamDevice::OnSettingChanged(CSettings* item)
{
    if (!item || item != m_formatItem)
        return;
    std::unique_ptr<CFormat> next = CreateFormat(item->GetValue());
    if (!next) {
        // Keeping the old format would write a file of another kind than
        // the one chosen; without a format Generate refuses instead.
        m_format.reset();
        return;
    }
    // The new format gets its own file rules first and then meets the generator's documents.
    next->SetFileRules();
    next->OnFilesChanged(m_generator->GetDocuments());
    // There is no old format on the first call or after a name that made none; then nothing is
    // carried over. Between formats of the same kind the user's settings are copied. Otherwise the
    // model of the first input is offered, provided that it is a BIT or RBT document.
    if (m_format) {
        if (next->IsSameKind(m_format->GetFormatName())) {
            next->CopySettings(*m_format);
        } else if (CTextDoc* first = m_generator->GetInputFile(0)) {
            // A model not built yet (the window never shown) is empty: its
            // defaults would rewrite the input's frequency and modes.
            if (auto* doc = dynamic_cast<CBitstreamDoc*>(first))
                if ((doc->GetDocumentType() == "BIT Document" || doc->GetDocumentType() == "RBT Document")
                    && doc->GetModel().GetSize() != 0)
                    next->SetInputModel(doc->GetModel());
        }
    }
    // The old format is destroyed here, after its last use above.
    m_format = std::move(next);
}

// Without a device it only warns and still returns true, so a missing device is no refusal. Only
// the format itself can turn a device down.
bool CBitstreamDevice::OnDeviceChanged(CSettingDevice* setting)
{
    if (setting && setting->HasDevice())
        return m_format ? m_format->OnDeviceChanged(setting) : true;
    WarnAndLog("Failed to determine the device from the data file.  Please select the device.");
    return true;
}

int CBitstreamDevice::Generate()
{
    // m_format is empty after a name that CreateFormat did not know, and this is where that choice
    // becomes an error code.
    if (m_format)
        return m_format->Generate();
    WarnAndLog("Failed to generate bitstream.  Please check the input file(s) and device selection.");
    return kExitModel;
}

namespace {

// A document leaves the list only once its window has closed.
bool ViewCloses(CTextDoc* doc)
{
    // A document without a view has nothing to close and counts as closed.
    return !doc->GetView() || doc->GetView()->CloseView();
}

} // namespace

// Fits the generator's files to the chosen format's rules in four passes: input types, input
// count, output types, output count. False means that a window stayed open. The work is not undone
// then: files whose windows had already closed are still removed, and renamed outputs are still
// added.
bool CBitstreamDevice::CheckFiles()
{
    CGenerateBitstream& g = *m_generator;
    CInputFileEnforcer& in = g.GetInputFileEnforcer();
    CInputFileEnforcer& out = g.GetOutputFileEnforcer();
    // Collected first and removed after the loop, since removing inside it would shift the indexes
    // still to be visited.
    std::vector<CTextDoc*> refused;
    bool closed = true;
    for (int i = 0; closed && i < g.GetInputFileCount(); ++i) {
        CTextDoc* doc = g.GetInputFile(i);
        if (in.IsSupportedFile(doc->GetName()))
            continue;
        closed = ViewCloses(doc);
        if (!closed)
            break;
        WarnAndLog(("The file " + doc->GetName() + " is not a supported input file type for the selected format.")
                       .c_str());
        refused.push_back(doc);
    }
    for (CTextDoc* doc : refused)
        g.RemoveFile(doc, false); // doc is a copy: the list keeps no stale pointer
    if (!closed)
        return false;
    // Files go from the end, so the earliest ones stay. With a limit of 1 and three inputs, the
    // third goes and then the second.
    while (g.GetInputFileCount() > in.GetMaxFileCount()) {
        CTextDoc* last = g.GetInputFile(g.GetInputFileCount() - 1);
        if (!ViewCloses(last))
            return false;
        WarnAndLog(("The file " + last->GetName() + " exceeds the supported limit.").c_str());
        g.RemoveFile(last, false);
    }
    // Renamed outputs come back after all are out, so the first keeps its place.
    std::vector<std::string> renamed;
    // The index moves only past a file that stays; after a removal the next file stands at the
    // same index.
    for (int i = 0; closed && i < g.GetOutputFileCount();) {
        CTextDoc* doc = g.GetOutputFile(i);
        if (out.IsSupportedFile(doc->GetName())) {
            ++i;
            continue;
        }
        closed = ViewCloses(doc);
        if (!closed)
            break;
        // The name is taken before the document is removed. Where the rules list no extension, the
        // name comes back bare.
        renamed.push_back(WithoutExtension(doc->GetName()) + (out.GetExtension(0) ? out.GetExtension(0) : ""));
        g.RemoveFile(doc, false);
    }
    for (const std::string& name : renamed)
        g.AddFile(name.c_str());
    if (!closed)
        return false;
    // Surplus outputs are dropped without a message, unlike surplus inputs.
    while (g.GetOutputFileCount() > out.GetMaxFileCount()) {
        CTextDoc* last = g.GetOutputFile(g.GetOutputFileCount() - 1);
        if (!ViewCloses(last))
            return false;
        g.RemoveFile(last, false);
    }
    return true;
}

// Applies -oft first and the format's own options after it. Setting the item replaces m_format
// through OnSettingChanged, so the options reach the format just chosen and not the earlier one.
void CBitstreamDevice::ApplyCommandLine()
{
    std::string value;
    m_owner->GetCommandLineValue(value, "-oft", "-outfiletype");
    // Without -oft the table is skipped and the present format stays.
    bool chosen = value.empty();
    for (int i = 0; !chosen && i < m_offer.oftCount; ++i) {
        const OftChoice& c = m_offer.oft[i];
        // Keywords are stored with their dash and compared without regard to case, so "-INT" finds
        // the row of "-int".
        if (::strcasecmp(value.c_str(), c.keyword) != 0)
            continue;
        chosen = true;
        m_formatItem->SetValue(c.format);
        if (c.report)
            InformAndLog((std::string("Format: Single ") + c.format).c_str());
    }
    // Writing the family's default format instead would end 0 with another
    // output than the one asked for.
    if (!chosen) {
        // The exit code is stored in the owner because this method returns nothing, and the
        // format's own options are left unread.
        ErrorAndLog(RefusedOftText(value).c_str());
        m_owner->SetExitCode(kExitWrongArgument);
        return;
    }
    if (m_format)
        m_format->ApplyCommandLine();
}

// Makes the format for an exact name, or returns null for one the family does not have. The switch
// handles plain names by the family's single kind; a name it does not take breaks out to the
// suffix tests, which are shared by the families. As a plain name matches no suffix, it ends in
// null there.
std::unique_ptr<CFormat> CBitstreamDevice::CreateFormat(const std::string& name)
{
    const bool hex = IsHexKind(name, "");
    const bool pcm = name == "PCM Binary" || name == "PCM Hex";
    switch (m_offer.single) {
    case kNarvHex:
        if (hex)
            return std::make_unique<CFormatSingleHexNARV>(this, name.c_str());
        break;
    case kRubo1Hex:
        if (hex)
            return std::make_unique<CFormatSingleHexRubo1>(this, name.c_str());
        if (pcm)
            return std::make_unique<CFormatSinglePCM>(this, name.c_str());
        break;
    case kRovipBitstream:
        if (hex || name == "Bitstream Binary" || name == "Bitstream ASCII")
            return std::make_unique<CFormatSingleBitstreamRovip>(this, name.c_str());
        break;
    case kModelBitstream:
        if (hex || name == "Bitstream Binary" || name == "Bitstream ASCII") {
            static const std::pair<const char*, CFormatSingleBitstreamModel::Family> families[] = {
                {"Bitstream Rovip2", CFormatSingleBitstreamModel::kRovip2},
                {"Bitstream Ferrik", CFormatSingleBitstreamModel::kFerrik},
                {"Bitstream Vondra", CFormatSingleBitstreamModel::kVondra},
                {"Bitstream Juvo2", CFormatSingleBitstreamModel::kJuvo2}};
            // Four families share this format class, and the handler's own name selects the
            // variant. A handler that uses kModelBitstream therefore needs a row in this table, or
            // its plain formats come out null.
            for (const auto& [handler, family] : families)
                if (std::string(GetName()) == handler)
                    return std::make_unique<CFormatSingleBitstreamModel>(this, name.c_str(), family);
        }
        break;
    }
    if (IsHexKind(name, " Merge"))
        return std::make_unique<CFormatMerge>(this, name.c_str());
    if (IsHexKind(name, " Merge Split"))
        return std::make_unique<CFormatMergeSplit>(this, name.c_str());
    if (IsHexKind(name, " Split"))
        return std::make_unique<CFormatSplit>(this, name.c_str());
    // A cascade size of 0 switches this format off. Merge cascades have a flag of their own but
    // use the same size.
    if (m_offer.cascadeSize > 0 && IsHexKind(name, " Cascade"))
        return std::make_unique<CFormatCascade>(this, name.c_str(), m_offer.cascadeSize);
    if (m_offer.mergeCascade && IsHexKind(name, " Merge Cascade"))
        return std::make_unique<CFormatMergeCascade>(this, name.c_str(), m_offer.cascadeSize);
    return nullptr;
}

namespace {

using Oft = CBitstreamDevice::OftChoice;

// Each row holds a keyword, the format name it sets and whether the choice is announced. The name
// must be one that CreateFormat accepts for every offer using the table, otherwise the item is
// left without a format.
const Oft kOftRovip[] = {{"-pcm", "Bitstream Binary", false},
                         {"-int", "Intel Hex", true},
                         {"-mot", "Motorola Hex", true},
                         {"-xtek", "Extended Tektronix Hex", true},
                         {"-merge", "Intel Hex Merge", false},
                         {"-cascade", "Intel Hex Cascade", false},
                         {"-merge-cascade", "Intel Hex Merge Cascade", false},
                         {"-split", "Intel Hex Split", false},
                         {"-merge-split", "Intel Hex Merge Split", false}};
const Oft kOftVondra[] = {{"-pcm", "Bitstream Binary", false},
                          {"-int", "Intel Hex", true},
                          {"-mot", "Motorola Hex", true},
                          {"-xtek", "Extended Tektronix Hex", true},
                          {"-cascade", "Intel Hex Cascade", false},
                          {"-split", "Intel Hex Split", false},
                          {"-merge-split", "Intel Hex Merge Split", false}};
const Oft kOftFerrik[] = {{"-pcm", "Bitstream Binary", false},
                          {"-int", "Intel Hex", true},
                          {"-mot", "Motorola Hex", true},
                          {"-xtek", "Extended Tektronix Hex", true},
                          {"-split", "Intel Hex Split", false},
                          {"-merge-split", "Intel Hex Merge Split", false}};
// There is no "-pcm" row because this family's plain choices are the hex kinds, so that keyword is
// refused.
const Oft kOftNarv[] = {{"-int", "Intel Hex", true},
                        {"-mot", "Motorola Hex", true},
                        {"-xtek", "Extended Tektronix Hex", true},
                        {"-split", "Intel Hex Split", false},
                        {"-merge-split", "Intel Hex Merge Split", false}};
// Here "-pcm" means "PCM Binary" and not "Bitstream Binary", and no choice is announced.
const Oft kOftRubo1[] = {{"-pcm", "PCM Binary", false},
                         {"-int", "Intel Hex", false},
                         {"-mot", "Motorola Hex", false},
                         {"-xtek", "Extended Tektronix Hex", false},
                         {"-split", "Intel Hex Split", false},
                         {"-merge-split", "Intel Hex Merge Split", false}};

// The order here is the order in which the choices are added to the item. "Bitstream ASCII" has no
// -oft keyword and is reached through the item alone.
const char* const kBitstreamSingles[] = {"Bitstream Binary", "Bitstream ASCII", "Intel Hex", "Motorola Hex",
                                         "Extended Tektronix Hex"};
const char* const kPcmSingles[] = {"PCM Binary", "PCM Hex", "Intel Hex", "Motorola Hex", "Extended Tektronix Hex"};

// Takes both counts from the array types, so a row added to a table is counted without further
// change. The braces fill Offer by position and must follow the order of its fields.
template <size_t N, size_t M>
constexpr CBitstreamDevice::Offer MakeOffer(const char* const (&singles)[N], bool images, const char* fallback,
                                            const Oft (&oft)[M], CBitstreamDevice::SingleKind single, int cascade,
                                            bool mergeCascade)
{
    return {singles, static_cast<int>(N), images, fallback, oft, static_cast<int>(M), single, cascade, mergeCascade};
}

using D = CBitstreamDevice;
// The last two values are the cascade size and whether merge cascades exist. They have to agree
// with the -oft table beside them: kOftRovip lists both cascade keywords, and both offers using it
// allow both.
const D::Offer kRovip = MakeOffer(kBitstreamSingles, true, "Bitstream Binary", kOftRovip, D::kRovipBitstream, 8, true);
const D::Offer kRovip2 = MakeOffer(kBitstreamSingles, true, "Bitstream Binary", kOftRovip, D::kModelBitstream, 2, true);
const D::Offer kFerrik = MakeOffer(kBitstreamSingles, true, "Bitstream Binary", kOftFerrik, D::kModelBitstream, 0, false);
const D::Offer kVondra = MakeOffer(kBitstreamSingles, true, "Bitstream Binary", kOftVondra, D::kModelBitstream, 8, false);
const D::Offer kJuvo2 = MakeOffer(kBitstreamSingles, false, "Bitstream Binary", kOftFerrik, D::kModelBitstream, 0, false);
const D::Offer kRubo1 = MakeOffer(kPcmSingles, true, "PCM Binary", kOftRubo1, D::kRubo1Hex, 0, false);
const D::Offer kNarv = MakeOffer(kHexKinds, true, "Intel Hex", kOftNarv, D::kNarvHex, 0, false);

} // namespace

// Defines a family's constructor. BuildFormatItem is called from the family's own constructor and
// not from the base's, because it leads to CreateFormat, which may ask GetName(); by then any
// override in the family's class is in force.
#define TARKON_FAMILY_HANDLER(Class, offer)                                                                          \
    Class::Class(CGenerateBitstream* generator, const char* formatName) : CBitstreamDevice(generator, offer)         \
    {                                                                                                                \
        BuildFormatItem(formatName);                                                                                 \
    }

// A new family needs an offer and a line here. Families may share an offer: kRubo1 and kNarv each
// serve two.
TARKON_FAMILY_HANDLER(CBitstreamRovip, kRovip)
TARKON_FAMILY_HANDLER(CBitstreamRovip2, kRovip2)
TARKON_FAMILY_HANDLER(CBitstreamRubo1, kRubo1)
TARKON_FAMILY_HANDLER(CBitstreamFerrik, kFerrik)
TARKON_FAMILY_HANDLER(CBitstreamNARV, kNarv)
TARKON_FAMILY_HANDLER(CBitstreamVondra, kVondra)
TARKON_FAMILY_HANDLER(CBitstreamGlimbo, kRubo1)
TARKON_FAMILY_HANDLER(CBitstreamJuvo2, kJuvo2)
TARKON_FAMILY_HANDLER(CBitstreamUnknown, kNarv)

#undef TARKON_FAMILY_HANDLER

bool CBitstreamUnknown::OnDeviceChanged(CSettingDevice*)
{
    // Neither warns about a missing device, as the base method does, nor passes the device on to
    // the format.
    return true;
}

// Kept apart from ApplyCommandLine so that a family can give its own reason for the refusal.
std::string CBitstreamDevice::RefusedOftText(const std::string& value) const
{
    return "The output file type " + value + " is not supported for the device family of the input file.";
}

// The keyword is refused here because the device is unknown, so the text points to the database
// and not to a family.
std::string CBitstreamUnknown::RefusedOftText(const std::string& value) const
{
    return "The output file type " + value
           + " is not supported for a device that is not in the device database.";
}
