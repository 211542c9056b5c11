// The BSDL and IEEE 1532 grammar as a recursive-descent parser with one
// look-ahead token, read only when the grammar needs it, so that the lexical
// modes switched by the actions take effect for the token after the switch.

#include "ieee1532/BsdlParser.h"

#include <algorithm>
#include <climits>
#include <cstdio>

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

void BsdlSyntaxError(BsdlParseState& state, const BsDevice& description, const std::string& message)
{
    std::string text = message;
    if (message == "syntax error") {
        const std::string& symbol = !state.tokenText.empty() ? state.tokenText : state.previousText;
        text = symbol.empty() ? message + ": unknown symbol\n" : message + ": '" + symbol + "': unknown symbol\n";
    }
    const bool bypassOnly =
        !description.GetIscExtension() && description.GetInstructionRegister().IsDefined("BYPASS");
    BsdlReport(state, bypassOnly ? bscode::kBypassOnly : bscode::kSyntax, text);
}

namespace {

struct SyntaxFailure {};

int K(const char* name)
{
    return BsdlKeyword(name);
}

int A(const char* name)
{
    return BsdlAttribute(name);
}

class Parser {
public:
    Parser(BsdlParseState& state, BsDevice& device) : s(state), dev(device), check(state, device) {}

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
        if (!m_have) {
            m_token = BsdlNextToken(s);
            m_value = s.tokenValue;
            m_hasX = s.patternHasX;
            m_have = true;
        }
        return m_token;
    }
    std::string Take()
    {
        Peek();
        m_have = false;
        return m_value;
    }
    bool Accept(int token)
    {
        if (Peek() != token)
            return false;
        Take();
        return true;
    }
    [[noreturn]] void Fail()
    {
        BsdlSyntaxError(s, dev, "syntax error");
        throw SyntaxFailure();
    }
    std::string Expect(int token)
    {
        if (Peek() != token)
            Fail();
        return Take();
    }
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
    std::string Identifier() { return Expect(kIdentifier); }
    bool IsInstructionName(int t) const
    {
        static const int names[] = {K("BYPASS"),  K("clamp"),   K("extest"), K("highz"),  K("IDCODE"),
                                    K("intest"),  K("runbist"), K("sample"), K("USERCODE"), K("PRELOAD")};
        return t == kIdentifier || std::find(std::begin(names), std::end(names), t) != std::end(names);
    }
    std::string InstructionName()
    {
        if (!IsInstructionName(Peek()))
            Fail();
        return Take();
    }
    bool IsPattern(int t) const { return t == kBitPattern || t == kBitPattern32; }
    std::string Pattern()
    {
        if (!IsPattern(Peek()))
            Fail();
        return Take();
    }
    double Number()
    {
        if (Peek() != kReal && Peek() != kInteger)
            Fail();
        return std::strtod(Take().c_str(), nullptr);
    }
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
    std::string DataName()
    {
        if (Peek() != '(')
            return std::string();
        Take();
        const int t = Peek();
        if (t != K("USERCODE") && t != K("IDCODE") && t != K("PRELOAD") && t != kIdentifier)
            Fail();
        std::string name = Take();
        Expect(')');
        return name;
    }
    void AttributeHead(int attribute)
    {
        Expect(attribute);
        Expect(K("of"));
        EntityRef();
        Expect(':');
        Expect(K("entity"));
        Expect(K("is"));
    }
    void EntityRef() { check.EntityRef(Identifier()); }
    int Line() const { return s.line; }

    // ---- the file ----
    void File()
    {
        if (Peek() == kEnd) {
            BsdlSyntaxError(s, dev, "Bsdl file is empty.\n");
            return;
        }
        Expect(K("entity"));
        dev.SetEntityName(Identifier());
        Expect(K("is"));
        Generic();
        Ports();
        Use(true);
        while (Peek() == K("use"))
            Use(false);
        if (Peek() == A("COMPONENT_CONFORMANCE"))
            Conformance();
        PinMap();
        if (Peek() == A("PORT_GROUPING"))
            PortGrouping();
        TapSignals();
        if (Peek() == A("COMPLIANCE_PATTERNS"))
            Compliance();
        InstructionRegister();
        IdentificationCodes();
        if (Peek() == A("REGISTER_ACCESS"))
            RegisterAccess();
        Boundary();
        if (Peek() == A("RUNBIST_EXECUTION"))
            Execution(A("RUNBIST_EXECUTION"), 0);
        if (Peek() == A("INTEST_EXECUTION"))
            Execution(A("INTEST_EXECUTION"), 1);
        ClosingPart();
        Expect(K("end"));
        EntityRef();
        Expect(';');
        if (Peek() != kEnd)
            Fail();
        check.LibraryUse();
    }

    void Generic()
    {
        Expect(K("generic"));
        Expect('(');
        Expect(K("PHYSICAL_PIN_MAP"));
        Expect(':');
        Expect(K("string"));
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
        Expect(K("port"));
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
        static const char* const directions[] = {"in", "out", "buffer", "inout", "linkage"};
        int mode = 0;
        for (int i = 0; i < 5; ++i)
            if (Peek() == K(directions[i]))
                mode = i + 1;
        if (mode == 0)
            Fail();
        Take();
        int kind = 0, low = -1, high = -1;
        if (Accept(K("bit"))) {
            kind = 1;
        } else {
            Expect(K("bit_vector"));
            kind = 2;
            Expect('(');
            const int first = Integer();
            const bool up = Peek() == K("to");
            if (!up && Peek() != K("downto"))
                Fail();
            Take();
            const int second = Integer();
            Expect(')');
            low = up ? first : second;
            high = up ? second : first;
        }
        std::vector<BsPort>& ports = dev.GetPorts();
        for (auto it = ports.rbegin(); it != ports.rend() && it->mode == 0; ++it) {
            it->mode = mode;
            it->kind = kind;
            it->low = low;
            it->high = high;
        }
        check.PortRange(ports.back());
    }

    void Use(bool first)
    {
        Expect(K("use"));
        const int t = Peek();
        const bool ok = t == kIdentifier || t == K("STD_1149_1_1990") || t == K("STD_1149_1_1994") ||
                        t == K("STD_1532_2001") || (first ? t == K("STD_1149_1_2001") : t == K("STD_1149_1_1993"));
        if (!ok)
            Fail();
        dev.GetUseClauses().push_back(Take());
        Expect('.');
        Expect(K("all"));
        Expect(';');
    }

    void Conformance()
    {
        AttributeHead(A("COMPONENT_CONFORMANCE"));
        Expect(kQuote);
        const int t = Peek();
        if (t != K("STD_1149_1_1990") && t != K("STD_1149_1_1993") && t != K("STD_1149_1_1994") &&
            t != K("STD_1149_1_2001"))
            Fail();
        dev.SetConformance(Take());
        Expect(kQuote);
        Expect(';');
    }

    void PinMap()
    {
        AttributeHead(A("PIN_MAP"));
        Expect(K("PHYSICAL_PIN_MAP"));
        Expect(';');
        do
            PinMapConstant();
        while (Peek() == K("constant"));
        check.PinMapsComplete();
    }

    void Pin()
    {
        if (Peek() != kIdentifier && Peek() != kInteger)
            Fail();
        dev.GetPackages().back().entries.back().pins.push_back(Take());
    }

    void PinMapConstant()
    {
        Expect(K("constant"));
        const std::string name = Identifier();
        check.PackageName(name);
        BsPackage package;
        package.name = name;
        dev.GetPackages().push_back(package);
        Expect(':');
        Expect(K("PIN_MAP_STRING"));
        Expect(':');
        Expect('=');
        Expect(kQuote);
        do {
            BsPinMapEntry entry;
            entry.port = Identifier();
            dev.GetPackages().back().entries.push_back(entry);
            Expect(':');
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
        Expect(';');
    }

    void PortGrouping()
    {
        AttributeHead(A("PORT_GROUPING"));
        Expect(kQuote);
        do {
            if (Peek() == K("DIFFERENTIAL_VOLTAGE"))
                s.groupKind = 1;
            else if (Peek() == K("DIFFERENTIAL_CURRENT"))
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
                check.PairDirections(pair);
                dev.GetPortGroupings()[s.groupKind - 1].push_back(pair);
            } while (Accept(','));
            Expect(')');
        } while (Accept(','));
        Expect(kQuote);
        Expect(';');
    }

    void TapSignals()
    {
        int clock = 0, mode = 0, in = 0, out = 0, reset = 0;
        BsTapScanPorts& tap = dev.GetTapScanPorts();
        while (true) {
            const int t = Peek();
            if (t == A("TAP_SCAN_CLOCK")) {
                if (clock++)
                    Fail();
                Take();
                Expect(K("of"));
                const BsPortId port = PortId();
                check.TapPort(port, false);
                Expect(':');
                Expect(K("signal"));
                Expect(K("is"));
                tap.clock = port;
                s.realMode = true;
                Expect('(');
                tap.frequency = Number();
                Expect(',');
                if (Peek() == K("LOW"))
                    tap.stop = 1;
                else if (Peek() == K("BOTH"))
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
            if (t == A("TAP_SCAN_MODE") && !mode++)
                slot = &tap.mode;
            else if (t == A("TAP_SCAN_IN") && !in++)
                slot = &tap.in;
            else if (t == A("TAP_SCAN_OUT") && !out++)
                slot = &tap.out, isOut = true;
            else if (t == A("TAP_SCAN_RESET") && !reset++)
                slot = &tap.reset;
            else
                break;
            Take();
            Expect(K("of"));
            const BsPortId port = PortId();
            check.TapPort(port, isOut);
            Expect(':');
            Expect(K("signal"));
            Expect(K("is"));
            Expect(K("true"));
            Expect(';');
            *slot = port;
        }
        if (!clock || !mode || !in || !out)
            Fail();
    }

    void Compliance()
    {
        AttributeHead(A("COMPLIANCE_PATTERNS"));
        Expect(kQuote);
        Expect('(');
        do {
            const BsPortId port = PortId();
            check.CompliancePort(port);
            dev.GetCompliancePorts().push_back(port);
        } while (Accept(','));
        Expect(')');
        s.bitPatternMode = true;
        Expect('(');
        do {
            const std::string p = Pattern();
            check.CompliancePattern(p);
            dev.GetCompliancePatterns().push_back(p);
        } while (Accept(','));
        s.bitPatternMode = false;
        Expect(')');
        Expect(kQuote);
        Expect(';');
    }

    void InstructionRegister()
    {
        BsInstructionRegister& ir = dev.GetInstructionRegister();
        AttributeHead(A("INSTRUCTION_LENGTH"));
        ir.length = Integer();
        check.InstructionLength(ir.length);
        Expect(';');

        AttributeHead(A("INSTRUCTION_OPCODE"));
        Expect(kQuote);
        do {
            BsInstruction instruction;
            instruction.name = InstructionName();
            ir.instructions.push_back(instruction);
            s.bitPatternMode = true;
            Expect('(');
            do {
                const std::string p = Pattern();
                check.Opcode(ir.instructions.back().name, p);
                ir.instructions.back().opcodes.push_back(p);
            } while (Accept(','));
            Expect(')');
            s.bitPatternMode = false;
        } while (Accept(','));
        Expect(kQuote);
        Expect(';');
        check.SampleDefined();

        AttributeHead(A("INSTRUCTION_CAPTURE"));
        Expect(kQuote);
        s.bitPatternMode = true;
        do {
            const std::string p = Pattern();
            check.CapturePattern(p);
            ir.captures.push_back(p);
        } while (Accept(','));
        Expect(kQuote);
        s.bitPatternMode = false;
        Expect(';');

        if (Peek() == A("INSTRUCTION_PRIVATE")) {
            AttributeHead(A("INSTRUCTION_PRIVATE"));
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
        if (Peek() == A("IDCODE_REGISTER")) {
            CodeList(A("IDCODE_REGISTER"), true);
            if (Peek() == A("USERCODE_REGISTER"))
                CodeList(A("USERCODE_REGISTER"), false);
        } else if (Peek() == A("USERCODE_REGISTER")) {
            CodeList(A("USERCODE_REGISTER"), false);
            if (Peek() != A("IDCODE_REGISTER"))
                Fail();
            CodeList(A("IDCODE_REGISTER"), true);
        }
        check.IdentificationCodes();
    }

    void RegisterAccess()
    {
        AttributeHead(A("REGISTER_ACCESS"));
        Expect(kQuote);
        do {
            const int t = Peek();
            if (t == K("BOUNDARY") || t == K("BYPASS") || t == K("DEVICE_ID") || t == K("IDCODE")) {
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
                if (Accept(K("CAPTURES"))) {
                    s.bitPatternMode = true;
                    use.capture = Pattern();
                    s.bitPatternMode = false;
                    check.CapturesPattern(use.capture);
                }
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
        AttributeHead(A("BOUNDARY_LENGTH"));
        b.length = Integer();
        check.FindOrCreateRegister("BOUNDARY", b.length);
        check.BoundaryLength(b.length);
        Expect(';');

        AttributeHead(A("BOUNDARY_REGISTER"));
        Expect(kQuote);
        check.cellNumbers.clear();
        do
            Cell();
        while (Accept(','));
        Expect(kQuote);
        check.BoundaryCells();
        std::stable_sort(b.cells.begin(), b.cells.end(),
                         [](const BsBoundaryCell& x, const BsBoundaryCell& y) { return x.number < y.number; });
        b.cells.erase(std::unique(b.cells.begin(), b.cells.end(),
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
        BsBoundaryCell& c = b.cells.back();
        c.cellName = Identifier();
        Expect(',');
        if (!Accept('*'))
            c.port = PortId();
        Expect(',');
        static const char* const functions[] = {"input",    "output2", "output3", "control",     "controlr",
                                                "internal", "clock",   "bidir",   "observe_only"};
        int function = 0;
        for (int i = 0; i < 9; ++i)
            if (Peek() == K(functions[i]))
                function = i + 1;
        if (function == 0)
            Fail();
        Take();
        c.function = function;
        Expect(',');
        s.singleCharMode = true;
        const int safe = Peek();
        if (safe != '0' && safe != '1' && safe != 'X' && safe != 'x')
            Fail();
        Take();
        c.safe = static_cast<char>(safe);
        s.singleCharMode = false;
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
            int result = 0;
            if (r == 'Z' || r == 'z')
                result = 1;
            else if (r == K("weak0"))
                result = 2;
            else if (r == K("weak1"))
                result = 3;
            else if (r == K("pull0"))
                result = 4;
            else if (r == K("pull1"))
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
        s.realMode = false;
        BsPinState count;
        count.port = PortId();
        count.state = Integer();
        check.ClockCount(count.state);
        e.counts.push_back(count);
    }

    void Execution(int attribute, int kind)
    {
        s.executionKind = kind;
        BsTestExecution& e = kind == 0 ? dev.GetRunBist() : dev.GetInTest();
        AttributeHead(attribute);
        Expect(kQuote);
        Expect(K("wait_duration"));
        s.realMode = true;
        Expect('(');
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
        Expect(K("observing"));
        if (Peek() == K("highz"))
            e.observing = 1;
        else if (Peek() == K("BOUNDARY"))
            e.observing = 2;
        else
            Fail();
        Take();
        Expect(K("at_pins"));
        if (kind == 0) {
            Expect(',');
            Expect(K("expect_data"));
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
        s.quotedTextMode = true;
        const std::string text = Expect(kQuotedText);
        s.quotedTextMode = false;
        if (isc)
            dev.GetIscExtension()->SetDesignWarning(text);
        else
            dev.SetDesignWarning(text);
        Expect(kQuote);
        Expect(';');
    }

    bool IscStarts(int t) const { return t == A("ISC_PIN_BEHAVIOR") || t == A("ISC_STATUS"); }

    void ClosingPart()
    {
        if (Peek() == A("DESIGN_WARNING")) {
            QuotedText(A("DESIGN_WARNING"), false);
            if (IscStarts(Peek()))
                IscExtension();
        } else if (IscStarts(Peek())) {
            IscExtension();
            if (Peek() == A("DESIGN_WARNING"))
                QuotedText(A("DESIGN_WARNING"), false);
        }
    }

    // ---- the IEEE 1532 extension ----
    void IscExtension()
    {
        dev.SetIscExtension(std::make_unique<BsIscExtension>());
        if (Peek() == A("ISC_PIN_BEHAVIOR")) {
            PinBehavior();
            if (Peek() == A("ISC_FIXED_SYSTEM_PINS"))
                FixedPins();
            Status();
        } else {
            Status();
            PinBehavior();
            if (Peek() == A("ISC_FIXED_SYSTEM_PINS"))
                FixedPins();
        }
        AttributeHead(A("ISC_BLANK_USERCODE"));
        Expect(kQuote);
        s.bitPatternMode = true;
        dev.GetIscExtension()->SetBlankUsercode(Expect(kBitPattern32));
        Expect(kQuote);
        s.bitPatternMode = false;
        Expect(';');
        if (Peek() == A("ISC_SECURITY"))
            Security();
        Flows();
        Procedures();
        Actions();
        if (Peek() == A("ISC_ILLEGAL_EXIT")) {
            AttributeHead(A("ISC_ILLEGAL_EXIT"));
            Expect(kQuote);
            do {
                const std::string name = InstructionName();
                check.IllegalExit(name);
                dev.GetIscExtension()->GetIllegalExits().push_back(name);
            } while (Accept(','));
            Expect(kQuote);
            Expect(';');
        }
        if (Peek() == A("ISC_DESIGN_WARNING"))
            QuotedText(A("ISC_DESIGN_WARNING"), true);
    }

    void PinBehavior()
    {
        AttributeHead(A("ISC_PIN_BEHAVIOR"));
        Expect(kQuote);
        if (Peek() == K("highz"))
            dev.GetIscExtension()->SetPinBehavior(1);
        else if (Peek() == K("clamp"))
            dev.GetIscExtension()->SetPinBehavior(3);
        else
            Fail();
        Take();
        Expect(kQuote);
        Expect(';');
    }

    void FixedPins()
    {
        AttributeHead(A("ISC_FIXED_SYSTEM_PINS"));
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
        AttributeHead(A("ISC_STATUS"));
        Expect(kQuote);
        const bool negated = Accept(K("not"));
        Expect(K("implemented"));
        dev.GetIscExtension()->SetStatus(negated ? 0 : 1);
        Expect(kQuote);
        Expect(';');
    }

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
        AttributeHead(A("ISC_SECURITY"));
        Expect(kQuote);
        Expect(K("ISC_DISABLE_READ"));
        const int read = SecurityBit();
        Expect(',');
        Expect(K("ISC_DISABLE_PROGRAM"));
        const int program = SecurityBit();
        Expect(',');
        Expect(K("ISC_DISABLE_ERASE"));
        const int erase = SecurityBit();
        Expect(',');
        Expect(K("ISC_DISABLE_KEY"));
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
        check.Security();
    }

    void Flows()
    {
        AttributeHead(A("ISC_FLOW"));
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
        const int unprocessed = Accept(K("unprocessed")) ? 1 : 0;
        const int exitOnError = Accept(K("exit_on_error")) ? 1 : 0;
        auto& flows = dev.GetIscExtension()->GetFlows();
        flows.push_back(std::make_unique<BsFlow>(name, data, unprocessed, exitOnError));
        BsFlow& flow = *flows.back();
        static const char* const kBlocks[3] = {"Initialize", "Repeat", "Terminate"};
        for (int k = 0; k < 3; ++k) {
            if (!Accept(K(kBlocks[k])))
                continue;
            s.block = k;
            int count = 1;
            if (k == 1) {
                count = Integer();
                check.LoopCount(count);
            }
            flow.blocks[k].declaredCount = flow.blocks[k].effectiveCount = count;
            do
                Activity(flow);
            while (Peek() == '(');
        }
        check.FlowHasActivity(flow);
    }

    void Activity(BsFlow& flow)
    {
        auto& activities = flow.blocks[s.block].activities;
        activities.push_back(std::make_unique<BsActivity>());
        BsActivity& a = *activities.back();
        Expect('(');
        a.lines[0] = a.lines[2] = Line();
        a.instruction = InstructionName();
        a.lines[3] = Line();
        if (const std::string* opcode = dev.GetInstructionRegister().FindOpcode(a.instruction))
            a.opcode = *opcode;
        check.ActivityInstruction(a.instruction);
        s.realMode = true; // before "wait"
        if (Peek() != K("wait")) {
            a.lines[4] = Line();
            s.realMode = false;
            Update(flow, a);
            while (true) {
                s.realMode = true;
                if (!Accept(','))
                    break;
                s.realMode = false;
                Update(flow, a);
            }
            a.lines[5] = Line();
            check.UpdateWidth(a);
        }
        Expect(K("wait"));
        a.lines[6] = Line();
        s.waitSlot = 0;
        Duration(a.wait);
        if (Accept(K("min")) && Accept(',')) {
            s.waitSlot = 1;
            Duration(a.wait2);
            Expect(K("max"));
        }
        a.lines[7] = Line();
        s.realMode = false; // after the wait clause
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
                if (t > 0)
                    w.seconds = t;
            }
            return;
        }
        const double t = Number();
        check.Time(t);
        w.clockPort.clear();
        w.clockIndex = -1;
        w.count = 0;
        if (t > 0)
            w.seconds = t;
    }

    bool FieldStarts(int t) const { return t == kHexWord || t == kInteger || t == '?' || t == kVariable; }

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
            if (n == '>' || n == '<')
                Expect(n);
            p.op = n == '+' ? 4 : n == '-' ? 5 : n == '>' ? 7 : 8;
            s.operandMode = true;
            p.operand = Integer();
            s.operandMode = false;
        }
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
        if (!p.variable.empty()) {
            v.variable = flow.FindVariable(p.variable);
            if (!v.variable) {
                flow.variables.push_back(std::make_unique<BsVariable>(p.variable, width));
                v.variable = flow.variables.back().get();
            }
        }
        p = BsdlParseState::PendingField();
        return v;
    }

    void Update(BsFlow& flow, BsActivity& a)
    {
        const int width = Integer();
        check.FieldWidth(width);
        if (Accept(':')) {
            s.hexMode = true;
            FieldData();
            s.hexMode = false;
        }
        check.FieldData(width);
        BsUpdateField f;
        f.width = width;
        f.value = TakePending(flow, width);
        a.updates.push_back(f);
        a.updateWidth += width;
    }

    void Capture(BsFlow& flow, BsActivity& a)
    {
        const int width = Integer();
        check.FieldWidth(width);
        a.captures.emplace_back();
        a.captures.back().width = width;
        a.captureWidth += width;
        Expect(':');
        s.hexMode = true;
        const int expectedMode = Accept('!') ? 2 : 0;
        if (FieldStarts(Peek()))
            FieldData();
        check.FieldData(width);
        a.captures.back().expectedMode = expectedMode;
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
            Expect(K("CRC"));
            a.captures.back().crcLink = &flow.dataCrc;
        }
        s.hexMode = false;
    }

    void Procedures()
    {
        AttributeHead(A("ISC_PROCEDURE"));
        Expect(kQuote);
        auto& procedures = dev.GetIscExtension()->GetProcedures();
        do {
            const std::string name = Identifier();
            const std::string data = DataName();
            Expect('=');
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
                ref.unprocessed = Accept(K("unprocessed")) ? 1 : 0;
                ref.exitOnError = Accept(K("exit_on_error")) ? 1 : 0;
                procedures.back()->flows.push_back(ref);
            } while (Accept(','));
            Expect(')');
        } while (Accept(','));
        Expect(kQuote);
        check.MandatoryProcedures();
        Expect(';');
    }

    void Actions()
    {
        AttributeHead(A("ISC_ACTION"));
        Expect(kQuote);
        auto& actions = dev.GetIscExtension()->GetActions();
        do {
            const std::string name = Identifier();
            const std::string data = DataName();
            const bool proprietary = Accept(K("proprietary"));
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
                if (!ref.dataName.empty())
                    check.ProcedureRefData(ref.name, ref.dataName);
                ref.proprietary = Accept(K("proprietary")) ? 1 : 0;
                if (Accept(K("optional")))
                    ref.declaredOption = 2;
                else if (Accept(K("recommended")))
                    ref.declaredOption = 1;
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
    bool m_have = false;
    int m_token = kEnd;
    std::string m_value;
    bool m_hasX = false;
};

} // namespace

int BsdlParse(BsdlParseState& state, BsDevice& description)
{
    return Parser(state, description).Run();
}
