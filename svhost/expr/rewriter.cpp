/*
 * Parses expression text by recursive descent over its tokens and writes it back as JavaScript:
 * arithmetic operators become calls to $add, $sub, $mul, $div, $mod, $neg and $pos, loops and
 * function bodies can test $tick(), and each top-level expression statement stores its value in
 * $r. While parsing, the Parser records which names the top level declares, assigns and reads, and
 * Run turns these into the Program's assigned and free sets. FunctionSource then wraps the body in
 * a function of the five context names, declaring the assigned names and binding any free layer
 * shorthand, and UnboundNames lists the free names nothing binds.
 */
#include "rewriter.h"

#include <map>
#include <unordered_map>

#include "engine_text.h"

namespace svhost::expr {

namespace {

// A parsed expression as JavaScript text, and whether it can be assigned to.
struct Code {
  Code(std::string t, bool a = false, std::string n = "") : text(std::move(t)), assignable(a), name(std::move(n)) {}
  std::string text;
  // True for a bare name, a member access or an index; Assignment and the ++/-- forms refuse
  // anything else.
  bool assignable = false;
  std::string name; // set when the expression is a bare name
};

// Binary and the compound assignments look operators up here; an operator absent from the map
// (comparisons, logic, instanceof) is written back as it is.
const std::map<std::string, std::string>& ArithmeticHelpers() {
  static const std::map<std::string, std::string> helpers = {
      {"+", "$add"}, {"-", "$sub"}, {"*", "$mul"}, {"/", "$div"}, {"%", "$mod"}};
  return helpers;
}

// The parameters of the function FunctionSource writes: assigning one needs no declaration, and
// reading one never makes a name unbound.
const std::set<std::string>& ContextNames() {
  static const std::set<std::string> names = {"time", "value", "thisLayer", "thisComp", "thisProperty"};
  return names;
}

// Declared ahead because Unary consults it before its definition below the class.
const std::map<std::string, std::string>& LayerShorthands();

// Holds the tokens and a cursor; each grammar method consumes the tokens of its form and returns
// its rewritten text, and any mismatch throws SyntaxError at the current token.
class Parser {
 public:
  // `text` is the engine's text (decoded from the host's bytes).
  Parser(const std::string& text, const RewriteOptions& options) : tokens_(Tokenize(text)), options_(options) {
    MatchParentheses();
  }

  // Worked example: `x = 1; y` records x as assigned and x and y as read, so assigned is {x} and
  // free is {y}, because a name that is assigned is declared by FunctionSource and so is not free.
  Program Run() {
    std::string body;
    while (!AtEnd()) body += Statement();
    Program p;
    p.body = body;
    p.lineOffsets = lineOffsets_;
    for (const auto& n : assigned_)
      if (!declared_.count(n) && !ContextNames().count(n)) p.assigned.insert(n);
    for (const auto& n : read_)
      if (!declared_.count(n) && !assigned_.count(n)) p.free.insert(n);
    return p;
  }

 private:
  // Statements, assignments and unary operators inside one another, at most:
  // deeper texts are refused instead of running the parser out of stack.
  static constexpr int kMaxNesting = 100;

  // One level of nesting, for as long as it lives.
  class Nesting {
   public:
    explicit Nesting(Parser& parser) : parser_(parser) {
      if (++parser_.nesting_ > kMaxNesting) parser_.Fail("nested too deeply");
    }
    ~Nesting() { --parser_.nesting_; }
    Nesting(const Nesting&) = delete;
    Nesting& operator=(const Nesting&) = delete;

   private:
    Parser& parser_;
  };

  // Looking past the last token yields the last token again, so lookahead such as Peek(1) near the
  // end stays inside the vector.
  const Token& Peek(size_t ahead = 0) const { return tokens_[std::min(i_ + ahead, tokens_.size() - 1)]; }
  bool AtEnd() const { return Peek().kind == TokenKind::End; }
  bool Is(const char* op) const { return Peek().kind == TokenKind::Operator && Peek().text == op; }
  bool IsName(const char* word) const { return Peek().kind == TokenKind::Name && Peek().text == word; }
  // At the last token the cursor stops, so consuming there returns that token again instead of
  // advancing.
  const Token& Next() { return tokens_[i_ < tokens_.size() - 1 ? i_++ : i_]; }

  // For each '(' the index of its ')' (once, so that telling an arrow
  // function's parameters from a group costs no rescanning).
  void MatchParentheses() {
    std::vector<size_t> open;
    for (size_t k = 0; k < tokens_.size(); ++k) {
      if (tokens_[k].kind != TokenKind::Operator) continue;
      if (tokens_[k].text == "(") open.push_back(k);
      if (tokens_[k].text == ")" && !open.empty()) {
        closing_[open.back()] = k;
        open.pop_back();
      }
    }
  }

  bool IsOperatorAt(size_t k, const char* op) const {
    return k < tokens_.size() && tokens_[k].kind == TokenKind::Operator && tokens_[k].text == op;
  }

  // Whether an arrow function starts here: `name =>` or `( ... ) =>`.
  bool ArrowAhead() const {
    // A single parameter may stand without parentheses, as in `x => x * 2`.
    if (Peek().kind == TokenKind::Name) return IsOperatorAt(i_ + 1, "=>");
    if (!Is("(")) return false;
    const auto it = closing_.find(i_);
    return it != closing_.end() && IsOperatorAt(it->second + 1, "=>");
  }

  // The message shows the found token turned back into the host's bytes, and the exception carries
  // that token's offset.
  [[noreturn]] void Fail(const std::string& message) const {
    const Token& t = Peek();
    const std::string what = t.kind == TokenKind::End ? "the end" : "'" + EngineTextToBytes(t.text) + "'";
    throw SyntaxError(message + ", found " + what, t.offset);
  }

  // Names starting with '$' belong to the engine (its helpers and the loop guard).
  void RefuseReserved(const std::string& name) const {
    // Checked for declared names, parameters and names read as values; a property name after '.'
    // or an object key is not checked.
    if (!name.empty() && name[0] == '$') Fail("names starting with '$' are reserved");
  }

  void Expect(const char* op) {
    if (!Is(op)) Fail(std::string("expected '") + op + "'");
    Next();
  }

  // A statement ends at ';', before '}' or the end, or at a line break.
  void EndStatement() {
    if (Is(";")) {
      Next();
      return;
    }
    if (AtEnd() || Is("}") || Peek().newlineBefore) return;
    Fail("expected ';' or a line break");
  }

  // Each statement starts a line of the rewritten program; the line's place in the text is kept.
  std::string Statement() {
    // Every Statement call, nested ones included, pushes one offset and starts with "\n", so
    // offsets and rewritten lines stay in step and in text order.
    lineOffsets_.push_back(Peek().offset);
    return "\n" + StatementText();
  }

  // An empty statement writes nothing, but Statement has still written its line break, so the line
  // count stays aligned.
  std::string StatementText() {
    const Nesting nesting(*this);
    if (Is(";")) {
      Next();
      return "";
    }
    if (Is("{")) {
      Next();
      std::string inner;
      while (!Is("}")) {
        if (AtEnd()) Fail("expected '}'");
        inner += Statement();
      }
      Next();
      return "{" + inner + "}";
    }
    if (IsName("var") || IsName("let") || IsName("const")) {
      std::string s = Declaration();
      EndStatement();
      return s + ";";
    }
    if (IsName("if")) return If();
    if (IsName("while")) return While();
    if (IsName("for")) return For();
    // No label may follow; the keyword is written back as it is.
    if (IsName("break") || IsName("continue")) {
      std::string s = Next().text;
      EndStatement();
      return s + ";";
    }
    if (IsName("return")) {
      Next();
      std::string s = "return";
      // A line break right after `return` ends it, so `return` followed by `x` on the next line
      // returns undefined and x becomes a statement of its own.
      if (!Is(";") && !Is("}") && !AtEnd() && !Peek().newlineBefore) s += " " + Expression().text;
      EndStatement();
      return s + ";";
    }
    if (IsName("function")) return FunctionText(true);
    if (IsName("switch")) return Switch();
    // Any other statement is an expression. At the top, `x = 5; x * 2` becomes `$r=(x=5);` and
    // `$r=$mul(x,2);`, so the wrapper returns 10, the last value stored.
    Code e = Expression();
    EndStatement();
    // Inside a function a statement's value is not the expression's result.
    return (scopes_.empty() ? "$r=" : "") + e.text + ";";
  }

  // A function declaration (a statement) or expression: its parameters and
  // declarations are its own; its body tests $tick() first, so that calls
  // are bounded like loop rounds.
  std::string FunctionText(bool declaration) {
    Next(); // function
    std::string name;
    if (Peek().kind == TokenKind::Name) {
      RefuseReserved(Peek().text);
      name = Next().text;
    } else if (declaration) {
      Fail("expected the function's name");
    }
    // A declaration's name belongs to the enclosing scope; a named function expression's name is
    // declared only inside its own new scope, so its body can call it but the code around cannot.
    if (declaration) Declare(name);
    // The scope opens before the parameters, so they are local to the function and never reported
    // as top-level names.
    scopes_.emplace_back();
    if (!name.empty() && !declaration) Declare(name);
    Expect("(");
    std::string params;
    // An empty list ends at once; a trailing comma fails because Expect(",") is followed by a name
    // check.
    for (bool first = true; !Is(")"); first = false) {
      if (!first) Expect(",");
      if (Peek().kind != TokenKind::Name) Fail("expected a parameter name");
      RefuseReserved(Peek().text);
      Declare(Peek().text);
      params += (first ? "" : ",") + Next().text;
    }
    Next();
    if (!Is("{")) Fail("expected '{'");
    Next();
    // When $tick() returns a falsy value, the call returns undefined without running the body.
    std::string body = "function " + name + "(" + params + "){" + (options_.loopGuards ? "if(!$tick())return;" : "");
    while (!Is("}")) {
      if (AtEnd()) Fail("expected '}'");
      body += Statement();
    }
    Next();
    scopes_.pop_back();
    return body + "}";
  }

  // The discriminant comes from Condition; each case's statements run up to the next case, default
  // or '}', and each gets its own rewritten line.
  std::string Switch() {
    Next();
    std::string s = "switch(" + Condition() + "){";
    Expect("{");
    while (!Is("}")) {
      if (IsName("case")) {
        Next();
        s += "case " + Expression().text;
      } else if (IsName("default")) {
        Next();
        s += "default";
      } else if (AtEnd()) {
        Fail("expected '}'");
      } else {
        Fail("expected 'case' or 'default'");
      }
      Expect(":");
      s += ":";
      while (!Is("}") && !IsName("case") && !IsName("default")) {
        if (AtEnd()) Fail("expected '}'");
        s += Statement();
      }
    }
    Next();
    return s + "}";
  }

  // Names declared in the function being read (or at the top).
  void Declare(const std::string& name) {
    // Top-level declarations go to declared_, which Run subtracts from both sets; inside a
    // function they go to the innermost open scope.
    if (scopes_.empty())
      declared_.insert(name);
    else
      scopes_.back().insert(name);
  }
  // Searches every open function scope, so an inner function sees the names of the functions
  // enclosing it; top-level declarations are not checked here but filtered in Run.
  bool LocalToAFunction(const std::string& name) const {
    for (const auto& scope : scopes_)
      if (scope.count(name)) return true;
    return false;
  }
  // An empty name means the target was not a bare name, as in `a.b = 1`; nothing is recorded as
  // assigned, and `a` has already been recorded as read.
  void Assigned(const std::string& name) {
    if (!name.empty() && !LocalToAFunction(name)) assigned_.insert(name);
  }

  std::string Declaration() {
    // var, let or const; in the older language all are function-local var.
    const std::string keyword = Next().text;
    // For example, `let a = 1, b` becomes `var a=1,b` in the older language. The ';' is added by
    // the caller, or expected by For.
    std::string s = (options_.modernSyntax ? keyword : std::string("var")) + " ";
    for (bool first = true;; first = false) {
      if (Peek().kind != TokenKind::Name) Fail("expected a name");
      RefuseReserved(Peek().text);
      const std::string name = Next().text;
      Declare(name);
      s += (first ? "" : ",") + name;
      if (Is("=")) {
        Next();
        // Assignment rather than Expression, so a comma separates declarators instead of forming a
        // comma expression.
        s += "=" + Assignment().text;
      }
      if (!Is(",")) return s;
      Next();
    }
  }

  // Returns the inner text without its parentheses; callers write their own.
  std::string Condition() {
    Expect("(");
    Code c = Expression();
    Expect(")");
    return c.text;
  }

  std::string If() {
    Next();
    const std::string cond = Condition(); // before the statement: operands of + have no order
    std::string s = "if(" + cond + ")" + Statement();
    if (IsName("else")) {
      Next();
      s += " else " + Statement();
    }
    return s;
  }

  std::string While() {
    Next();
    const std::string cond = Condition();
    // With guards, `while(x)` becomes `while($tick()&&x)`, so $tick() is tested before the
    // condition in every round.
    return (options_.loopGuards ? "while($tick()&&" : "while(") + cond + ")" + Statement();
  }

  std::string For() {
    Next();
    // Only the three-part form is parsed: `for (x in y)` and `for (x of y)` fail at the first
    // Expect(";").
    Expect("(");
    std::string init;
    if (IsName("var") || IsName("let") || IsName("const"))
      init = Declaration();
    else if (!Is(";"))
      init = Expression().text;
    Expect(";");
    std::string cond = options_.loopGuards ? "$tick()" : "";
    // With guards, `for(i=0;i<3;i++)` gets the condition `$tick()&&(i<3)`, and `for(;;)` becomes
    // `for(;$tick();)`.
    if (!Is(";")) cond += (cond.empty() ? "" : "&&") + Expression().text;
    Expect(";");
    std::string step;
    if (!Is(")")) step = Expression().text;
    Expect(")");
    return "for(" + init + ";" + cond + ";" + step + ")" + Statement();
  }

  // An arrow function: its parameters are its own, its body a block or an
  // expression.
  Code Arrow() {
    std::vector<std::string> names;
    auto parameter = [&] {
      if (Peek().kind != TokenKind::Name) Fail("expected a parameter name");
      RefuseReserved(Peek().text);
      names.push_back(Next().text);
    };
    if (Is("(")) {
      Next();
      for (bool first = true; !Is(")"); first = false) {
        if (!first) Expect(",");
        parameter();
      }
      Next();
    } else {
      parameter();
    }
    Expect("=>");
    scopes_.emplace_back();
    std::string params;
    for (const auto& n : names) {
      Declare(n);
      params += (params.empty() ? "" : ",") + n;
    }
    const std::string guard = options_.loopGuards ? "if(!$tick())return;" : "";
    std::string body;
    if (Is("{")) {
      Next();
      while (!Is("}")) {
        if (AtEnd()) Fail("expected '}'");
        body += Statement();
      }
      Next();
    } else {
      body = "return " + Assignment().text + ";";
    }
    scopes_.pop_back();
    if (options_.modernSyntax) return Code{"((" + params + ")=>{" + guard + body + "})"};
    return Code{"(function(" + params + "){" + guard + body + "})"};
  }

  // A template literal's text between its delimiters as a quoted string.
  // Its line breaks become escapes, so that the rewritten program has the
  // text's lines.
  static std::string TemplateText(const std::string& piece) {
    const size_t from = 1, to = piece.back() == '`' ? piece.size() - 1 : piece.size() - 2;
    std::string out = "\"";
    for (size_t k = from; k < to; ++k) {
      const char c = piece[k];
      if (c == '\\' && k + 1 < to) {
        out += c;
        out += piece[++k];
      } else if (c == '\r') {
        out += "\\n";
        if (k + 1 < to && piece[k + 1] == '\n') ++k;
      } else if (c == '\n') {
        out += "\\n";
      } else if (c == '"') {
        out += "\\\"";
      } else {
        out += c;
      }
    }
    return out + "\"";
  }

  // A template literal: its substitutions are expressions like any other.
  Code Template() {
    std::vector<std::string> pieces = {Next().text}, values;
    auto ends = [](const std::string& piece) { return piece.size() >= 2 && piece.back() == '`'; };
    while (!ends(pieces.back())) {
      values.push_back(Expression().text);
      if (Peek().kind != TokenKind::Template) Fail("expected '}'");
      pieces.push_back(Next().text);
    }
    std::string out;
    if (options_.modernSyntax) {
      for (size_t k = 0; k < pieces.size(); ++k) {
        const std::string text = TemplateText(pieces[k]);
        out += (k == 0 ? "`" : "}") + text.substr(1, text.size() - 2) + (ends(pieces[k]) ? "`" : "${");
        if (k < values.size()) out += values[k];
      }
      return Code{out};
    }
    // For `a${x}b` this writes `("a"+String(x)+"b")`: JavaScript's own + joins the parts rather
    // than $add, and String turns each value into text.
    out = "(" + TemplateText(pieces[0]);
    for (size_t k = 0; k < values.size(); ++k) out += "+String(" + values[k] + ")+" + TemplateText(pieces[k + 1]);
    return Code{out + ")"};
  }

  // Commas nest to the left: `a,b,c` becomes `((a,b),c)`.
  Code Expression() {
    Code c = Assignment();
    while (Is(",")) {
      Next();
      c = Code{"(" + c.text + "," + Assignment().text + ")"};
    }
    return c;
  }

  // Right-associative through recursion: `a=b=c` becomes `(a=(b=c))`, and `x+=1` becomes
  // `(x=$add(x,1))`.
  Code Assignment() {
    const Nesting nesting(*this);
    // Tested first, because `(a) => a` would otherwise parse `(a)` as a group and then fail at
    // '=>'.
    if (ArrowAhead()) return Arrow();
    Code left = Conditional();
    static const std::map<std::string, std::string> compound = {
        {"+=", "+"}, {"-=", "-"}, {"*=", "*"}, {"/=", "/"}, {"%=", "%"}};
    if (Peek().kind != TokenKind::Operator) return left;
    const std::string op = Peek().text;
    if (op != "=" && !compound.count(op)) return left;
    if (!left.assignable) Fail("this cannot be assigned to");
    Next();
    Assigned(left.name);
    Code right = Assignment();
    if (op == "=") return Code{"(" + left.text + "=" + right.text + ")"};
    const std::string helper = ArithmeticHelpers().at(compound.at(op));
    return Code{"(" + left.text + "=" + helper + "(" + left.text + "," + right.text + "))"};
  }

  // The branches are parsed as Assignment, so conditionals chain to the right: `a?b:c?d:e` becomes
  // `(a?b:(c?d:e))`.
  Code Conditional() {
    Code c = Binary(0);
    if (!Is("?")) return c;
    Next();
    Code yes = Assignment();
    Expect(":");
    Code no = Assignment();
    return Code{"(" + c.text + "?" + yes.text + ":" + no.text + ")"};
  }

  // Binary operators by precedence, loosest first; arithmetic becomes helper
  // calls. A run of operators of one level is written in one pass (all the
  // opening parts, then each operand), so that the time is linear in the
  // text however long the run.
  Code Binary(size_t level) {
    static const std::vector<std::vector<std::string>> levels = {
        {"||"}, {"&&"}, {"==", "!=", "===", "!=="}, {"<", ">", "<=", ">=", "instanceof"}, {"+", "-"}, {"*", "/", "%"}};
    // Unary binds tighter than every level, so `-a*b` becomes `$mul($neg(a),b)`.
    if (level == levels.size()) return Unary();
    Code first = Binary(level + 1);
    std::vector<std::pair<std::string, std::string>> rest; // operator, operand
    for (;;) {
      // instanceof arrives as a Name token, not an Operator, and is written back with spaces
      // around it.
      if (Peek().kind != TokenKind::Operator && !IsName("instanceof")) break;
      const std::string op = Peek().text;
      bool found = false;
      for (const auto& o : levels[level]) found = found || o == op;
      if (!found) break;
      Next();
      rest.emplace_back(op, Binary(level + 1).text);
    }
    if (rest.empty()) return first;
    std::string out;
    for (auto it = rest.rbegin(); it != rest.rend(); ++it) {
      auto helper = ArithmeticHelpers().find(it->first);
      out += helper != ArithmeticHelpers().end() ? helper->second + "(" : "(";
    }
    out += first.text;
    for (const auto& [op, operand] : rest) {
      const bool helper = ArithmeticHelpers().count(op) > 0;
      out += (helper ? "," : op == "instanceof" ? " instanceof " : op) + operand + ")";
    }
    return Code{std::move(out)};
  }

  // Each prefix operator recurses under Nesting, so a long run of them is bounded by kMaxNesting.
  Code Unary() {
    const Nesting nesting(*this);
    if (Is("-")) {
      Next();
      return Code{"$neg(" + Unary().text + ")"};
    }
    if (Is("+")) {
      Next();
      return Code{"$pos(" + Unary().text + ")"};
    }
    if (Is("!")) {
      Next();
      return Code{"(!" + Unary().text + ")"};
    }
    if (IsName("typeof")) {
      Next();
      // `typeof name` asks whether the name exists, so a name read nowhere
      // else is not an unsupported one: it is 'undefined' when unbound.
      const bool lone_name =
          Peek().kind == TokenKind::Name &&
          !(Peek(1).kind == TokenKind::Operator && (Peek(1).text == "." || Peek(1).text == "[" || Peek(1).text == "(" ||
                                                    Peek(1).text == "++" || Peek(1).text == "--"));
      // For example, `typeof foo` with foo read nowhere else leaves foo out of read_, so it is
      // neither free nor unbound. A shorthand takes the normal path and stays read, so
      // FunctionSource still binds it; a later plain read of foo records it again.
      if (lone_name && !LayerShorthands().count(Peek().text) && !read_.count(Peek().text) &&
          !LocalToAFunction(Peek().text)) {
        Code name = NamePrimary();
        read_.erase(name.text);
        return Code{"(typeof " + name.text + ")"};
      }
      return Code{"(typeof " + Unary().text + ")"};
    }
    // The target is a whole Unary, so `++a[i]` works, while `++-x` fails because `$neg(x)` is not
    // assignable.
    if (Is("++") || Is("--")) {
      const std::string op = Next().text;
      Code target = Unary();
      if (!target.assignable) Fail("this cannot be incremented");
      Assigned(target.name);
      return Code{"(" + op + target.text + ")"};
    }
    Code c = Postfix();
    // A postfix ++ or -- must be on the same line: `a` and then `++b` on the next line are two
    // statements.
    if ((Is("++") || Is("--")) && !Peek().newlineBefore) {
      if (!c.assignable) Fail("this cannot be incremented");
      Assigned(c.name);
      return Code{"(" + c.text + Next().text + ")"};
    }
    return c;
  }

  // `a.b(c)[0]` stays one growing text; only the root name `a` is recorded as read, member and
  // index results are assignable, and a call result is not.
  Code Postfix() {
    Code c = Primary();
    for (;;) {
      // Appended in place: a long chain costs its length, not its square.
      if (Is(".")) {
        Next();
        if (Peek().kind != TokenKind::Name) Fail("expected a name after '.'");
        c.text += "." + Next().text;
        c.assignable = true;
        c.name.clear();
      } else if (Is("[")) {
        Next();
        c.text += "[" + Expression().text;
        Expect("]");
        c.text += "]";
        c.assignable = true;
        c.name.clear();
      } else if (Is("(")) {
        Next();
        c.text += "(" + List(")") + ")";
        c.assignable = false;
        c.name.clear();
      } else {
        return c;
      }
    }
  }

  // Comma-separated expressions up to `close` (consumed).
  std::string List(const char* close) {
    std::string s;
    for (bool first = true; !Is(close); first = false) {
      if (!first && !Is(",")) Fail(std::string("expected ',' or '") + close + "'");
      if (!first) Next();
      if (Is(close)) break; // a trailing comma
      s += (first ? "" : ",") + Assignment().text;
    }
    Next();
    return s;
  }

  Code Primary() {
    const Token& t = Peek();
    switch (t.kind) {
      case TokenKind::Number:
      case TokenKind::String: return Code{Next().text};
      case TokenKind::Name: return NamePrimary();
      case TokenKind::Template: return Template();
      case TokenKind::Operator:
        if (t.text == "(") {
          Next();
          Code inner = Expression();
          Expect(")");
          return Code{"(" + inner.text + ")"};
        }
        if (t.text == "[") {
          Next();
          return Code{"[" + List("]") + "]"};
        }
        // A '{' that starts a statement has already been taken as a block by StatementText, so an
        // object literal is reached only where a value is expected.
        if (t.text == "{") return ObjectLiteral();
        break;
      case TokenKind::End: break;
    }
    Fail("expected a value");
  }

  Code NamePrimary() {
    const std::string word = Peek().text;
    // Parenthesised so that the function stays an expression in whatever position it is written.
    if (word == "function") return Code{"(" + FunctionText(false) + ")"};
    if (word == "new") Fail("'new' is not supported");
    static const std::set<std::string> reserved = {"var",   "let",    "const",  "if",      "else",
                                                   "while", "for",    "return", "break",   "continue",
                                                   "do",    "switch", "case",   "default", "instanceof"};
    if (reserved.count(word)) Fail("expected a value");
    RefuseReserved(word);
    Next();
    static const std::set<std::string> literals = {"true", "false", "null", "undefined", "this", "NaN", "Infinity"};
    // Literals come back without a name and not assignable, so `true = 1` fails.
    if (literals.count(word)) return Code{word};
    // Top-level declared names are still recorded here; Run subtracts them.
    if (!LocalToAFunction(word)) read_.insert(word);
    return Code{word, true, word};
  }

  // Keys are written as they came and never recorded as read; `{a}` or a method fails at
  // Expect(":"), and a trailing comma is allowed. The braces come back in parentheses, so the
  // object stays an expression wherever it lands.
  Code ObjectLiteral() {
    Next(); // {
    std::string s = "{";
    for (bool first = true; !Is("}"); first = false) {
      if (!first) Expect(",");
      if (Is("}")) break;
      const Token& key = Peek();
      if (key.kind != TokenKind::Name && key.kind != TokenKind::String && key.kind != TokenKind::Number)
        Fail("expected a property name");
      s += (first ? "" : ",") + Next().text;
      Expect(":");
      s += ":" + Assignment().text;
    }
    Next();
    return Code{"(" + s + "})"};
  }

  std::vector<Token> tokens_;
  RewriteOptions options_;
  size_t i_ = 0;
  int nesting_ = 0;                                  // levels of Nesting alive
  std::set<std::string> assigned_, declared_, read_; // at the top, outside functions
  std::vector<std::set<std::string>> scopes_;        // the names each function being read declares
  // One entry per Statement call, in the order the rewritten lines appear.
  std::vector<size_t> lineOffsets_;
  std::unordered_map<size_t, size_t> closing_; // '(' token index -> its ')'
};

// Names a text may use for the layer's own properties, and what they stand for.
const std::map<std::string, std::string>& LayerShorthands() {
  static const std::map<std::string, std::string> names = {
      {"effect", "function(r){return thisLayer.effect(r);}"},
      {"transform", "thisLayer.transform"},
      {"anchorPoint", "thisLayer.anchorPoint"},
      {"position", "thisLayer.position"},
      {"scale", "thisLayer.scale"},
      {"orientation", "thisLayer.orientation"},
      {"rotation", "thisLayer.rotation"},
      {"rotationX", "thisLayer.rotationX"},
      {"rotationY", "thisLayer.rotationY"},
      {"rotationZ", "thisLayer.rotationZ"},
      {"xRotation", "thisLayer.xRotation"},
      {"yRotation", "thisLayer.yRotation"},
      {"zRotation", "thisLayer.zRotation"},
      {"opacity", "thisLayer.opacity"},
      {"index", "thisLayer.index"},
      {"name", "thisLayer.name"},
      {"hasParent", "thisLayer.hasParent"},
      {"parent", "thisLayer.hasParent?thisLayer.parent:null"},
      {"toWorld", "function(p,t){return thisLayer.toWorld(p,t);}"},
      {"fromWorld", "function(p,t){return thisLayer.fromWorld(p,t);}"},
      {"toComp", "function(p,t){return thisLayer.toComp(p,t);}"},
      {"fromComp", "function(p,t){return thisLayer.fromComp(p,t);}"},
      {"numKeys", "thisProperty.numKeys"},
      {"key", "function(n){return thisProperty.key(n);}"},
      {"nearestKey", "function(t){return thisProperty.nearestKey(t);}"},
      {"velocity", "thisProperty.velocity"},
      {"speed", "thisProperty.speed"},
      {"velocityAtTime", "function(t){return thisProperty.velocityAtTime(t);}"},
      {"speedAtTime", "function(t){return thisProperty.speedAtTime(t);}"},
      {"valueAtTime", "function(t){return thisProperty.valueAtTime(t);}"},
      {"wiggle", "function(f,a,o,m,t){return thisProperty.wiggle(f,a,o,m,t);}"},
      {"temporalWiggle", "function(f,a,o,m,t){return thisProperty.temporalWiggle(f,a,o,m,t);}"},
      {"smooth", "function(w,n,t){return thisProperty.smooth(w,n,t);}"},
      {"inPoint", "thisLayer.inPoint"},
      {"outPoint", "thisLayer.outPoint"},
      {"startTime", "thisLayer.startTime"},
      {"width", "thisLayer.width"},
      {"height", "thisLayer.height"},
      {"source", "thisLayer.source"},
      {"marker", "thisLayer.marker"},
      {"sourceRectAtTime", "function(t,e){return thisLayer.sourceRectAtTime(t,e);}"},
      {"loopOut", "function(y,n){return thisProperty.loopOut(y,n);}"},
      {"loopIn", "function(y,n){return thisProperty.loopIn(y,n);}"},
      {"loopOutDuration", "function(y,d){return thisProperty.loopOutDuration(y,d);}"},
      {"loopInDuration", "function(y,d){return thisProperty.loopInDuration(y,d);}"},
      // Holds the time (and the pre-expression value) for 1/fps from here on.
      {"posterizeTime", "function(f){time=$posterize(+f);value=thisProperty.valueAtTime(time);return time;}"},
  };
  return names;
}

} // namespace

// The host's bytes are decoded before tokenising; the constructor tokenises and matches
// parentheses, and Run parses the rest, letting any SyntaxError pass to the caller.
Program Rewrite(const std::string& text, const RewriteOptions& options) {
  return Parser(BytesToEngineText(text), options).Run();
}

// For assigned {x}, free {position, foo}, the header reads `var
// $r,x,position=thisLayer.position;`; foo gets no declaration and is the kind of name UnboundNames
// reports. `line_offsets` gets 0 for the header line and then one entry per statement; the closing
// return line has none.
std::string FunctionSource(const Program& program, std::vector<size_t>* line_offsets) {
  std::string s = "function(time,value,thisLayer,thisComp,thisProperty){var $r";
  for (const auto& n : program.assigned) s += "," + n;
  for (const auto& n : program.free) {
    auto it = LayerShorthands().find(n);
    if (it != LayerShorthands().end()) s += "," + n + "=" + it->second;
  }
  if (line_offsets) {
    *line_offsets = {0}; // the first line declares the names
    line_offsets->insert(line_offsets->end(), program.lineOffsets.begin(), program.lineOffsets.end());
  }
  return s + ";" + program.body + "\nreturn $r;}";
}

// An exact, case-sensitive match against a fixed set of names.
bool HostNameNotSupported(const std::string& name) {
  static const std::set<std::string> names = {"sampleImage",
                                              "mask",
                                              "timeRemap",
                                              "text",
                                              "content",
                                              "footage",
                                              "propertyGroup",
                                              "propertyIndex",
                                              "toWorldVec",
                                              "fromWorldVec",
                                              "toCompVec",
                                              "fromCompVec",
                                              "fromCompToSurface",
                                              "audioLevels",
                                              "rgbToHsl",
                                              "hslToRgb",
                                              "lightTransmission",
                                              "castsShadows",
                                              "acceptsShadows",
                                              "acceptsLights",
                                              "ambient",
                                              "diffuse",
                                              "specular",
                                              "shininess",
                                              "metal",
                                              "audioActive",
                                              "active",
                                              "enabled",
                                              "colorDepth",
                                              "posterizeTime2"};
  return names.count(name) > 0;
}

// Free names that neither a shorthand nor a context parameter covers, the ones FunctionSource
// leaves undeclared. For example, free {time, Math, position} gives {Math}.
std::set<std::string> UnboundNames(const Program& program) {
  std::set<std::string> out;
  for (const auto& n : program.free)
    if (!LayerShorthands().count(n) && !ContextNames().count(n)) out.insert(n);
  return out;
}

} // namespace svhost::expr
