#include "lab/settings/target_expression.hpp"

#include <array>
#include <cctype>
#include <string>
#include <vector>

#include "base/symbols.hpp"
#include "lab/common/lab_error.hpp"

namespace gep::lab {
namespace {

struct Token {
  std::string text;  // a word, or one of ( ) ,
  std::size_t at;    // its first character, from 1
};

std::vector<Token> Tokens(std::string_view text) {
  std::vector<Token> tokens;
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (std::isspace(c)) {
      ++i;
    } else if (c == '(' || c == ')' || c == ',') {
      tokens.push_back({std::string(1, text[i]), i + 1});
      ++i;
    } else if (std::isalnum(c)) {
      const std::size_t from = i;
      while (i < text.size() && std::isalnum(static_cast<unsigned char>(text[i]))) ++i;
      tokens.push_back({std::string(text.substr(from, i - from)), from + 1});
    } else {
      throw LabError("'" + std::string(1, text[i]) + "' at character " + std::to_string(i + 1) +
                     " is not part of an expression");
    }
  }
  return tokens;
}

bool IsPlaceholder(const std::string& token) { return token == "x" || token == "y" || token == "z"; }

// A symbol's infix form as tokens: "x AND y" is x, AND, y.
struct Form {
  const Symbol* symbol;
  std::vector<std::string> tokens;
  bool call;  // its arguments stand inside its own brackets
};

const std::vector<Form>& Forms() {
  static const std::vector<Form> forms = [] {
    std::vector<Form> all;
    for (const Symbol& s : kSymbols) {
      if (s.arity == 0) continue;
      Form form{&s, {}, s.infix.ends_with(')')};
      for (const Token& t : Tokens(s.infix)) form.tokens.push_back(t.text);
      all.push_back(std::move(form));
    }
    return all;
  }();
  return forms;
}

Rule Not(const Rule& r) { return {~r.low, ~r.high}; }
Rule And(const Rule& a, const Rule& b) { return {a.low & b.low, a.high & b.high}; }
Rule Xor(const Rule& a, const Rule& b) { return {a.low ^ b.low, a.high ^ b.high}; }

// The symbol's operation, an XOR of products of its arguments.
Rule Apply(const Symbol& s, const std::array<Rule, 3>& v) {
  const Operation& k = s.operation;
  const std::array<Rule, 7> terms = {Not(Rule{}), v[0], v[1], v[2], And(v[0], v[1]), And(v[0], v[2]), And(v[1], v[2])};
  Rule result;
  for (std::size_t i = 0; i < terms.size(); ++i)
    if (k[i] != 0) result = Xor(result, terms[i]);
  return result;
}

class Reader {
 public:
  explicit Reader(std::string_view text) : tokens_(Tokens(text)) {}

  Rule Whole() {
    if (tokens_.empty()) throw LabError("the expression is empty");
    const Rule rule = Expression();
    if (next_ != tokens_.size()) Fail("the end of the expression");
    return rule;
  }

 private:
  [[noreturn]] void Fail(const std::string& expected) const {
    if (next_ == tokens_.size()) throw LabError("the expression ends where it needs " + expected);
    const Token& t = tokens_[next_];
    throw LabError("'" + t.text + "' at character " + std::to_string(t.at) + " where the expression needs " + expected);
  }
  const std::string* Peek() const { return next_ < tokens_.size() ? &tokens_[next_].text : nullptr; }
  void Expect(const std::string& token) {
    if (!Peek() || *Peek() != token) Fail("'" + token + "'");
    ++next_;
  }

  // A form that opens with its own word: NOT x, IF x THEN y ELSE z, MAJ(x, y, z).
  const Form* PrefixForm() const {
    if (!Peek()) return nullptr;
    for (const Form& f : Forms())
      if (f.tokens.front() == *Peek()) return &f;
    return nullptr;
  }
  // A form of two arguments around its word: x AND y.
  const Form* InfixForm() const {
    if (!Peek()) return nullptr;
    for (const Form& f : Forms())
      if (IsPlaceholder(f.tokens.front()) && f.tokens.size() == 3 && f.tokens[1] == *Peek()) return &f;
    return nullptr;
  }

  Rule Prefix(const Form& form) {
    std::array<Rule, 3> args{};
    for (const std::string& token : form.tokens) {
      if (IsPlaceholder(token)) args[static_cast<std::size_t>(token[0] - 'x')] = form.call ? Expression() : Operand();
      else Expect(token);
    }
    return Apply(*form.symbol, args);
  }

  Rule Operand() {
    // No winner nests deeper than its head; a bound keeps the stack bounded.
    if (++depth_ > kMostNesting) Fail("fewer than " + std::to_string(kMostNesting) + " levels of nesting");
    const Rule rule = NestedOperand();
    --depth_;
    return rule;
  }

  Rule NestedOperand() {
    if (const Form* form = PrefixForm()) return Prefix(*form);
    const std::string* token = Peek();
    if (token && *token == "(") {
      ++next_;
      const Rule inner = Expression();
      Expect(")");
      return inner;
    }
    if (token && *token == "0") {
      ++next_;
      return Rule{};
    }
    if (token && token->size() == 1)
      for (int k = 0; k < kCellCount; ++k)
        if ((*token)[0] == kCellLetters[static_cast<std::size_t>(k)]) {
          ++next_;
          return RuleOf([k](int n) { return CellValue(n, k); });
        }
    Fail("a cell (c, b, a, u, 1, 2, 3), 0, NOT, IF, MAJ or a bracket");
  }

  // Operands joined by one operator; a chain of it only when it is associative.
  Rule Expression() {
    Rule left = Operand();
    const Form* first = InfixForm();
    if (!first) return left;
    const char op = first->symbol->letter;
    const bool associative = op == 'A' || op == 'O' || op == 'X';
    for (int joined = 0; const Form* form = InfixForm(); ++joined) {
      if (form != first) Fail("brackets, as " + first->tokens[1] + " and " + form->tokens[1] + " meet");
      if (joined > 0 && !associative) Fail("brackets, as " + form->tokens[1] + " is not associative");
      ++next_;
      left = Apply(*form->symbol, {left, Operand(), Rule{}});
    }
    return left;
  }

  static constexpr int kMostNesting = 1000;
  std::vector<Token> tokens_;
  std::size_t next_ = 0;
  int depth_ = 0;
};

}  // namespace

Rule RuleOfExpression(std::string_view text) { return Reader(text).Whole(); }

}  // namespace gep::lab
