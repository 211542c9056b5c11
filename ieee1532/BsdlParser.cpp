// The BSDL and IEEE 1532 grammar as a recursive-descent parser with one
// look-ahead token, read only when the grammar needs it, so that the lexical
// modes switched by the actions take effect for the token after the switch.

#include "ieee1532/BsdlParser.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <unordered_map>

#include "ieee1532/BsErrors.h"
#include "ieee1532/BsMessageLog.h"
#include "ieee1532/BsNames.h"
#include "ieee1532/BsUnit.h"
#include "ieee1532/BsdlChecks.h"

using namespace bsdltok;

void BsdlReport(BsdlParseState& state, int code, const std::string& text, bool withLine)
{
    BsMessageLog::Instance().Add(code, text, withLine ? state.line : 0);
    BsCompileStatus& status = BsUnit::Get().CompileStatus();
    if (bscode::IsError(code)) {
        ++state.errors;
        ++status.errors;
    } else if (bscode::IsWarning(code)) {
        ++state.warnings;
        ++status.warnings;
    }
}

// Only the exact text "syntax error" is expanded with the offending symbol; any other message goes
// to the log as given. An unexpected word foo gives "syntax error: 'foo': unknown symbol".
void BsdlSyntaxError(BsdlParseState& state, const BsDevice& description, const std::string& message)
{
    std::string text = message;
    if (message == "syntax error") {
        const std::string& symbol = !state.tokenText.empty() ? state.tokenText : state.previousText;
        text = symbol.empty() ? message + ": unknown symbol\n" : message + ": '" + symbol + "': unknown symbol\n";
    }
    // The code depends on how far the parse got: once BYPASS has been read and as long as no IEEE
    // 1532 extension was begun, the failure is logged as kBypassOnly instead of kSyntax.
    const bool bypassOnly = !description.GetIscExtension() && description.GetInstructionRegister().IsDefined("BYPASS");
    BsdlReport(state, bypassOnly ? bscode::kBypassOnly : bscode::kSyntax, text);
}

namespace {

// Carries no data, because Fail has already logged the error. It unwinds all nested rules to Run
// and skips the lines that would switch lexical modes back, so the parse state is not ready for
// another parse by itself.
struct SyntaxFailure {};

// A keyword or attribute name as a template argument.
template <size_t N>
struct Name {
    // The array is public because a class type used as a template argument may have no private
    // members. N counts the closing zero, so text is a complete C string.
    char text[N];
    constexpr Name(const char (&s)[N])
    {
        for (size_t i = 0; i < N; ++i)
            text[i] = s[i];
    }
};

// The token of a keyword or attribute the grammar names, looked up once per place.
template <Name n>
int Kw()
{
    // Each distinct spelling instantiates its own function with its own static, so all uses of
    // Kw<"of"> share one lookup, made on first call.
    static const int token = BsdlKeyword(n.text);
    return token;
}

// The counterpart of Kw for attribute names, which go through a lookup of their own.
template <Name n>
int At()
{
    static const int token = BsdlAttribute(n.text);
    return token;
}

// Each rule of the grammar is one method that reads its tokens, stores the result in dev and runs
// its checks on the way. A token is scanned in whatever mode the flags in s have when Peek first
// needs it, so a flag must change before the call that fetches the token it is meant for, and Peek
// and a refused Accept count as fetching. Moving a flag across such a call changes how the text is
// read.
class Parser {
public:
    Parser(BsdlParseState& state, BsDevice& device) : s(state), dev(device), check(state, device) {}

    // A result of 0 says that no syntax failure was thrown, not that the file is free of errors:
    // the semantic checks log theirs and let the parse go on, so the caller must also look at the
    // log.
    int Run()
    {
        try {
            File();
            return 0;
        } catch (const SyntaxFailure&) {
            return 1;
        }
    }

private:
    // ---- tokens ----
    int Peek()
    {
        // Fetches a token once and keeps it until Take. The scanner's side results are moved or
        // copied out with it, since they belong to the token just read.
        if (!m_have) {
            m_token = BsdlNextToken(s);
            m_value = std::move(s.tokenValue);
            m_isWord = s.tokenIsWord;
            m_hasX = s.patternHasX;
            m_have = true;
        }
        return m_token;
    }
    // The token's text, valid until the next Take.
    const std::string& Take()
    {
        // Peek makes sure that there is a token to take. Nothing is fetched after it, which leaves
        // the caller free to switch modes before the next token. Callers that still need the text
        // after another Take must copy it.
        Peek();
        m_have = false;
        m_last = std::move(m_value);
        return m_last;
    }
    // When the token does not match it stays pending for the next test, but it has been scanned by
    // then, in the mode in force at this call.
    bool Accept(int token)
    {
        if (Peek() != token)
            return false;
        Take();
        return true;
    }
    // Picks the text that the message will quote. A word is quoted itself, any other symbol goes
    // in through previousText, and at the end of the input the token taken last is named instead.
    [[noreturn]] void Fail()
    {
        s.tokenText = m_isWord ? m_value : std::string();
        s.previousText = m_token != kEnd && !m_isWord ? m_value : m_last;
        BsdlSyntaxError(s, dev, "syntax error");
        throw SyntaxFailure();
    }
    const std::string& Expect(int token)
    {
        if (Peek() != token)
            Fail();
        return Take();
    }
    // Clamps instead of overflowing: 99999999999 comes out as INT_MAX. Limiting v after each digit
    // also keeps the next v * 10 well inside long long. Reading stops at the first character that
    // is not a digit.
    int Integer()
    {
        const std::string text = Expect(kInteger);
        long long v = 0;
        for (char c : text) {
            if (c < '0' || c > '9')
                break;
            v = std::min<long long>(v * 10 + (c - '0'), INT_MAX);
        }
        return static_cast<int>(v);
    }
    const std::string& Identifier() { return Expect(kIdentifier); }
    // These instruction names are keywords with tokens of their own, so a test for kIdentifier
    // alone would refuse them. Private and other device-specific names arrive as identifiers.
    bool IsInstructionName(int t) const
    {
        static const int names[] = {Kw<"BYPASS">(), Kw<"clamp">(),   Kw<"extest">(), Kw<"highz">(),    Kw<"IDCODE">(),
                                    Kw<"intest">(), Kw<"runbist">(), Kw<"sample">(), Kw<"USERCODE">(), Kw<"PRELOAD">()};
        return t == kIdentifier || std::find(std::begin(names), std::end(names), t) != std::end(names);
    }
    const std::string& InstructionName()
    {
        if (!IsInstructionName(Peek()))
            Fail();
        return Take();
    }
    // Patterns come as one of two tokens. Most rules take either, while the identification codes
    // and the blank USERCODE insist on kBitPattern32.
    bool IsPattern(int t) const { return t == kBitPattern || t == kBitPattern32; }
    const std::string& Pattern()
    {
        if (!IsPattern(Peek()))
            Fail();
        return Take();
    }
    // Whole numbers are accepted too, so a time or frequency may be written without a decimal
    // point.
    double Number()
    {
        if (Peek() != kReal && Peek() != kInteger)
            Fail();
        return std::strtod(Take().c_str(), nullptr);
    }
    // Reads DATA(3) as name DATA with index 3; without parentheses the index keeps its default.
    // Testing for '(' fetches the token after the name, so any mode that token needs must be set
    // before this call.
    BsPortId PortId()
    {
        BsPortId id;
        id.name = Identifier();
        if (Accept('(')) {
            id.index = Integer();
            Expect(')');
        }
        return id;
    }
    // The data name in parentheses is optional, and an empty string stands for its absence. The
    // three keywords are listed because they do not arrive as identifiers.
    std::string DataName()
    {
        if (Peek() != '(')
            return std::string();
        Take();
        const int t = Peek();
        if (t != Kw<"USERCODE">() && t != Kw<"IDCODE">() && t != Kw<"PRELOAD">() && t != kIdentifier)
            Fail();
        std::string name = Take();
        Expect(')');
        return name;
    }
    // Matches the head shared by the attributes of the entity, up to and including "is". The TAP
    // attributes describe a signal instead and are read by TapSignals.
    void AttributeHead(int attribute)
    {
        Expect(attribute);
        Expect(Kw<"of">());
        EntityRef();
        Expect(':');
        Expect(Kw<"entity">());
        Expect(Kw<"is">());
    }
    void EntityRef() { check.EntityRef(Identifier()); }
    int Line() const { return s.line; }

    // ---- the file ----
    void File()
    {
        // An empty input is logged but not thrown, so Run still returns 0 and the error shows in
        // the log and the counters.
        if (Peek() == kEnd) {
            BsdlSyntaxError(s, dev, "Bsdl file is empty.\n");
            return;
        }
        Expect(Kw<"entity">());
        dev.SetEntityName(Identifier());
        Expect(Kw<"is">());
        Generic();
        Ports();
        // The parts come in a fixed order, and an optional part is entered only when its attribute
        // is the pending token. One that is out of place therefore fails in the rule that follows.
        Use(true);
        while (Peek() == Kw<"use">())
            Use(false);
        if (Peek() == At<"COMPONENT_CONFORMANCE">())
            Conformance();
        PinMap();
        if (Peek() == At<"PORT_GROUPING">())
            PortGrouping();
        TapSignals();
        if (Peek() == At<"COMPLIANCE_PATTERNS">())
            Compliance();
        InstructionRegister();
        IdentificationCodes();
        if (Peek() == At<"REGISTER_ACCESS">())
            RegisterAccess();
        Boundary();
        if (Peek() == At<"RUNBIST_EXECUTION">())
            Execution(At<"RUNBIST_EXECUTION">(), 0);
        if (Peek() == At<"INTEST_EXECUTION">())
            Execution(At<"INTEST_EXECUTION">(), 1);
        ClosingPart();
        Expect(Kw<"end">());
        EntityRef();
        Expect(';');
        // Text after the closing semicolon is a syntax error.
        if (Peek() != kEnd)
            Fail();
        check.LibraryUse();
    }

    void Generic()
    {
        Expect(Kw<"generic">());
        Expect('(');
        Expect(Kw<"PHYSICAL_PIN_MAP">());
        Expect(':');
        Expect(Kw<"string">());
        // The default package name is optional. The assignment sign is matched as two tokens, ':'
        // and '='.
        if (Accept(':')) {
            Expect('=');
            Expect(kQuote);
            dev.SetPackageName(Identifier());
            Expect(kQuote);
        }
        Expect(')');
        Expect(';');
    }

    void Ports()
    {
        Expect(Kw<"port">());
        Expect('(');
        PortDeclaration();
        while (Accept(';'))
            PortDeclaration();
        Expect(')');
        Expect(';');
    }

    void PortName()
    {
        const std::string name = Identifier();
        // The name is checked before the port joins the list. The new port keeps mode 0 until
        // PortDeclaration reads the direction, which is how that method recognises it.
        check.PortName(name);
        BsPort p;
        p.name = name;
        dev.GetPorts().push_back(p);
    }

    void PortDeclaration()
    {
        PortName();
        while (Accept(','))
            PortName();
        Expect(':');
        static const int directions[] = {Kw<"in">(), Kw<"out">(), Kw<"buffer">(), Kw<"inout">(), Kw<"linkage">()};
        int mode = 0;
        // The direction is stored as its position in the table counted from 1, so 0 is left to
        // mean that none matched.
        for (int i = 0; i < 5; ++i)
            if (Peek() == directions[i])
                mode = i + 1;
        if (mode == 0)
            Fail();
        Take();
        // Kind 1 is a single bit, whose bounds stay -1; kind 2 is a vector.
        int kind = 0, low = -1, high = -1;
        if (Accept(Kw<"bit">())) {
            kind = 1;
        } else {
            Expect(Kw<"bit_vector">());
            kind = 2;
            Expect('(');
            const int first = Integer();
            const bool up = Peek() == Kw<"to">();
            if (!up && Peek() != Kw<"downto">())
                Fail();
            Take();
            const int second = Integer();
            Expect(')');
            // The bounds are stored in ascending sense whichever way they were written: (7 downto
            // 0) and (0 to 7) both give low 0 and high 7.
            low = up ? first : second;
            high = up ? second : first;
        }
        std::vector<BsPort>& ports = dev.GetPorts();
        // Walks back over the names just declared, which share one type. Ports of earlier
        // declarations already have a mode and end the walk, so the mode must not be 0 here.
        for (auto it = ports.rbegin(); it != ports.rend() && it->mode == 0; ++it) {
            it->mode = mode;
            it->kind = kind;
            it->low = low;
            it->high = high;
        }
        // One check covers the whole list, since its ports have the same bounds.
        check.PortRange(ports.back());
    }

    void Use(bool first)
    {
        Expect(Kw<"use">());
        const int t = Peek();
        // The first clause and the later ones differ in one name: STD_1149_1_2001 is accepted only
        // in the first, STD_1149_1_1993 only after it.
        const bool ok = t == kIdentifier || t == Kw<"STD_1149_1_1990">() || t == Kw<"STD_1149_1_1994">() ||
                        t == Kw<"STD_1532_2001">() ||
                        (first ? t == Kw<"STD_1149_1_2001">() : t == Kw<"STD_1149_1_1993">());
        if (!ok)
            Fail();
        dev.GetUseClauses().push_back(Take());
        Expect('.');
        Expect(Kw<"all">());
        Expect(';');
    }

    void Conformance()
    {
        AttributeHead(At<"COMPONENT_CONFORMANCE">());
        Expect(kQuote);
        const int t = Peek();
        if (t != Kw<"STD_1149_1_1990">() && t != Kw<"STD_1149_1_1993">() && t != Kw<"STD_1149_1_1994">() &&
            t != Kw<"STD_1149_1_2001">())
            Fail();
        dev.SetConformance(Take());
        Expect(kQuote);
        Expect(';');
    }

    void PinMap()
    {
        AttributeHead(At<"PIN_MAP">());
        Expect(Kw<"PHYSICAL_PIN_MAP">());
        Expect(';');
        // At least one pin map is required. The completeness check waits until all of them are
        // stored.
        do
            PinMapConstant();
        while (Peek() == Kw<"constant">());
        check.PinMapsComplete();
    }

    // Adds the pin to the last entry of the last package, so both must have been pushed before the
    // call. Pins may be named, as A12, or numbered, as 45.
    void Pin()
    {
        if (Peek() != kIdentifier && Peek() != kInteger)
            Fail();
        dev.GetPackages().back().entries.back().pins.push_back(Take());
    }

    void PinMapConstant()
    {
        Expect(Kw<"constant">());
        const std::string name = Identifier();
        check.PackageName(name);
        BsPackage package;
        package.name = name;
        // Pushed while still empty, because the entries, and through Pin their pins, are added to
        // the last package in the list.
        dev.GetPackages().push_back(package);
        Expect(':');
        Expect(Kw<"PIN_MAP_STRING">());
        Expect(':');
        Expect('=');
        Expect(kQuote);
        do {
            BsPinMapEntry entry;
            entry.port = Identifier();
            dev.GetPackages().back().entries.push_back(entry);
            Expect(':');
            // A port maps to a list of pins in parentheses or to one bare pin.
            if (Accept('(')) {
                Pin();
                while (Accept(','))
                    Pin();
                Expect(')');
            } else {
                Pin();
            }
        } while (Accept(','));
        Expect(kQuote);
        check.PinMapEntries(dev.GetPackages().back());
        Expect(';');
    }

    void PortGrouping()
    {
        AttributeHead(At<"PORT_GROUPING">());
        Expect(kQuote);
        do {
            // The kind is 1 for voltage and 2 for current; less one, it selects the grouping list
            // that the pairs go to.
            if (Peek() == Kw<"DIFFERENTIAL_VOLTAGE">())
                s.groupKind = 1;
            else if (Peek() == Kw<"DIFFERENTIAL_CURRENT">())
                s.groupKind = 2;
            else
                Fail();
            Take();
            Expect('(');
            do {
                Expect('(');
                BsDiffPair pair;
                pair.first = PortId();
                check.PairPort(pair.first);
                Expect(',');
                pair.second = PortId();
                check.PairPort(pair.second);
                Expect(')');
                // Directions are compared after both ports have been checked one by one, and the
                // pair is stored whatever the checks report.
                check.PairDirections(pair);
                dev.GetPortGroupings()[s.groupKind - 1].push_back(pair);
            } while (Accept(','));
            Expect(')');
        } while (Accept(','));
        Expect(kQuote);
        Expect(';');
    }

    // The TAP attributes may come in any order, and the loop ends at the first token that is not
    // one of them. The counters enforce one of each: clock, mode, in and out are required, reset
    // is optional.
    void TapSignals()
    {
        int clock = 0, mode = 0, in = 0, out = 0, reset = 0;
        BsTapScanPorts& tap = dev.GetTapScanPorts();
        while (true) {
            const int t = Peek();
            if (t == At<"TAP_SCAN_CLOCK">()) {
                if (clock++)
                    Fail();
                Take();
                Expect(Kw<"of">());
                const BsPortId port = PortId();
                check.TapPort(port, false);
                Expect(':');
                Expect(Kw<"signal">());
                Expect(Kw<"is">());
                tap.clock = port;
                // Set before the frequency is fetched and cleared only after the semicolon is
                // taken, when no further token has been read yet.
                s.realMode = true;
                Expect('(');
                tap.frequency = Number();
                Expect(',');
                if (Peek() == Kw<"LOW">())
                    tap.stop = 1;
                else if (Peek() == Kw<"BOTH">())
                    tap.stop = 2;
                else
                    Fail();
                Take();
                Expect(')');
                Expect(';');
                s.realMode = false;
                continue;
            }
            BsPortId* slot = nullptr;
            bool isOut = false;
            // A repeated mode, in, out or reset attribute matches no branch and breaks the loop.
            // The token stays pending, and the next rule of the file refuses it.
            if (t == At<"TAP_SCAN_MODE">() && !mode++)
                slot = &tap.mode;
            else if (t == At<"TAP_SCAN_IN">() && !in++)
                slot = &tap.in;
            else if (t == At<"TAP_SCAN_OUT">() && !out++)
                slot = &tap.out, isOut = true;
            else if (t == At<"TAP_SCAN_RESET">() && !reset++)
                slot = &tap.reset;
            else
                break;
            Take();
            Expect(Kw<"of">());
            // The port goes into its slot only after the whole attribute has been read, so a
            // syntax error on the way leaves the slot untouched.
            const BsPortId port = PortId();
            check.TapPort(port, isOut);
            Expect(':');
            Expect(Kw<"signal">());
            Expect(Kw<"is">());
            Expect(Kw<"true">());
            Expect(';');
            *slot = port;
        }
        if (!clock || !mode || !in || !out)
            Fail();
    }

    void Compliance()
    {
        AttributeHead(At<"COMPLIANCE_PATTERNS">());
        Expect(kQuote);
        Expect('(');
        do {
            const BsPortId port = PortId();
            check.CompliancePort(port);
            dev.GetCompliancePorts().push_back(port);
        } while (Accept(','));
        Expect(')');
        // The mode starts after the port list, since names and indexes must not be read as
        // patterns.
        s.bitPatternMode = true;
        Expect('(');
        do {
            const std::string p = Pattern();
            check.CompliancePattern(p);
            dev.GetCompliancePatterns().push_back(p);
        } while (Accept(','));
        // The refused Accept has already fetched the ')', so the switch takes effect from the
        // quote on.
        s.bitPatternMode = false;
        Expect(')');
        Expect(kQuote);
        Expect(';');
    }

    void InstructionRegister()
    {
        BsInstructionRegister& ir = dev.GetInstructionRegister();
        AttributeHead(At<"INSTRUCTION_LENGTH">());
        // The length is stored ahead of the opcodes and captures, so the checks on those patterns
        // can already see it.
        ir.length = Integer();
        check.InstructionLength(ir.length);
        Expect(';');

        AttributeHead(At<"INSTRUCTION_OPCODE">());
        Expect(kQuote);
        do {
            BsInstruction instruction;
            instruction.name = InstructionName();
            // Pushed before its opcodes are read, because they are added to the last instruction.
            // An instruction may have several.
            ir.instructions.push_back(instruction);
            s.bitPatternMode = true;
            Expect('(');
            do {
                const std::string p = Pattern();
                check.Opcode(ir.instructions.back().name, p);
                ir.instructions.back().opcodes.push_back(p);
            } while (Accept(','));
            Expect(')');
            // Cleared before Accept fetches the next token, so that what follows, possibly another
            // instruction name, is not scanned as a pattern.
            s.bitPatternMode = false;
        } while (Accept(','));
        Expect(kQuote);
        Expect(';');
        // Runs after the list is complete, since the instruction it looks for may stand anywhere
        // in it.
        check.SampleDefined();

        AttributeHead(At<"INSTRUCTION_CAPTURE">());
        Expect(kQuote);
        s.bitPatternMode = true;
        do {
            const std::string p = Pattern();
            check.CapturePattern(p);
            ir.captures.push_back(p);
        } while (Accept(','));
        Expect(kQuote);
        // Only the closing quote has been taken and nothing beyond it fetched, so the semicolon is
        // read in normal mode.
        s.bitPatternMode = false;
        Expect(';');

        if (Peek() == At<"INSTRUCTION_PRIVATE">()) {
            AttributeHead(At<"INSTRUCTION_PRIVATE">());
            Expect(kQuote);
            do {
                const std::string name = InstructionName();
                check.PrivateInstruction(name);
                ir.privates.push_back(name);
            } while (Accept(','));
            Expect(kQuote);
            Expect(';');
        }
    }

    // Reads the list of either identification attribute. IDCODE patterns pass a check of their own
    // before they are stored; USERCODE patterns are stored directly.
    void CodeList(int attribute, bool idcode)
    {
        AttributeHead(attribute);
        Expect(kQuote);
        s.bitPatternMode = true;
        do {
            const std::string p = Expect(kBitPattern32);
            if (idcode) {
                check.Idcode(p);
                dev.AddIdcode(p);
            } else {
                dev.AddUsercode(p);
            }
        } while (Accept(','));
        Expect(kQuote);
        s.bitPatternMode = false;
        Expect(';');
    }

    void IdentificationCodes()
    {
        // Both orders are accepted. IDCODE may stand alone, but a USERCODE that comes first must
        // be followed by an IDCODE. When neither is present the grammar goes on, and the check
        // below runs in that case too.
        if (Peek() == At<"IDCODE_REGISTER">()) {
            CodeList(At<"IDCODE_REGISTER">(), true);
            if (Peek() == At<"USERCODE_REGISTER">())
                CodeList(At<"USERCODE_REGISTER">(), false);
        } else if (Peek() == At<"USERCODE_REGISTER">()) {
            CodeList(At<"USERCODE_REGISTER">(), false);
            if (Peek() != At<"IDCODE_REGISTER">())
                Fail();
            CodeList(At<"IDCODE_REGISTER">(), true);
        }
        check.IdentificationCodes();
    }

    void RegisterAccess()
    {
        AttributeHead(At<"REGISTER_ACCESS">());
        Expect(kQuote);
        do {
            const int t = Peek();
            // The standard registers are entered with length -1, for unknown. Other names may give
            // a length in brackets, as in NAME[8], and are checked.
            if (t == Kw<"BOUNDARY">() || t == Kw<"BYPASS">() || t == Kw<"DEVICE_ID">() || t == Kw<"IDCODE">()) {
                check.FindOrCreateRegister(Take(), -1);
            } else {
                const std::string name = Identifier();
                int length = -1;
                if (Accept('[')) {
                    length = Integer();
                    Expect(']');
                }
                check.RegisterLength(name, length);
                check.FindOrCreateRegister(name, length);
            }
            Expect('(');
            do {
                BsRegisterUse use;
                use.instruction = InstructionName();
                check.RegisterUse(use.instruction);
                if (Accept(Kw<"CAPTURES">())) {
                    // On for the single pattern after CAPTURES and off before the next fetch,
                    // which may bring another instruction name.
                    s.bitPatternMode = true;
                    use.capture = Pattern();
                    s.bitPatternMode = false;
                    check.CapturesPattern(use.capture);
                }
                // Adding to the last register is right because FindOrCreateRegister has just put
                // the named one at the end of the list, even if it existed before.
                dev.GetRegisters().back().uses.push_back(use);
            } while (Accept(','));
            Expect(')');
        } while (Accept(','));
        Expect(kQuote);
        check.InstructionsWithoutRegister();
        Expect(';');
    }

    void Boundary()
    {
        BsBoundaryRegister& b = dev.GetBoundaryRegister();
        AttributeHead(At<"BOUNDARY_LENGTH">());
        b.length = Integer();
        // Enters the boundary register with its length, or fills in the length if REGISTER_ACCESS
        // has already named it with none.
        check.FindOrCreateRegister("BOUNDARY", b.length);
        check.BoundaryLength(b.length);
        Expect(';');

        AttributeHead(At<"BOUNDARY_REGISTER">());
        Expect(kQuote);
        check.cellNumbers.clear();
        do
            Cell();
        while (Accept(','));
        Expect(kQuote);
        // Both checks must run before the sort and erase below, since duplicate cells are gone
        // after that.
        check.BoundaryCells();
        check.CellBindings(b.cells);
        // The stable sort keeps cells of equal number in reading order, and unique keeps the first
        // of them. Cells read as 2, 0, 2, 1 end as 0, 1, 2 with the earlier cell 2.
        // BsTransferToUserInterface depends on this ascending order.
        std::stable_sort(b.cells.begin(), b.cells.end(),
                         [](const BsBoundaryCell& x, const BsBoundaryCell& y) { return x.number < y.number; });
        b.cells.erase(
            std::unique(b.cells.begin(), b.cells.end(),
                        [](const BsBoundaryCell& x, const BsBoundaryCell& y) { return x.number == y.number; }),
            b.cells.end());
        Expect(';');
    }

    void Cell()
    {
        BsBoundaryRegister& b = dev.GetBoundaryRegister();
        const int number = Integer();
        check.CellNumber(number);
        check.cellNumbers.push_back(number);
        BsBoundaryCell cell;
        cell.number = number;
        b.cells.push_back(cell);
        Expect('(');
        // The reference holds because no other cell is pushed until this one is complete.
        BsBoundaryCell& c = b.cells.back();
        c.cellName = Identifier();
        Expect(',');
        // A '*' stands for a cell without a port, and the port then keeps its default.
        if (!Accept('*'))
            c.port = PortId();
        Expect(',');
        static const int functions[] = {Kw<"input">(),   Kw<"output2">(),  Kw<"output3">(),
                                        Kw<"control">(), Kw<"controlr">(), Kw<"internal">(),
                                        Kw<"clock">(),   Kw<"bidir">(),    Kw<"observe_only">()};
        // Numbered from 1 by position in the table, with 0 for no match, so the order of the table
        // fixes the stored values.
        int function = 0;
        for (int i = 0; i < 9; ++i)
            if (Peek() == functions[i])
                function = i + 1;
        if (function == 0)
            Fail();
        Take();
        c.function = function;
        Expect(',');
        // In this mode the token is the character's own code, which is why it can be compared with
        // '0' or 'X' and stored as a char. The letter keeps its case.
        s.singleCharMode = true;
        const int safe = Peek();
        if (safe != '0' && safe != '1' && safe != 'X' && safe != 'x')
            Fail();
        Take();
        c.safe = static_cast<char>(safe);
        // Off before the next comma is fetched, because the control cell number that may follow
        // has to be read as an integer.
        s.singleCharMode = false;
        // The optional second half names the control cell, the value that disables the driver and
        // the resulting state. Once its comma is there, all three are required.
        if (Accept(',')) {
            c.control = Integer();
            Expect(',');
            s.singleCharMode = true;
            const int disable = Peek();
            if (disable != '0' && disable != '1')
                Fail();
            Take();
            c.disable = static_cast<char>(disable);
            Expect(',');
            const int r = Peek();
            // Stored as 1 for Z, 2 and 3 for weak 0 and 1, 4 and 5 for pull 0 and 1. Z comes as a
            // character and the others as keywords, both in single-character mode.
            int result = 0;
            if (r == 'Z' || r == 'z')
                result = 1;
            else if (r == Kw<"weak0">())
                result = 2;
            else if (r == Kw<"weak1">())
                result = 3;
            else if (r == Kw<"pull0">())
                result = 4;
            else if (r == Kw<"pull1">())
                result = 5;
            else
                Fail();
            Take();
            s.singleCharMode = false;
            c.disableResult = result;
        }
        Expect(')');
    }

    void ClockCount(BsTestExecution& e)
    {
        // Must precede PortId, whose test for an index may already fetch the count, and the count
        // has to come as an integer.
        s.realMode = false;
        BsPinState count;
        count.port = PortId();
        count.state = Integer();
        check.ClockCount(count.state);
        e.counts.push_back(count);
    }

    // Serves both execution attributes: kind 0 is RUNBIST and kind 1 is INTEST.
    void Execution(int attribute, int kind)
    {
        s.executionKind = kind;
        BsTestExecution& e = kind == 0 ? dev.GetRunBist() : dev.GetInTest();
        AttributeHead(attribute);
        Expect(kQuote);
        Expect(Kw<"wait_duration">());
        s.realMode = true;
        Expect('(');
        // The duration is a list of clock counts, a time, or a time followed by clock counts. An
        // identifier as first token means clock counts.
        if (Peek() == kIdentifier) {
            ClockCount(e);
            while (Accept(','))
                ClockCount(e);
        } else {
            e.time = Number();
            s.realMode = false; // the token after the time is read already
            check.Time(e.time);
            if (Accept(',')) {
                ClockCount(e);
                while (Accept(','))
                    ClockCount(e);
            }
        }
        s.realMode = false;
        Expect(')');
        Expect(',');
        Expect(Kw<"observing">());
        // Observing is stored as 1 for HIGHZ and 2 for the boundary register.
        if (Peek() == Kw<"highz">())
            e.observing = 1;
        else if (Peek() == Kw<"BOUNDARY">())
            e.observing = 2;
        else
            Fail();
        Take();
        Expect(Kw<"at_pins">());
        // Only RUNBIST states an expected result. It must consist of definite bits, so a pattern
        // that contains an X is a syntax error.
        if (kind == 0) {
            Expect(',');
            Expect(Kw<"expect_data">());
            s.bitPatternMode = true;
            if (!IsPattern(Peek()) || m_hasX)
                Fail();
            e.expect = Take();
            s.bitPatternMode = false;
        }
        Expect(kQuote);
        Expect(';');
    }

    void QuotedText(int attribute, bool isc)
    {
        AttributeHead(attribute);
        Expect(kQuote);
        // Switched on after the opening quote, so that the whole text up to the closing quote
        // comes as one token whatever words it contains.
        s.quotedTextMode = true;
        const std::string text = Expect(kQuotedText);
        s.quotedTextMode = false;
        // The ISC form writes to the extension, which IscExtension has created by the time it
        // calls this.
        if (isc)
            dev.GetIscExtension()->SetDesignWarning(text);
        else
            dev.SetDesignWarning(text);
        Expect(kQuote);
        Expect(';');
    }

    bool IscStarts(int t) const { return t == At<"ISC_PIN_BEHAVIOR">() || t == At<"ISC_STATUS">(); }

    void ClosingPart()
    {
        // DESIGN_WARNING may stand before or after the IEEE 1532 extension, but only once: after a
        // leading one, a second is left pending and fails where "end" is expected.
        if (Peek() == At<"DESIGN_WARNING">()) {
            QuotedText(At<"DESIGN_WARNING">(), false);
            if (IscStarts(Peek()))
                IscExtension();
        } else if (IscStarts(Peek())) {
            IscExtension();
            if (Peek() == At<"DESIGN_WARNING">())
                QuotedText(At<"DESIGN_WARNING">(), false);
        }
    }

    // ---- the IEEE 1532 extension ----
    void IscExtension()
    {
        // Created first, because the rules below store into it through dev. From here on a syntax
        // error is logged as kSyntax even if BYPASS is defined.
        dev.SetIscExtension(std::make_unique<BsIscExtension>());
        // Pin behaviour and status may come in either order. The optional fixed pins belong
        // directly after the pin behaviour in both.
        if (Peek() == At<"ISC_PIN_BEHAVIOR">()) {
            PinBehavior();
            if (Peek() == At<"ISC_FIXED_SYSTEM_PINS">())
                FixedPins();
            Status();
        } else {
            Status();
            PinBehavior();
            if (Peek() == At<"ISC_FIXED_SYSTEM_PINS">())
                FixedPins();
        }
        AttributeHead(At<"ISC_BLANK_USERCODE">());
        Expect(kQuote);
        s.bitPatternMode = true;
        dev.GetIscExtension()->SetBlankUsercode(Expect(kBitPattern32));
        Expect(kQuote);
        s.bitPatternMode = false;
        Expect(';');
        if (Peek() == At<"ISC_SECURITY">())
            Security();
        // The order matters to the checks: procedures refer to flows and actions refer to
        // procedures, so the names referred to are stored before they are used.
        Flows();
        Procedures();
        Actions();
        if (Peek() == At<"ISC_ILLEGAL_EXIT">()) {
            AttributeHead(At<"ISC_ILLEGAL_EXIT">());
            Expect(kQuote);
            do {
                const std::string name = InstructionName();
                check.IllegalExit(name);
                dev.GetIscExtension()->GetIllegalExits().push_back(name);
            } while (Accept(','));
            Expect(kQuote);
            Expect(';');
        }
        if (Peek() == At<"ISC_DESIGN_WARNING">())
            QuotedText(At<"ISC_DESIGN_WARNING">(), true);
    }

    void PinBehavior()
    {
        AttributeHead(At<"ISC_PIN_BEHAVIOR">());
        Expect(kQuote);
        // Stored as 1 for HIGHZ and 3 for CLAMP; BsTransferToUserInterface tests for 1.
        if (Peek() == Kw<"highz">())
            dev.GetIscExtension()->SetPinBehavior(1);
        else if (Peek() == Kw<"clamp">())
            dev.GetIscExtension()->SetPinBehavior(3);
        else
            Fail();
        Take();
        Expect(kQuote);
        Expect(';');
    }

    void FixedPins()
    {
        AttributeHead(At<"ISC_FIXED_SYSTEM_PINS">());
        Expect(kQuote);
        do {
            const BsPortId port = PortId();
            check.FixedPin(port);
            dev.GetIscExtension()->GetFixedSystemPins().push_back(port);
        } while (Accept(','));
        Expect(kQuote);
        Expect(';');
    }

    void Status()
    {
        AttributeHead(At<"ISC_STATUS">());
        Expect(kQuote);
        // "not" is optional, and the status becomes 0 with it and 1 without.
        const bool negated = Accept(Kw<"not">());
        Expect(Kw<"implemented">());
        dev.GetIscExtension()->SetStatus(negated ? 0 : 1);
        Expect(kQuote);
        Expect(';');
    }

    // Returns -1 for '*', which skips the range check, or the checked number of the bit.
    int SecurityBit()
    {
        if (Accept('*'))
            return -1;
        const int v = Integer();
        check.SecurityBit(v);
        return v;
    }

    void Security()
    {
        AttributeHead(At<"ISC_SECURITY">());
        Expect(kQuote);
        Expect(Kw<"ISC_DISABLE_READ">());
        const int read = SecurityBit();
        Expect(',');
        Expect(Kw<"ISC_DISABLE_PROGRAM">());
        const int program = SecurityBit();
        Expect(',');
        Expect(Kw<"ISC_DISABLE_ERASE">());
        const int erase = SecurityBit();
        Expect(',');
        Expect(Kw<"ISC_DISABLE_KEY">());
        // Both ends stay -1 for '*', and KeyRange is called with that pair as well. A range such
        // as 3-7 gives first 3 and second 7.
        int first = -1, second = -1;
        if (!Accept('*')) {
            first = Integer();
            check.SecurityBit(first);
            Expect('-');
            second = Integer();
            check.SecurityBit(second);
        }
        check.KeyRange(first, second);
        Expect(kQuote);
        auto security = std::make_unique<BsIscSecurity>();
        security->Set(read, program, erase, first, second);
        dev.GetIscExtension()->SetSecurity(std::move(security));
        Expect(';');
        // Runs after SetSecurity, as it takes no arguments and has to find the values in the
        // description.
        check.Security();
    }

    void Flows()
    {
        AttributeHead(At<"ISC_FLOW">());
        Expect(kQuote);
        do
            Flow();
        while (Accept(','));
        Expect(kQuote);
        Expect(';');
    }

    void Flow()
    {
        const std::string name = Identifier();
        const std::string data = DataName();
        check.FlowDescriptor(name, data);
        const int unprocessed = Accept(Kw<"unprocessed">()) ? 1 : 0;
        const int exitOnError = Accept(Kw<"exit_on_error">()) ? 1 : 0;
        auto& flows = dev.GetIscExtension()->GetFlows();
        // Stored before its blocks are read. The flow lives on the heap behind a unique_ptr, so
        // references and pointers into it survive growth of the list.
        flows.push_back(std::make_unique<BsFlow>(name, data, unprocessed, exitOnError));
        BsFlow& flow = *flows.back();
        static const int kBlocks[3] = {Kw<"Initialize">(), Kw<"Repeat">(), Kw<"Terminate">()};
        // Each block is optional, but the order is fixed and a block cannot be repeated.
        for (int k = 0; k < 3; ++k) {
            if (!Accept(kBlocks[k]))
                continue;
            // Tells Activity which block to add to.
            s.block = k;
            // Only Repeat carries a number: "Repeat 5" sets both counts to 5, while the other two
            // blocks run once.
            int count = 1;
            if (k == 1) {
                count = Integer();
                check.LoopCount(count);
            }
            flow.blocks[k].declaredCount = flow.blocks[k].effectiveCount = count;
            // A block that is present needs at least one activity, and each further one is
            // recognised by its '('.
            do
                Activity(flow);
            while (Peek() == '(');
        }
        // A flow without any block passes the grammar, so this check is where it gets noticed.
        check.FlowHasActivity(flow);
    }

    void Activity(BsFlow& flow)
    {
        auto& activities = flow.blocks[s.block].activities;
        activities.push_back(std::make_unique<BsActivity>());
        BsActivity& a = *activities.back();
        Expect('(');
        // The entries of lines go in pairs of first and last line: 0 and 1 for the whole activity,
        // 2 and 3 for the instruction, 4 and 5 for the updates, 6 and 7 for the wait, 8 and 9 for
        // the captures. Pairs for absent parts are not written.
        a.lines[0] = a.lines[2] = Line();
        a.instruction = InstructionName();
        a.lines[3] = Line();
        // An instruction without an opcode leaves the field as it was, and parsing goes on.
        if (const std::string* opcode = dev.GetInstructionRegister().FindOpcode(a.instruction))
            a.opcode = *opcode;
        check.ActivityInstruction(a.instruction);
        s.realMode = true; // before "wait"
        if (Peek() != Kw<"wait">()) {
            a.lines[4] = Line();
            s.realMode = false;
            Update(flow, a);
            while (true) {
                // On before the token that decides is fetched: a comma means another field, so the
                // mode goes off before its width, and otherwise the loop ends with the mode
                // already right for the duration.
                s.realMode = true;
                if (!Accept(','))
                    break;
                s.realMode = false;
                Update(flow, a);
            }
            a.lines[5] = Line();
            check.UpdateWidth(a);
        }
        Expect(Kw<"wait">());
        a.lines[6] = Line();
        s.waitSlot = 0;
        Duration(a.wait);
        // "wait 1.0e-3 min, 2.0e-3 max" fills wait and wait2. A single duration, with or without
        // "min", fills wait alone.
        if (Accept(Kw<"min">()) && Accept(',')) {
            s.waitSlot = 1;
            Duration(a.wait2);
            Expect(Kw<"max">());
        }
        a.lines[7] = Line();
        s.realMode = false; // after the wait clause
        // Captures start with a width, so an integer here announces them.
        if (Peek() == kInteger) {
            a.lines[8] = Line();
            Capture(flow, a);
            while (Accept(','))
                Capture(flow, a);
            a.lines[9] = Line();
            check.CaptureWidth(a);
        }
        Expect(')');
        a.lines[1] = Line();
    }

    // Reads either a clock count on a port with an optional time, or a time alone. With a port
    // TCK, "TCK 1000, 1.0e-3" gives count 1000 and 0.001 seconds.
    void Duration(BsWaitSpec& w)
    {
        if (Peek() == kIdentifier) {
            s.realMode = false; // before the port of a clock count
            const BsPortId port = PortId();
            const int count = Integer();
            check.ClockCount(count);
            check.WaitClock(port);
            w.clockPort = port.name;
            w.clockIndex = port.index;
            w.count = count;
            if (Accept(',')) {
                s.realMode = true;
                const double t = Number();
                check.Time(t);
                // A time of zero or less goes through the check but is not stored, so seconds
                // keeps its previous value.
                if (t > 0)
                    w.seconds = t;
            }
            return;
        }
        const double t = Number();
        check.Time(t);
        // A plain time clears the clock fields, so an empty port name with count 0 marks a wait
        // without clocks.
        w.clockPort.clear();
        w.clockIndex = -1;
        w.count = 0;
        if (t > 0)
            w.seconds = t;
    }

    bool FieldStarts(int t) const { return t == kHexWord || t == kInteger || t == '?' || t == kVariable; }

    // Reads one data item into s.pending and sets only the members that its form uses; TakePending
    // collects them afterwards. The item is a literal, a '?' with optional '!', or a variable that
    // may be followed by an assignment, a '?' or an operator.
    void FieldData()
    {
        BsdlParseState::PendingField& p = s.pending;
        const int t = Peek();
        if (t == kHexWord || t == kInteger) {
            p.hex = Take();
            return;
        }
        if (t == '?') {
            Take();
            // Operation 1 is '?' and 3 is "?!", here without a variable and below with one.
            p.op = Accept('!') ? 3 : 1;
            return;
        }
        p.variable = Expect(kVariable);
        const int n = Peek();
        if (n == '=') {
            Take();
            if (Peek() != kHexWord && Peek() != kInteger)
                Fail();
            p.hex = Take();
            return;
        }
        if (n == '?') {
            Take();
            p.op = Accept('!') ? 3 : 1;
            return;
        }
        if (n == '~') {
            Take();
            p.op = 6;
        } else if (n == '+' || n == '-' || n == '>' || n == '<') {
            Take();
            // Shifts are written with the sign doubled, and the second one must match the first.
            if (n == '>' || n == '<')
                Expect(n);
            // The codes are 4 for '+', 5 for '-', 7 for a right and 8 for a left shift. A variable
            // followed by "<<2" gives op 8 with operand 2.
            p.op = n == '+' ? 4 : n == '-' ? 5 : n == '>' ? 7 : 8;
            s.operandMode = true;
            p.operand = Integer();
            s.operandMode = false;
        }
        // Reached when the variable's present value is used, plainly or with an operator. The
        // forms with '=' and '?' have returned before this.
        check.VariableAssigned(p.variable);
    }

    // The pending field data as a field value; a named variable is found in
    // the flow or added with this width.
    BsFieldValue TakePending(BsFlow& flow, int width)
    {
        BsdlParseState::PendingField& p = s.pending;
        BsFieldValue v;
        v.literal = p.hex;
        v.op = p.op;
        v.operand = p.operand;
        // A variable gets the width of the field that first names it; later fields share the same
        // object through the pointer, which the flow owns.
        if (!p.variable.empty()) {
            v.variable = flow.FindVariable(p.variable);
            if (!v.variable) {
                flow.variables.push_back(std::make_unique<BsVariable>(p.variable, width));
                v.variable = flow.variables.back().get();
            }
        }
        // Cleared so that the next field does not inherit a literal, operator or variable from
        // this one.
        p = BsdlParseState::PendingField();
        return v;
    }

    void Update(BsFlow& flow, BsActivity& a)
    {
        const int width = Integer();
        check.FieldWidth(width);
        // The data is optional. A width alone gives a field value with nothing set.
        if (Accept(':')) {
            s.hexMode = true;
            FieldData();
            s.hexMode = false;
        }
        // The check is given only the width, so it must run while the data is still in s.pending,
        // before TakePending empties it.
        check.FieldData(width);
        BsUpdateField f;
        f.width = width;
        f.value = TakePending(flow, width);
        a.updates.push_back(f);
        // The running total is what the width check in Activity sees after the last field.
        a.updateWidth += width;
    }

    // Reads a width, the expected data, an optional mask after '*' and an optional CRC mark.
    // "8:FF*0F:CRC" gives width 8, expected FF, mask 0F and a link to the flow's CRC.
    void Capture(BsFlow& flow, BsActivity& a)
    {
        const int width = Integer();
        check.FieldWidth(width);
        a.captures.emplace_back();
        a.captures.back().width = width;
        a.captureWidth += width;
        Expect(':');
        s.hexMode = true;
        // Mode 2 records a leading '!', and the mask has the same convention. The data after it
        // may be missing.
        const int expectedMode = Accept('!') ? 2 : 0;
        if (FieldStarts(Peek()))
            FieldData();
        check.FieldData(width);
        a.captures.back().expectedMode = expectedMode;
        // Must be taken before the mask is read, because both pass through the same pending
        // record.
        a.captures.back().expected = TakePending(flow, width);
        if (Accept('*')) {
            const int maskMode = Accept('!') ? 2 : 0;
            if (FieldStarts(Peek()))
                FieldData();
            check.FieldData(width);
            a.captures.back().maskMode = maskMode;
            a.captures.back().mask = TakePending(flow, width);
        }
        if (Accept(':')) {
            Expect(Kw<"CRC">());
            // Points into the flow itself, so the link is valid as long as the flow exists.
            a.captures.back().crcLink = &flow.dataCrc;
        }
        // Stays on across data and mask. By now the token after the field has been fetched, so the
        // change applies from the one after that.
        s.hexMode = false;
    }

    void Procedures()
    {
        AttributeHead(At<"ISC_PROCEDURE">());
        Expect(kQuote);
        auto& procedures = dev.GetIscExtension()->GetProcedures();
        do {
            const std::string name = Identifier();
            const std::string data = DataName();
            Expect('=');
            // Checked before it is stored, so the list holds just the earlier procedures at that
            // moment.
            check.Procedure(name, data);
            procedures.push_back(std::make_unique<BsProcedure>());
            procedures.back()->name = name;
            procedures.back()->dataName = data;
            Expect('(');
            do {
                BsFlowRef ref;
                ref.flow = Identifier();
                ref.dataName = DataName();
                check.FlowRef(ref.flow, ref.dataName);
                ref.unprocessed = Accept(Kw<"unprocessed">()) ? 1 : 0;
                ref.exitOnError = Accept(Kw<"exit_on_error">()) ? 1 : 0;
                procedures.back()->flows.push_back(ref);
            } while (Accept(','));
            Expect(')');
        } while (Accept(','));
        Expect(kQuote);
        // Needs the finished list, hence after the loop.
        check.MandatoryProcedures();
        Expect(';');
    }

    void Actions()
    {
        AttributeHead(At<"ISC_ACTION">());
        Expect(kQuote);
        auto& actions = dev.GetIscExtension()->GetActions();
        do {
            const std::string name = Identifier();
            const std::string data = DataName();
            // On an action this word stands before the '=', whereas the options of a procedure
            // reference follow its name and data.
            const bool proprietary = Accept(Kw<"proprietary">());
            Expect('=');
            actions.push_back(std::make_unique<BsAction>());
            BsAction& action = *actions.back();
            action.name = name;
            action.dataName = data;
            action.proprietary = proprietary ? 1 : 0;
            Expect('(');
            do {
                BsProcRef ref;
                ref.name = Identifier();
                check.ProcedureRef(ref.name);
                ref.dataName = DataName();
                // A reference without a data name skips this second check.
                if (!ref.dataName.empty())
                    check.ProcedureRefData(ref.name, ref.dataName);
                ref.proprietary = Accept(Kw<"proprietary">()) ? 1 : 0;
                // Stored as 2 for optional and 1 for recommended; with neither word the default
                // stays. At most one of the two is accepted.
                if (Accept(Kw<"optional">()))
                    ref.declaredOption = 2;
                else if (Accept(Kw<"recommended">()))
                    ref.declaredOption = 1;
                // The choice starts out equal to the declaration.
                ref.chosenOption = ref.declaredOption;
                action.procedures.push_back(ref);
            } while (Accept(','));
            Expect(')');
        } while (Accept(','));
        Expect(kQuote);
        Expect(';');
    }

    BsdlParseState& s;
    BsDevice& dev;
    BsdlChecks check;
    // False means that the next Peek has to scan; m_token and the members that go with it then
    // still describe the token already taken.
    bool m_have = false;
    int m_token = kEnd;
    std::string m_value;
    std::string m_last; // the text of the token taken last
    bool m_isWord = false;
    // Says whether the pending pattern contains an X; Execution reads it right after Peek.
    bool m_hasX = false;
};

} // namespace

// A new Parser for each call means that no look-ahead is carried over. The lexical modes live in
// the state, so the caller has to reset it first, as BsdlCompileInput does.
int BsdlParse(BsdlParseState& state, BsDevice& description)
{
    return Parser(state, description).Run();
}
