/*
 * Rewrites an XSLPattern expression as XPath text. The lexer cuts the whole expression into tokens
 * closed by an End token; the parser then descends by precedence, from "or" down to the single
 * step, and its methods return the XPath text of what they consumed, so no tree is built. The main
 * changes are the word operators, some functions, literal indexes, which count from 0 here and
 * from 1 in XPath, and name tests, which follow the caller's Names rules. A malformed expression
 * throws SyntaxError with a byte offset.
 */
#include "platform/xml/XmlSelectionTranslator.h"

#include <cctype>
#include <vector>

namespace quillon::xml {

namespace {

// Compare covers all six comparisons, told apart by the token's text. And, Or and Not come only
// from the $...$ forms; the bare words arrive as Name, and the parser judges them by their place.
enum class Tok {
    End, Slash, SlashSlash, Dot, DotDot, At, Star, LBracket, RBracket, LParen, RParen, Pipe, Comma,
    Compare, And, Or, Not, Literal, Number, Name,
};

// The text is the source as written, quotes included, except for word operators, which carry their
// XPath spelling.
struct Token {
    Tok kind;
    std::string text;
    std::size_t position;
};

using SyntaxError = XmlSelectionTranslator::SyntaxError;

// The word operators of the language; the others it knew ($ieq$, $any$, ...) are not used.
struct WordOperator {
    std::string_view word;
    Tok kind;
    std::string_view text;
};
constexpr WordOperator kWordOperators[] = {
    {"$eq$", Tok::Compare, "="}, {"$ne$", Tok::Compare, "!="}, {"$lt$", Tok::Compare, "<"},
    {"$le$", Tok::Compare, "<="}, {"$gt$", Tok::Compare, ">"},  {"$ge$", Tok::Compare, ">="},
    {"$and$", Tok::And, "and"},  {"$or$", Tok::Or, "or"},       {"$not$", Tok::Not, "not"},
};

// Functions: name, argument counts and the XPath text they become.
struct Function {
    std::string_view name;
    int minArgs;
    int maxArgs;
    std::string_view xpath;
};
constexpr Function kFunctions[] = {
    {"not", 1, 1, "not"},
    {"end", 0, 0, "last"},
    {"index", 0, 0, ""},  // (position()-1)
    {"position", 0, 0, "position"},
    {"last", 0, 0, "last"},
    {"count", 1, 1, "count"},
    {"contains", 2, 2, "contains"},
    {"starts-with", 2, 2, "starts-with"},
    {"name", 0, 1, "name"},
    {"local-name", 0, 1, "local-name"},
    {"namespace-uri", 0, 1, "namespace-uri"},
    {"string", 0, 1, "string"},
    {"number", 0, 1, "number"},
    {"true", 0, 0, "true"},
    {"false", 0, 0, "false"},
};

struct NodeTypeTest {
    std::string_view name;
    std::string_view xpath;
};
constexpr NodeTypeTest kNodeTypeTests[] = {
    {"text", "text()"},
    {"comment", "comment()"},
    {"node", "node()"},
    {"pi", "processing-instruction()"},
    {"processing-instruction", "processing-instruction()"},
};

// Counts guards, not brackets: a predicate holding an expression takes two, one in Predicates and
// one in Unary. So 32 such predicates inside one another reach 64, and one more throws.
constexpr int kMaxNesting = 64;

// Bytes from 0x80 up count as letters, which keeps UTF-8 sequences whole without decoding them.
bool IsNameStart(unsigned char c) { return std::isalpha(c) || c == '_' || c >= 0x80; }
bool IsNameChar(unsigned char c) { return IsNameStart(c) || std::isdigit(c) || c == '-' || c == '.'; }

class Lexer {
public:
    explicit Lexer(std::string_view text) : s_(text) {}

    // The whole text is cut up before parsing, so a bad character near the end is reported ahead
    // of a grammar error that precedes it.
    std::vector<Token> Tokens()
    {
        std::vector<Token> tokens;
        for (;;) {
            while (i_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[i_]))) ++i_;
            if (i_ >= s_.size()) break;
            tokens.push_back(Next());
        }
        // Lets the parser read the current token without a bounds check, even for an empty
        // expression.
        tokens.push_back({Tok::End, "", s_.size()});
        return tokens;
    }

private:
    Token Make(Tok kind, std::size_t length)
    {
        Token t{kind, std::string(s_.substr(i_, length)), i_};
        i_ += length;
        return t;
    }
    bool At(std::size_t offset, char c) const { return i_ + offset < s_.size() && s_[i_ + offset] == c; }

    Token Next()
    {
        unsigned char c = static_cast<unsigned char>(s_[i_]);
        switch (c) {
        case '/': return At(1, '/') ? Make(Tok::SlashSlash, 2) : Make(Tok::Slash, 1);
        case '.':
            // The longer forms are tried first: .. is one token, .5 is a number, and only then is
            // the point a step.
            if (At(1, '.')) return Make(Tok::DotDot, 2);
            if (i_ + 1 < s_.size() && std::isdigit(static_cast<unsigned char>(s_[i_ + 1]))) return Number();
            return Make(Tok::Dot, 1);
        case '@': return Make(Tok::At, 1);
        case '*': return Make(Tok::Star, 1);
        case '[': return Make(Tok::LBracket, 1);
        case ']': return Make(Tok::RBracket, 1);
        case '(': return Make(Tok::LParen, 1);
        case ')': return Make(Tok::RParen, 1);
        case '|': return Make(Tok::Pipe, 1);
        case ',': return Make(Tok::Comma, 1);
        case '=': return Make(Tok::Compare, 1);
        case '<':
        case '>': return Make(Tok::Compare, At(1, '=') ? 2 : 1);
        case '!':
            if (At(1, '=')) return Make(Tok::Compare, 2);
            throw SyntaxError("method calls with '!' are not supported", i_);
        case '\'':
        case '"': return Literal(static_cast<char>(c));
        case '$': return WordOperatorToken();
        default: break;
        }
        if (std::isdigit(c)) return Number();
        if (IsNameStart(c)) return Name();
        throw SyntaxError(std::string("unexpected character '") + static_cast<char>(c) + "'", i_);
    }

    // The token keeps its quotes and goes into the XPath text unchanged. There is no escape: the
    // next quote of the same kind ends the string.
    Token Literal(char quote)
    {
        std::size_t close = s_.find(quote, i_ + 1);
        if (close == std::string_view::npos) throw SyntaxError("unterminated string", i_);
        return Make(Tok::Literal, close - i_ + 1);
    }

    Token Number()
    {
        std::size_t j = i_;
        while (j < s_.size() && (std::isdigit(static_cast<unsigned char>(s_[j])) || s_[j] == '.')) ++j;
        return Make(Tok::Number, j - i_);
    }

    // Matches the word with both $ signs, case-sensitively. For $ge$ the token's text is >= while
    // the index moves past the four characters written, so Make, which copies the source, does not
    // fit.
    Token WordOperatorToken()
    {
        std::size_t close = s_.find('$', i_ + 1);
        if (close != std::string_view::npos) {
            std::string_view word = s_.substr(i_, close - i_ + 1);
            for (const WordOperator& op : kWordOperators)
                if (op.word == word) {
                    Token t{op.kind, std::string(op.text), i_};
                    i_ = close + 1;
                    return t;
                }
        }
        throw SyntaxError("unknown operator", i_);
    }

    std::size_t NameEnd(std::size_t j) const
    {
        while (j < s_.size() && IsNameChar(static_cast<unsigned char>(s_[j]))) ++j;
        return j;
    }

    // A qualified name is one token: p:a and p:* keep their prefix, which NameTest splits off. A
    // double colon, as in child::a, is refused as an axis, and so is a colon with no name or star
    // after it.
    Token Name()
    {
        std::size_t j = NameEnd(i_);
        if (j < s_.size() && s_[j] == ':') {
            if (j + 1 < s_.size() && s_[j + 1] == ':') throw SyntaxError("axes are not supported", j);
            if (j + 1 < s_.size() && s_[j + 1] == '*')
                j += 2;
            else if (j + 1 < s_.size() && IsNameStart(static_cast<unsigned char>(s_[j + 1])))
                j = NameEnd(j + 1);
            else
                throw SyntaxError("incomplete qualified name", j);
        }
        return Make(Tok::Name, j - i_);
    }

    std::string_view s_;
    std::size_t i_ = 0;
};

class Parser {
public:
    Parser(std::vector<Token> tokens, const XmlSelectionTranslator::Names& names)
        : t_(std::move(tokens)), names_(names) {}

    // Starts at Union, not at Expr: comparisons belong in predicates or parentheses, so a=1 alone
    // fails at the = where the end is expected.
    std::string Selection()
    {
        std::string s = Union();
        Expect(Tok::End, "end of expression");
        return s;
    }

private:
    // Guards the recursion of nested parentheses and predicates.
    struct Nesting {
        explicit Nesting(Parser& p) : p(p)
        {
            if (++p.depth_ > kMaxNesting) throw SyntaxError("expression nested too deeply", p.Cur().position);
        }
        ~Nesting() { --p.depth_; }
        Parser& p;
    };

    const Token& Cur() const { return t_[i_]; }
    const Token& Peek() const { return t_[i_ + 1 < t_.size() ? i_ + 1 : i_]; }
    bool Is(Tok kind) const { return Cur().kind == kind; }
    void Next()
    {
        // Stays on the End token, so reading on at the end keeps finding End.
        if (i_ + 1 < t_.size()) ++i_;
    }
    [[noreturn]] void Unexpected(const char* wanted) const
    {
        std::string found = Is(Tok::End) ? "end of expression" : "'" + Cur().text + "'";
        throw SyntaxError(std::string("expected ") + wanted + ", found " + found, Cur().position);
    }
    void Expect(Tok kind, const char* wanted)
    {
        if (!Is(kind)) Unexpected(wanted);
        Next();
    }
    // A bare "and" or "or" is an operator only after an operand, where Chain asks. In a[and and
    // or] the first and last words are element names.
    bool IsOperator(std::string_view word, Tok kind) const
    {
        return Is(kind) || (Is(Tok::Name) && Cur().text == word);
    }

    std::string Expr() { return Or(); }

    // operand (word operand)*
    std::string Chain(std::string_view word, Tok kind, std::string (Parser::*operand)())
    {
        std::string s = (this->*operand)();
        while (IsOperator(word, kind)) {
            Next();
            // The spaces are needed: @b$and$@c would otherwise give @band@c.
            s += " " + std::string(word) + " ";
            s += (this->*operand)();
        }
        return s;
    }
    // And is the operand of Or and so binds tighter, as in XPath; the text needs no added
    // parentheses.
    std::string Or() { return Chain("or", Tok::Or, &Parser::And); }
    std::string And() { return Chain("and", Tok::And, &Parser::Comparison); }

    // Takes at most one comparison: in [a=b=c] the second = is left over, and Predicates reports
    // it where it expects the closing bracket.
    std::string Comparison()
    {
        std::string s = Unary();
        if (Is(Tok::Compare)) {
            std::string op = Cur().text;
            Next();
            s += op + Unary();
        }
        return s;
    }

    std::string Unary()
    {
        // Nested calls and runs of $not$ recurse through here without meeting the guards in Path
        // or Predicates.
        Nesting nesting(*this);
        if (Is(Tok::Not)) {
            Next();
            return "not(" + Unary() + ")";
        }
        if (Is(Tok::Literal) || Is(Tok::Number)) {
            std::string s = Cur().text;
            Next();
            return s;
        }
        // Node tests such as text() look like calls but are steps of a path, so they are left to
        // Union.
        if (Is(Tok::Name) && Peek().kind == Tok::LParen && !FindNodeType(Cur().text)) return Call();
        return Union();
    }

    // Unary has already seen the name and the opening parenthesis, so both are skipped unchecked.
    std::string Call()
    {
        const Function* f = nullptr;
        for (const Function& candidate : kFunctions)
            if (candidate.name == Cur().text) f = &candidate;
        if (!f) throw SyntaxError("unknown function '" + Cur().text + "'", Cur().position);
        std::size_t position = Cur().position;
        Next();
        Next();  // (
        std::vector<std::string> args;
        if (!Is(Tok::RParen)) {
            args.push_back(Expr());
            while (Is(Tok::Comma)) {
                Next();
                args.push_back(Expr());
            }
        }
        Expect(Tok::RParen, "')'");
        if (static_cast<int>(args.size()) < f->minArgs || static_cast<int>(args.size()) > f->maxArgs)
            throw SyntaxError("wrong number of arguments for '" + std::string(f->name) + "'", position);
        // position() counts from 1, so [index()=0] becomes [(position()-1)=0]; the number in the
        // comparison is not shifted.
        if (f->name == "index") return "(position()-1)";
        std::string s = std::string(f->xpath) + "(";
        for (std::size_t i = 0; i < args.size(); ++i) s += (i ? "," : "") + args[i];
        return s + ")";
    }

    std::string Union()
    {
        std::string s = Path();
        while (Is(Tok::Pipe)) {
            Next();
            s += "|" + Path();
        }
        return s;
    }

    bool StartsStep() const
    {
        return Is(Tok::Dot) || Is(Tok::DotDot) || Is(Tok::At) || Is(Tok::Star) || Is(Tok::Name);
    }

    std::string Separator()
    {
        std::string sep = Is(Tok::Slash) ? "/" : "//";
        Next();
        return sep;
    }

    std::string Path()
    {
        if (Is(Tok::LParen)) {
            Nesting nesting(*this);
            Next();
            std::string s = "(" + Expr() + ")";
            Expect(Tok::RParen, "')'");
            // These predicates apply to the whole set: (a/b)[0] is the first node overall, while
            // a/b[0] is the first b of each a.
            s += Predicates();
            if (Is(Tok::Slash) || Is(Tok::SlashSlash)) {
                s += Separator();
                s += Relative();
            }
            return s;
        }
        if (Is(Tok::Slash)) {
            Next();
            // A slash with no step after it stands for the document root, as in / alone or /|a.
            return StartsStep() ? "/" + Relative() : "/";
        }
        if (Is(Tok::SlashSlash)) {
            Next();
            return "//" + Relative();
        }
        return Relative();
    }

    std::string Relative()
    {
        std::string s = Step();
        while (Is(Tok::Slash) || Is(Tok::SlashSlash)) {
            s += Separator();
            s += Step();
        }
        return s;
    }

    // "." and ".." take predicates only in their long XPath form.
    std::string Abbreviated(const char* shortForm, const char* longForm)
    {
        Next();
        std::string predicates = Predicates();
        // So .[0] becomes self::node()[1], while a plain point stays as it is.
        return predicates.empty() ? shortForm : longForm + predicates;
    }

    std::string Step()
    {
        switch (Cur().kind) {
        case Tok::Dot: return Abbreviated(".", "self::node()");
        case Tok::DotDot: return Abbreviated("..", "parent::node()");
        case Tok::At: {
            Next();
            std::string test;
            if (Is(Tok::Star))
                test = "@*";
            else if (Is(Tok::Name))
                test = NameTest(Cur().text, true);
            else
                Unexpected("an attribute name");
            Next();
            return test + Predicates();
        }
        case Tok::Star:
            Next();
            return "*" + Predicates();
        case Tok::Name: {
            // Within a path, a name before a parenthesis has to be a node test; NodeType refuses
            // count(a) at the top of a selection.
            if (Peek().kind == Tok::LParen) {
                std::string test = NodeType();
                return test + Predicates();
            }
            std::string test = NameTest(Cur().text, false);
            Next();
            return test + Predicates();
        }
        default: Unexpected("a name, '.', '..', '@' or '*'");
        }
    }

    static const NodeTypeTest* FindNodeType(std::string_view name)
    {
        for (const NodeTypeTest& t : kNodeTypeTests)
            if (t.name == name) return &t;
        return nullptr;
    }

    // Accepts empty parentheses only; an argument, as in pi('x'), fails where the closing one is
    // expected.
    std::string NodeType()
    {
        const NodeTypeTest* t = FindNodeType(Cur().text);
        if (!t) throw SyntaxError("'" + Cur().text + "' is not a node test", Cur().position);
        Next();
        Next();  // (
        Expect(Tok::RParen, "')'");
        return std::string(t->xpath);
    }

    // The name rules: unprefixed names match as written without prefix; a prefix matches by
    // URI when the selection namespaces declare it, else as written.
    std::string NameTest(const std::string& name, bool attribute) const
    {
        // The order of the checks is the rule: a declared prefix wins over the document's own
        // names, and comparing the written name comes last.
        std::string at = attribute ? "@" : "";
        std::size_t colon = name.find(':');
        std::string prefix = colon == std::string::npos ? std::string() : name.substr(0, colon);
        std::string local = colon == std::string::npos ? name : name.substr(colon + 1);
        // In XPath an unprefixed attribute name matches only attributes in no namespace, which is
        // where an attribute written without a prefix is.
        if (attribute && prefix.empty()) return at + name;
        if (!prefix.empty() && names_.declared && names_.declared(prefix)) return at + name;
        // Unprefixed elements ask too, with an empty prefix, since a default namespace may apply
        // to them. For a name a, an empty answer gives a, an answer q gives q:a, and no answer
        // falls through to the text comparison.
        if (!attribute && names_.written)
            if (std::optional<std::string> native = names_.written(prefix))
                return native->empty() ? local : *native + ":" + local;
        // A star gets here only with a prefix, as a lone * is its own token. p:* becomes
        // *[starts-with(name(),'p:')].
        if (local == "*") return at + "*[starts-with(name(),'" + prefix + ":')]";
        // name() yields prefix and local part together, so p:a matches only elements with that
        // same prefix. Names hold no quotes, so the name cannot end the literal early.
        return at + "*[name()='" + name + "']";
    }

    std::string Predicates()
    {
        std::string s;
        while (Is(Tok::LBracket)) {
            Nesting nesting(*this);
            Next();
            // Only a number alone in the brackets is an index and gets shifted; in [position()=1]
            // it stays 1.
            if (Is(Tok::Number) && Peek().kind == Tok::RBracket) {
                s += "[" + Index(Cur()) + "]";
                Next();
            } else {
                s += "[" + Expr() + "]";
            }
            Expect(Tok::RBracket, "']'");
        }
        return s;
    }

    static std::string Index(const Token& number)
    {
        // At most nine digits keep the sum inside a 32-bit long: 999999999 gives 1000000000, and 0
        // gives 1.
        if (number.text.find('.') != std::string::npos || number.text.size() > 9)
            throw SyntaxError("an index must be a whole number", number.position);
        return std::to_string(std::stol(number.text) + 1);
    }

    std::vector<Token> t_;
    std::size_t i_ = 0;
    int depth_ = 0;
    const XmlSelectionTranslator::Names& names_;
};

}  // namespace

std::string XmlSelectionTranslator::Translate(std::string_view expression, const Names& names)
{
    // The parser owns the tokens but only refers to the rules, so names has to live until
    // Selection returns.
    Parser parser(Lexer(expression).Tokens(), names);
    return parser.Selection();
}

}  // namespace quillon::xml
