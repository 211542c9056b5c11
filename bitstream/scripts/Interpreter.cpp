// The statement interpreter of configuration scripts: operations, calls,
// blocks, conditions, loops, assignments and command words.
#include "base/NestingGuard.h"
#include "bitstream/scripts/ScriptText.h"
#include "bitstream/scripts/XfpCodec.h"

namespace {

using bkit::NestingGuard;

// The condition of if, elseif and while: the text before the last ')'.
bool ConditionOf(const std::string& args, std::string& condition)
{
    // Searching from the end keeps inner parentheses in the condition: "a(b) == 1)" yields "a(b)
    // == 1".
    const std::size_t close = args.rfind(')');
    if (close == std::string::npos)
        return false;
    condition = xfp::TrimRight(std::string_view(args).substr(0, close));
    return true;
}

} // namespace

// Runs the rows of a named operation in order. The result is the first negative code, or that of
// the last row; an operation without rows gives 0.
int XfpCodec::ExecuteOperation(const BCString& name)
{
    const auto it = m_operations.find(xfp::AsString(name));
    if (it == m_operations.end() || !it->second)
        return WriteError(kErrOperationNotFound, name.c_str());
    XFPBuffer& buffer = *it->second;
    buffer.Reset();
    // The count restarts with the operation, so its statements are measured against the full
    // budget.
    m_statements = 0;
    int result = 0;
    // A failing row ends the operation: the rows after it rely on it.
    for (int i = 0; i < buffer.GetNumberOfRows(); ++i) {
        buffer.SetRow(i);
        // Rows are plain text with no node behind them. A statement that has to run a block, such
        // as repeat, therefore fails when used directly in an operation; such statements belong in
        // a function.
        result = ExecuteStatement(nullptr, xfp::AsString(*buffer.GetRow()), nullptr);
        if (result < 0)
            return result;
    }
    return result;
}

// Executes the children of a node in order and stops at the first negative result. Function
// bodies, branches and loop bodies run through here, and an empty block counts as success.
int XfpCodec::RunBlock(XFPScriptNode& node)
{
    // Children by index, so a function that calls itself keeps its place.
    int result = 0;
    for (int i = 0; i < node.GetNumberOfChildren(); ++i) {
        XFPScriptNode* child = node.GetChild(i);
        result = ExecuteStatement(child, xfp::AsString(child->GetStatement()), nullptr);
        if (result < 0)
            return result;
    }
    return result;
}

// Splits one statement into keyword and arguments and passes them on. "repeat (3) {" is cut at the
// '{', giving the keyword "repeat" and arguments that begin with "3)". For "X = 5;" the keyword is
// the target name X and the argument is "5".
int XfpCodec::ExecuteStatement(XFPScriptNode* node, const std::string& text, bool* truth)
{
    (void)truth;   // no statement kind reports a truth value
    // Blocks and calls come back to this method through RunBlock. The depth limit makes a function
    // that calls itself without end return an error before the stack runs out.
    NestingGuard guard(m_nesting);
    if (m_nesting > kMaxNesting)
        return WriteError(kErrInternal, nullptr);
    // A budget of zero or less turns the count off. With a budget of 5, five statements run and
    // the sixth is refused.
    if (m_statementBudget > 0 && ++m_statements > m_statementBudget)
        return WriteError(kErrInternal, nullptr);

    std::string statement = xfp::Trim(text);
    statement = statement.substr(0, std::min(statement.find_first_of(";{"), statement.size()));
    const std::size_t split = statement.find_first_of("( \t");
    const std::string keyword =
        split == std::string::npos ? statement : xfp::TrimRight(std::string_view(statement).substr(0, split));
    std::string args = split == std::string::npos ? std::string() : statement.substr(split + 1);
    const int kind = GetInstruction(keyword);
    // The separator to skip depends on the kind, so the keyword must be classified before the
    // arguments are cut.
    args = xfp::TrimLeft(kind == eAssignment ? xfp::AfterFirst(args, '=') : xfp::AfterFirst(args, '('));
    if (kind == eNoInstruction)
        return WriteError(kErrUndefinedInstruction, keyword.c_str());
    return ExecuteKind(kind, node, keyword, std::move(args));
}

// Statements that own a block receive their node; kinds without a case of their own go to
// ExecuteEmbeddedStatement.
int XfpCodec::ExecuteKind(int kind, XFPScriptNode* node, const std::string& keyword, std::string args)
{
    switch (kind) {
    case eCall:
        return ExecuteCall(args);
    case eCommand:
        return ExecuteCommand(keyword, args);
    case eRepeat:
        return ExecuteRepeat(node, keyword, args);
    case eIf:
        return ExecuteIf(node, keyword, args);
    case eElse:
        // The flag was left by the preceding if or elseif. True means that a branch has already
        // run, so this one is passed over.
        if (m_conditionFlag)
            return 0;
        return node != nullptr ? RunBlock(*node) : WriteError(kErrInternal, nullptr);
    case eElseIf:
        return ExecuteElseIf(node, keyword, args);
    case eWhile:
        return ExecuteWhile(node, keyword, args);
    case eFlip: {
        const std::size_t close = args.find(')');
        if (close == std::string::npos)
            return WriteError(kErrSyntax, keyword.c_str());
        return FlipRow(xfp::TrimRight(std::string_view(args).substr(0, close)));
    }
    case eAssignment:
        return ExecuteAssignment(keyword, args);
    default:
        return ExecuteEmbeddedStatement(kind, keyword, args);
    }
}

// The argument text is the lookup key as it stands. The function's declared locals are copied anew
// on each call, so a call starts from the declared values whatever an earlier one did.
int XfpCodec::ExecuteCall(const std::string& args)
{
    const auto it = m_functions.find(args);
    if (it == m_functions.end())
        return WriteError(kErrUndefinedFunction, args.c_str());
    if (!it->second)
        return WriteError(kErrInternal, nullptr);
    XFPScriptNode& body = *it->second;
    // Copies: the function's own variables stay with its node.
    m_localParameters.clear();
    for (const auto& [name, variable] : body.GetLocalParameters())
        m_localParameters.emplace(name, std::make_unique<BVariable>(*variable));
    return RunBlock(body);
}

// Builds a four-byte command word from two operands. Operand bytes 05 and 12 34 give 85 00 12 34.
int XfpCodec::ExecuteCommand(const std::string& keyword, const std::string& args)
{
    const std::size_t comma = args.find(',');
    // The ')' is searched for only behind a comma, so the single test below catches a missing
    // comma as well as a missing parenthesis.
    const std::size_t close = comma == std::string::npos ? std::string::npos : args.find(')', comma + 1);
    if (close == std::string::npos)
        return WriteError(kErrSyntax, keyword.c_str());
    const std::string operand1 = xfp::TrimRight(std::string_view(args).substr(0, comma));
    const std::string operand2 = xfp::Trim(std::string_view(args).substr(comma + 1, close - comma - 1));
    std::string first, second;
    // An operand that yields no bytes is an error too, because the first byte is read below.
    // GetOutputData can fail without a message, so the report is made here.
    if (GetOutputData(first, operand1) < 0 || first.empty())
        return WriteError(kErrUndeclared, operand1.c_str());
    if (GetOutputData(second, operand2) < 0 || second.empty())
        return WriteError(kErrUndeclared, operand2.c_str());
    // The word: the first byte of operand 1 with its top bit set, then the
    // last three bytes of operand 2 (left-padded with 0x00), top bit clear.
    std::string word(4, '\0');
    word[0] = static_cast<char>(static_cast<unsigned char>(first[0]) | 0x80);
    // A longer operand loses its leading bytes: AA BB CC DD keeps BB CC DD, and clearing the top
    // bit then makes that 3B CC DD.
    const std::size_t kept = std::min<std::size_t>(second.size(), 3);
    for (std::size_t i = 0; i < kept; ++i)
        word[4 - kept + i] = second[second.size() - kept + i];
    word[1] = static_cast<char>(static_cast<unsigned char>(word[1]) & 0x7F);
    return WriteDataToImage(4, word);
}

// The count is worked out once, before the first pass, so the block cannot change the number of
// passes. Zero runs nothing, and a negative count is an error.
int XfpCodec::ExecuteRepeat(XFPScriptNode* node, const std::string& keyword, const std::string& args)
{
    const std::size_t close = args.find(')');
    if (close == std::string::npos)
        return WriteError(kErrSyntax, keyword.c_str());
    int count = 0;
    if (const int rc = GetIntValue(count, xfp::TrimRight(std::string_view(args).substr(0, close))); rc < 0)
        return rc;
    if (node == nullptr || count < 0)
        return WriteError(kErrInternal, nullptr);
    for (int i = 0; i < count; ++i) {
        if (const int rc = RunBlock(*node); rc < 0)
            return rc;
    }
    return 0;
}

int XfpCodec::ExecuteIf(XFPScriptNode* node, const std::string& keyword, const std::string& args)
{
    std::string condition;
    if (!ConditionOf(args, condition))
        return WriteError(kErrSyntax, keyword.c_str());
    bool truth = false;
    const int rc = condition.find('(') == std::string::npos ? GetLogicalResult(truth, condition)
                                                            : ExecuteStatement(nullptr, condition, &truth);
    if (rc < 0)
        return rc;
    if (!truth) {
        // A false flag lets a following elseif or else take its turn.
        m_conditionFlag = false;
        return 0;
    }
    if (node == nullptr)
        return WriteError(kErrInternal, nullptr);
    const int result = RunBlock(*node);
    m_conditionFlag = true;   // after the block, so a nested if does not disturb the else
    return result;
}

int XfpCodec::ExecuteElseIf(XFPScriptNode* node, const std::string& keyword, const std::string& args)
{
    // Tested before the condition is parsed, so once a branch has run, an error in a later elseif
    // condition is not reported.
    if (m_conditionFlag)
        return 0;
    std::string condition;
    if (!ConditionOf(args, condition))
        return WriteError(kErrSyntax, keyword.c_str());
    bool truth = false;
    if (const int rc = GetLogicalResult(truth, condition); rc < 0)
        return rc;
    if (node == nullptr)
        return WriteError(kErrInternal, nullptr);
    if (!truth) {
        m_conditionFlag = false;
        return 0;
    }
    const int result = RunBlock(*node);
    // Set after the block because an if inside it may have left the flag false, which would let
    // the following else run as well.
    m_conditionFlag = true;
    return result;
}

int XfpCodec::EvaluateWhileCondition(const std::string& condition, bool& truth)
{
    truth = false;
    if (xfp::Contains(condition, "(") && !xfp::Contains(condition, "data_exists"))
        return ExecuteStatement(nullptr, condition, &truth);
    // Splits at a joint and evaluates both sides separately, so "a == 1 && b == 2" needs two
    // calls. There is no short circuit: an error on the right side counts even when the left side
    // alone would decide.
    for (const char* joint : {"&&", "||"}) {
        const std::size_t at = condition.find(joint);
        if (at == std::string::npos)
            continue;
        bool left = false, right = false;
        if (const int rc = GetLogicalResult(left, xfp::Trim(std::string_view(condition).substr(0, at))); rc < 0)
            return rc;
        if (const int rc = GetLogicalResult(right, xfp::Trim(std::string_view(condition).substr(at + 2))); rc < 0)
            return rc;
        truth = joint[0] == '&' ? (left && right) : (left || right);
        return 0;
    }
    return GetLogicalResult(truth, condition);
}

// The condition text is evaluated again after each pass, so the loop sees what its block has
// changed.
int XfpCodec::ExecuteWhile(XFPScriptNode* node, const std::string& keyword, const std::string& args)
{
    std::string condition;
    if (!ConditionOf(args, condition))
        return WriteError(kErrSyntax, keyword.c_str());
    bool truth = false;
    if (const int rc = EvaluateWhileCondition(condition, truth); rc < 0)
        return rc;
    for (long passes = 0; truth; ++passes) {
        // Tested before a pass, so exactly kMaxWhilePasses passes may run, and a loop whose
        // condition turns false after the last of them still succeeds. A missing block matters
        // only once the condition is true.
        if (node == nullptr || passes >= kMaxWhilePasses)
            return WriteError(kErrInternal, nullptr);
        if (const int rc = RunBlock(*node); rc < 0)
            return rc;
        if (const int rc = EvaluateWhileCondition(condition, truth); rc < 0)
            return rc;
    }
    return 0;
}

// The target must already be declared in m_parameters; an assignment does not create a parameter.
// The text on the right selects a logical value, a stream bit or an integer expression, and the
// result is an int in all three cases.
int XfpCodec::ExecuteAssignment(const std::string& name, const std::string& args)
{
    BVariable* target = GetParameter(m_parameters, name);
    if (target == nullptr)
        return WriteError(kErrUndeclared, name.c_str());
    int value = 0;
    const std::size_t paren = args.find('(');
    const std::size_t bracket = args.find('[');
    // A '(' after some leading text selects the logical form, stored as 1 or 0. One at the very
    // start does not.
    if (paren != std::string::npos && paren > 0) {
        bool truth = false;
        if (const int rc = GetLogicalResult(truth, args); rc < 0)
            return rc;
        value = truth ? 1 : 0;
    } else if (bracket != std::string::npos && bracket > 0) {
        // NAME = STREAM[i]: bit i of the stream, counted from the most
        // significant bit of its first byte.
        const BVariable* stream = GetParameter(m_parameters, xfp::Trim(std::string_view(args).substr(0, bracket)));
        const std::size_t close = args.find(']', bracket + 1);
        if (stream == nullptr || close == std::string::npos)
            return WriteError(kErrSyntax, args.c_str());
        const int index = xfp::DecimalValue(xfp::Trim(std::string_view(args).substr(bracket + 1, close - bracket - 1)));
        const BCString& bytes = stream->GetString();
        // The product is formed in long long, so a long stream cannot overflow it.
        if (index < 0 || static_cast<long long>(index) >= 8LL * bytes.GetLength())
            return WriteError(kErrSyntax, args.c_str());
        // Index 10, for instance, reads byte 1 with a shift of 5, which is the bit of value 0x20.
        value = (static_cast<unsigned char>(bytes.c_str()[index / 8]) >> (7 - index % 8)) & 1;
    } else if (GetIntValue(value, args) < 0) {
        return WriteError(kErrUndeclared, args.c_str());
    }
    *target = BVariable(value);
    return 0;
}

// An operand may start with '~' for the complement and end with '#' and a repeat count. With out
// empty, "~h0F#2" becomes F0 F0. On failure out keeps its old content, as the lookups work on a
// copy.
int XfpCodec::GetOutputData(std::string& out, const std::string& operand)
{
    std::string text = operand;
    bool invert = false;
    if (const std::size_t tilde = text.find('~'); tilde != std::string::npos) {
        invert = true;
        text = xfp::TrimLeft(std::string_view(text).substr(tilde + 1));
    }
    int count = 0;
    if (const std::size_t hash = text.find('#'); hash != std::string::npos) {
        if (const int rc = GetIntValue(count, xfp::TrimLeft(std::string_view(text).substr(hash + 1))); rc < 0)
            return rc;
        text = xfp::TrimRight(std::string_view(text).substr(0, hash));
    }
    const auto complement = [invert](std::string& bytes, std::size_t from) {
        if (!invert)
            return;
        for (std::size_t i = from; i < bytes.size(); ++i)
            bytes[i] = static_cast<char>(~static_cast<unsigned char>(bytes[i]));
    };
    // The sources that can name the operand are tried in turn; those that
    // do not apply fail without a message.
    std::string bytes = out;
    bool found = GetDataStream(bytes, text) >= 0;
    if (!found) {
        // Starts again from out, so that bytes left behind by the failed lookup do not reach the
        // next one.
        bytes = out;
        found = GetDataBufferRow(bytes, text) >= 0;
    }
    if (!found) {
        bytes = out;
        found = GetLocalRegister(bytes, text) >= 0;
    }
    if (found) {
        out = std::move(bytes);
        complement(out, 0);
        return 0;
    }
    // Returns the bare code, leaving it to callers such as ExecuteCommand to name the operand in a
    // message.
    if (text.empty() || (text[0] != 'h' && text[0] != 'b'))
        return kErrUndeclared;
    BCString literal;
    ConvertData(literal, text.c_str());
    std::string once = xfp::AsString(literal);
    complement(once, 0);
    out += once;
    // The whole of out, literal included, is repeated.
    const std::string whole = out;
    // One copy is already there, so the loop starts at 1. A missing '#' leaves count at 0 and also
    // gives a single copy.
    for (int i = 1; i < count; ++i)
        out += whole;
    return 0;
}

// Mirrors the current row as one long bit string: the byte order is reversed and so are the bits
// in each byte. The row 12 34 becomes 2C 48.
int XfpCodec::FlipRow(const std::string& name)
{
    XFPBuffer* buffer = GetDataBuffer(name);
    if (buffer == nullptr)
        return WriteError(kErrUndeclared, name.c_str());
    BCString* row = buffer->GetRow();
    if (row == nullptr)
        return 0;
    const std::string old = xfp::AsString(*row);
    std::string mirrored(old.size(), '\0');
    for (std::size_t i = 0; i < old.size(); ++i)
        mirrored[i] = static_cast<char>(BObject::Flip(static_cast<unsigned char>(old[old.size() - 1 - i])));
    *row = BCString(mirrored);
    return 0;
}

// Delivers up to n captured bytes from where the last call stopped. With five bytes captured, two
// requests for three return three and then two. Running out is not an error, so a caller has to
// look at the length of out.
int XfpCodec::GetTDOData(std::string& out, int n)
{
    out.clear();
    while (n-- > 0 && m_tdoCursor < m_tdoData.size())
        out.push_back(static_cast<char>(m_tdoData[m_tdoCursor++]));
    return 0;
}
