/*
 * Turns a family's access list, a slash-separated text such as "JTAG/XSRAM", into the modes a
 * panel offers and the operations on each mode's page. OptionsFor gives the entries and pages for
 * a list, and FirstModeFor tells where a given operation starts. PageFor fills a page from the
 * kRows table, while ExtraPageFor and LoaderFlashPageFor build the pages that have no row there.
 * Access lists are compared as whole texts, operations mostly by the words their names contain.
 * Nothing is kept between calls, and results are returned by value.
 */
#include "programs/kestrad/engine/AccessModes.h"

#include <initializer_list>
#include <utility>

#include "programs/tarkon/dialogs/deviceinfo/AccessModes.h"
#include "rules/OperationRules.h"

namespace kestrad {

namespace {

// Plain, case-sensitive substring search. A longer word also answers to the shorter one inside it:
// "XFLASH" has "FLASH" and "XSRAM" has "SRAM", so callers must ask for the longer word first or
// exclude it.
bool Has(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

// One mode under one or more access lists. The same mode can need different entry texts and
// filters under different lists, so neither the mode nor the list identifies a row by itself.
struct Row {
    const char* mode;
    std::initializer_list<const char*> lists; // empty: any other list, or none
    const char* entry;
    // Null when there is no second entry text; PageFor turns it into an empty string.
    const char* fallback;
    // Two word lists judged by dialogs::Passes. Rows for plain FLASH or SRAM name XFLASH or XSRAM
    // in the second list, because those names contain the first list's word.
    dialogs::OperationFilter filter;
    // Whether PassesOperationFilter applies on top of the row's word filter. Where it is false,
    // the word filter alone decides.
    bool filtered;
    const char* defaultOperation;
    bool shown;
};

// No pair of mode and list occurs twice, so the order of the rows does not decide a match; a new
// row must keep it so, or the earlier one wins. For example, SRAM is entered as "SRAM" under
// "JTAG/CPU" but as "Static RAM Cell Mode" under "FLASH/XFLASH/SRAM/XSRAM".
const Row kRows[] = {
    {"FLASH",
     {"FLASH/XFLASH/SRAM/XSRAM"},
     "Flash Programming Mode",
     nullptr,
     {{"FLASH"}, {"XFLASH"}},
     true,
     nullptr,
     false},
    {"FLASH",
     {"JTAG/ATDI/FLASH/XFLASH/SRAM"},
     "Flash Programming Mode",
     nullptr,
     {{"FLASH"}, {"XFLASH"}},
     false,
     nullptr,
     false},
    {"XFLASH",
     {"FLASH/XFLASH/SRAM/XSRAM"},
     "Flash Background Mode",
     nullptr,
     {{"XFLASH"}, {}},
     true,
     nullptr,
     false},
    {"EE", {"JTAG/CPU"}, "EE", nullptr, {{}, {"XEE", "SRAM", "XSRAM", "PCM"}}, true, nullptr, false},
    {"X-EE", {"JTAG/CPU"}, "X-EE", nullptr, {{"XEE"}, {}}, true, nullptr, false},
    {"SRAM", {"JTAG/CPU"}, "SRAM", nullptr, {{"SRAM"}, {"XSRAM"}}, true, nullptr, false},
    {"SRAM",
     {"FLASH/XFLASH/SRAM/XSRAM"},
     "Static RAM Cell Mode",
     nullptr,
     {{"SRAM"}, {"XSRAM"}},
     true,
     nullptr,
     false},
    {"X-SRAM",
     {"JTAG/CPU", "JTAG/XSRAM/BURST/SERIAL"},
     "X-SRAM",
     nullptr,
     {{"XSRAM"}, {}},
     true,
     nullptr,
     false},
    {"X-SRAM",
     {"JTAG/XSRAM/SERIAL", "JTAG/XSRAM"},
     "JTAG Background Mode",
     "Static RAM Cell Background Mode",
     {{"XSRAM"}, {}},
     true,
     nullptr,
     false},
    {"X-SRAM",
     {"FLASH/XFLASH/SRAM/XSRAM"},
     "Static RAM Cell Background Mode",
     nullptr,
     {{"XSRAM"}, {}},
     true,
     nullptr,
     false},
    {"CPU", {"JTAG/CPU"}, "CPU", nullptr, {{"PCM"}, {}}, true, nullptr, false},
    {"JTAG",
     {"JTAG/SERIAL"},
     "JTAG Mode",
     nullptr,
     {{}, {"Serial", "SPI", "ATDI", "Parallel"}},
     true,
     "Program,Verify",
     false},
    {"JTAG",
     {"JTAG/BURST/SERIAL"},
     "JTAG 1532 Mode",
     nullptr,
     {{}, {"Serial", "JTAG Burst", "ATDI", "Fast"}},
     true,
     "Program,Verify",
     true},
    {"JTAG",
     {"JTAG/XSRAM/BURST/SERIAL"},
     "JTAG 1532 Mode",
     nullptr,
     {{}, {"Serial", "XSRAM", "JTAG Burst", "ATDI", "Manufacturing", "Security", "Hashing", "Fast"}},
     true,
     nullptr,
     false},
    {"JTAG",
     {"JTAG/BYTEWIDE"},
     "Standard JTAG",
     nullptr,
     {{}, {"Intelligent", "Byte-wide"}},
     true,
     nullptr,
     false},
    {"JTAG",
     {"JTAG/XSRAM/SERIAL", "JTAG/XSRAM"},
     "JTAG 1532 Mode",
     nullptr,
     {{}, {"Serial", "ATDI", "Security", "Manufacturing", "Hashing", "XSRAM"}},
     true,
     nullptr,
     false},
    {"JTAG",
     {"JTAG/ATDI/FLASH/XFLASH/SRAM"},
     "JTAG 1532 Mode",
     nullptr,
     {{}, {"ATDI", "XFLASH", "FLASH", "SRAM", "XSRAM"}},
     false,
     "Erase,Program,Verify",
     true},
    {"JTAG", {"JTAG/ATDI"}, "JTAG 1532 Mode", nullptr, {{}, {"ATDI"}}, false, "Erase,Program,Verify", false},
    {"JTAG", {}, "JTAG 1532 Mode", nullptr, {{}, {}}, false, "Erase,Program,Verify", false},
    {"SERIAL", {"JTAG/SERIAL"}, "Serial Mode", nullptr, {{"Serial"}, {}}, true, "Serial Program", false},
    {"SERIAL",
     {"JTAG/BURST/SERIAL", "JTAG/XSRAM/BURST/SERIAL", "JTAG/XSRAM/SERIAL", "FLASH/XFLASH/SRAM/XSRAM"},
     "Serial Mode",
     nullptr,
     {{"Serial"}, {}},
     true,
     nullptr,
     false},
    {"BURST",
     {"JTAG/BURST/SERIAL", "JTAG/XSRAM/BURST/SERIAL"},
     "JTAG Fast Mode",
     nullptr,
     {{"JTAG Burst", "Fast"}, {}},
     true,
     nullptr,
     false},
};

// The lists that some JTAG row names: the catch-all row serves the others.
bool NamedByJtagRow(const std::string& list)
{
    // Rows of other modes do not count. "JTAG/CPU" stands in several rows but in none for JTAG, so
    // JTAG mode under that list gets the catch-all row.
    for (const Row& row : kRows)
        if (std::string(row.mode) == "JTAG")
            for (const char* l : row.lists)
                if (list == l)
                    return true;
    return false;
}

// The result points into the static table, so it stays valid and the caller must not free it. Null
// means no row fits, as for the mode "Adaptive", which has none.
const Row* FindRow(const std::string& mode, const std::string& list)
{
    for (const Row& row : kRows) {
        if (mode != row.mode)
            continue;
        // The catch-all gives way to any JTAG row that names the list, wherever it stands in the
        // table. The check looks at JTAG rows alone, so a row with an empty list for another mode
        // would be judged by JTAG's lists as well.
        if (row.lists.size() == 0) {
            if (!NamedByJtagRow(list))
                return &row;
            continue;
        }
        for (const char* l : row.lists)
            if (list == l)
                return &row;
    }
    return nullptr;
}

bool Offered(const Row& row, const std::string& op) { return dialogs::Passes(row.filter, op); }

// The modes whose pages the panel has.
const char* const kPanelModes[] = {"EE",       "X-EE",      "SRAM",  "X-SRAM", "CPU",      "JTAG",
                                   "SERIAL",   "BURST",     "Adaptive", "Byte-wide", "FLASH", "XFLASH",
                                   "SECURITY", "SECKEYS",   "SECPRODUCT", "SPI Flash Programming",
                                   "SSPI Flash Programming"};

// The control-list codes of the loader flash modes, and their entries.
const std::pair<const char*, const char*> kLoaderFlashCodes[] = {{"SPI", "SPI Flash Programming"},
                                                                 {"SSPI Flash", "SSPI Flash Programming"}};

} // namespace

// An entry whose mode has no page on the panel gives an empty string, so the caller never gets a
// mode it cannot show.
std::string ModeOfOptionEntry(const std::string& entry)
{
    const std::string mode = dialogs::ModeOfAccessEntry(entry);
    for (const char* m : kPanelModes)
        if (mode == m)
            return mode;
    return "";
}

// The common filter for rows marked filtered and for the adaptive and byte-wide pages. The numbers
// are kinds returned by the operation rules and must stay in step with them.
bool PassesOperationFilter(const std::string& operation)
{
    const char* op = operation.c_str();
    if (IsMDRInst(op) != 0)
        return false;
    const int program = IsProgramInst(op);
    if (program == 11 || program == 12)
        return false;
    if (IsReadInst(op) == 13)
        return false;
    // This refuses any name containing "SPI", "SSPI" included. LoaderFlashPageFor is where such
    // operations are picked up.
    return !Has(operation, "SPI");
}

// A mode and list without a row give a page that is not marked found. Otherwise the operations
// keep the family's order, and a repeated name stays repeated.
AccessPage PageFor(const std::string& mode, const std::string& accessList,
                   const std::vector<std::string>& familyOperations)
{
    AccessPage page;
    const Row* row = FindRow(mode, accessList);
    if (!row)
        return page;
    page.found = true;
    page.entry = row->entry;
    page.fallbackEntry = row->fallback ? row->fallback : "";
    for (const std::string& op : familyOperations) {
        // Empty names are dropped first, since a filter without required words could let them
        // through.
        if (op.empty() || !Offered(*row, op))
            continue;
        if (!row->filtered || PassesOperationFilter(op))
            page.operations.push_back(op);
    }
    // The default is copied from the row without looking it up among the operations, so a caller
    // cannot take it for granted that the page lists it.
    page.defaultOperation = row->defaultOperation ? row->defaultOperation : "";
    page.defaultShown = row->shown;
    return page;
}

// Builds the adaptive, byte-wide and security pages. Whether a page is found depends on the mode
// and the access list, not on the operations, so a found page may be empty.
AccessPage ExtraPageFor(const std::string& mode, const std::string& accessList,
                        const std::vector<std::string>& familyOperations, bool juvo2)
{
    AccessPage page;
    const bool byteWideList = accessList == "JTAG/BYTEWIDE";
    const bool securityList = accessList == "JTAG/XSRAM/SERIAL" || accessList == "FLASH/XFLASH/SRAM/XSRAM";
    for (const std::string& op : familyOperations) {
        if (op.empty())
            continue;
        // Modes other than the two JTAG variants are put to the security rule, unknown ones too;
        // the end of the method empties the page if the mode does not belong to the list.
        bool offered = false;
        if (mode == "Adaptive")
            offered = Has(op, "Intelligent") && PassesOperationFilter(op);
        else if (mode == "Byte-wide")
            offered = Has(op, "Byte-wide") && PassesOperationFilter(op);
        else
            offered = dialogs::OffersSecurityOperation(mode, op);
        if (offered)
            page.operations.push_back(op);
    }
    if (mode == "Adaptive" || mode == "Byte-wide") {
        page.found = byteWideList;
        page.entry = mode == "Adaptive" ? "Adaptive JTAG" : "Byte-wide";
        page.defaultOperation =
            mode == "Adaptive" ? "Intelligent Erase,Program,Verify" : "Byte-wide Erase,Program,Verify";
    } else if (mode == "SECURITY" || mode == "SECKEYS" || mode == "SECPRODUCT") {
        page.found = securityList;
        page.entry = dialogs::SecurityEntryName(mode, juvo2);
    }
    // The operations were gathered before the list was judged, so they are cleared here. The entry
    // text may still be filled in, which makes found the field to test.
    if (!page.found)
        page.operations.clear();
    return page;
}

// Entries are the choices shown and pageModes the pages behind them, and the two need not match:
// "JTAG/SERIAL" offers just "JTAG Mode" but has a SERIAL page too.
AccessOptions OptionsFor(const std::string& accessList, const std::vector<std::string>& familyOperations)
{
    AccessOptions o;
    // Set in advance for the known lists; the last branch takes it back for the rest.
    o.found = true;
    if (accessList == "JTAG/CPU") {
        o.startMode = "EE";
        o.entries = {"EE"};
        for (const std::string& op : familyOperations)
            if (Has(op, "XEE")) {
                // One operation naming XEE is enough, and leaving the loop there keeps the entry
                // from being added once per operation.
                o.entries.push_back("X-EE");
                break;
            }
        // This is the one list that changes selectFirst; the others keep the default of
        // AccessOptions.
        o.selectFirst = false;
        o.pageModes = {"EE", "X-EE", "SRAM", "X-SRAM", "CPU"};
    } else if (accessList == "JTAG/SERIAL") {
        o.startMode = "JTAG";
        o.entries = {"JTAG Mode"};
        o.pageModes = {"JTAG", "SERIAL"};
    } else if (accessList == "JTAG/BURST/SERIAL") {
        o.startMode = "JTAG";
        o.entries = {"JTAG 1532 Mode", "JTAG Fast Mode"};
        o.pageModes = {"JTAG", "SERIAL", "BURST"};
    } else if (accessList == "JTAG/XSRAM/BURST/SERIAL") {
        o.startMode = "JTAG";
        o.entries = {"JTAG 1532 Mode", "JTAG Background Mode", "JTAG Fast Mode"};
        o.pageModes = {"JTAG", "X-SRAM", "SERIAL", "BURST"};
    } else if (accessList == "JTAG/XSRAM/SERIAL") {
        // Same entries as for "JTAG/XSRAM" below; the lists differ in the SERIAL page alone.
        o.startMode = "JTAG";
        o.entries = {"JTAG 1532 Mode", "JTAG Background Mode"};
        o.pageModes = {"JTAG", "X-SRAM", "SERIAL"};
    } else if (accessList == "JTAG/XSRAM") {
        o.startMode = "JTAG";
        o.entries = {"JTAG 1532 Mode", "JTAG Background Mode"};
        o.pageModes = {"JTAG", "X-SRAM"};
    } else if (accessList == "FLASH/XFLASH/SRAM/XSRAM") {
        o.startMode = "FLASH";
        o.entries = {"Flash Programming Mode", "Flash Background Mode"};
        o.pageModes = {"FLASH", "XFLASH", "SRAM", "X-SRAM"};
    } else if (accessList == "JTAG/BYTEWIDE") {
        // Standard JTAG, and the adaptive and byte-wide modes the family
        // has operations for: without them their pages were never offered.
        o.startMode = "JTAG";
        o.entries = {"Standard JTAG"};
        // The words form the outer loop, so the entries come in this order whatever the family's
        // order. A family with a byte-wide operation first and an intelligent one after it still
        // gets "Standard JTAG", "Adaptive JTAG", "Byte-wide".
        for (const char* word : {"Intelligent", "Byte-wide"})
            for (const std::string& op : familyOperations)
                if (Has(op, word)) {
                    // The break leaves the inner loop only, so the next word is still looked for.
                    o.entries.push_back(std::string(word) == "Intelligent" ? "Adaptive JTAG" : "Byte-wide");
                    break;
                }
        o.pageModes = {"JTAG", "Adaptive", "Byte-wide"};
    } else {
        o.found = false;
    }
    return o;
}

// Finds the page an operation starts on from the words in its name. Each chain tests in order and
// its last value serves a name with none of the words.
FirstMode FirstModeFor(const std::string& accessList, const std::string& op)
{
    // "XSRAM" holds "SRAM": the background mode is asked before the plain
    // one, or an XSRAM operation would start on a page that lacks it.
    FirstMode f;
    // Assumed for the known lists and withdrawn in the last branch, which names no mode or page.
    f.listed = true;
    if (accessList == "JTAG/CPU") {
        // Under "JTAG/CPU" a name with "XSRAM" fails the XEE test and stops at X-SRAM, before the
        // SRAM test that it would also pass.
        f.page = Has(op, "XEE")     ? "X-EE"
                 : Has(op, "XSRAM") ? "X-SRAM"
                 : Has(op, "SRAM")  ? "SRAM"
                 : Has(op, "PCM")   ? "CPU"
                                    : "EE";
    } else if (accessList == "JTAG/SERIAL") {
        // No page is chosen by name here; the word to do without is handed back instead.
        f.mode = "JTAG";
        f.without = "Serial";
    } else if (accessList == "JTAG/BURST/SERIAL") {
        f.mode = "JTAG";
        f.page = Has(op, "Serial") ? "SERIAL" : Has(op, "JTAG Burst") || Has(op, "Fast") ? "BURST" : "JTAG";
    } else if (accessList == "JTAG/XSRAM/BURST/SERIAL") {
        f.mode = "JTAG";
        // Serial is asked first, so a name holding both "Serial" and "XSRAM" starts on the SERIAL
        // page.
        f.page = Has(op, "Serial")                           ? "SERIAL"
                 : Has(op, "XSRAM")                          ? "X-SRAM"
                 : Has(op, "JTAG Burst") || Has(op, "Fast") ? "BURST"
                                                             : "JTAG";
    } else if (accessList == "JTAG/XSRAM/SERIAL") {
        f.mode = "JTAG";
        f.page = Has(op, "Serial") ? "SERIAL" : Has(op, "XSRAM") ? "X-SRAM" : "JTAG";
    } else if (accessList == "JTAG/XSRAM") {
        f.mode = "JTAG";
        f.page = Has(op, "XSRAM") ? "X-SRAM" : "JTAG";
    } else if (accessList == "FLASH/XFLASH/SRAM/XSRAM") {
        f.mode = "FLASH";
        // XFLASH needs its own test because FLASH is what remains when nothing matches; without
        // it, a background operation would start on the plain flash page.
        f.page = Has(op, "XFLASH")  ? "XFLASH"
                 : Has(op, "XSRAM") ? "X-SRAM"
                 : Has(op, "SRAM")  ? "SRAM"
                                    : "FLASH";
    } else {
        f.listed = false;
        f.without = "ATDI";
    }
    return f;
}

// Entries follow the order of the control codes. A code that is in neither group, such as "ATDI",
// adds nothing.
std::vector<std::string> ControlEntries(const std::vector<std::string>& control, bool juvo2, bool loaderFlash)
{
    std::vector<std::string> entries;
    for (const std::string& c : control) {
        if (c == "JTAG" || c == "FLASH" || c == "XFLASH" || c == "SECURITY" || c == "SECKEYS" || c == "SECPRODUCT")
            entries.push_back(dialogs::AccessModeName(c, false, juvo2, false));
        // Codes are compared whole, so "SPI" does not answer for "SSPI Flash". Without loaderFlash
        // neither gives an entry.
        for (const auto& [code, entry] : kLoaderFlashCodes)
            if (loaderFlash && c == code)
                entries.push_back(entry);
    }
    return entries;
}

// Compares with the entry text, not the control code: "SPI Flash Programming" is such a mode,
// "SPI" is not.
bool IsLoaderFlashMode(const std::string& mode)
{
    for (const auto& [code, entry] : kLoaderFlashCodes)
        if (mode == entry)
            return true;
    return false;
}

// The mode decides the entry alone; both loader modes get the same operations. Without readBack,
// the operations that read and save are left out.
AccessPage LoaderFlashPageFor(const std::string& mode, const std::vector<std::string>& familyOperations,
                              bool readBack)
{
    AccessPage page;
    if (!IsLoaderFlashMode(mode))
        return page;
    // Found is set before the operations are looked at, so a family without any flash operation
    // gets a found but empty page.
    page.found = true;
    page.entry = mode;
    // The device's own operations (its ID, its bypass) are the JTAG page's:
    // the flash run knows only the flash's, and no slave-port one.
    for (const std::string& op : familyOperations)
        if (Has(op, "SPI") && !Has(op, "Slave") && (readBack || !IsReadandSaveInst(op.c_str())))
            page.operations.push_back(op);
    return page;
}

} // namespace kestrad
