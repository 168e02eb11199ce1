#include "lab/settings/target_expression.hpp"

#include <array>
#include <cctype>
#include <string>
#include <utility>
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

class Reader {
 public:
  explicit Reader(std::string_view text) : tokens_(Tokens(text)) {}

  WordProgram Whole() {
    if (tokens_.empty()) throw LabError("the expression is empty");
    program_.root = Expression();
    if (next_ != tokens_.size()) Fail("the end of the expression");
    return std::move(program_);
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

  // The step of a function whose arguments are read: steps stand in the order
  // their functions are evaluated, each after its arguments' own.
  WordArgument Step(const Symbol& symbol, const std::array<WordArgument, 3>& arguments) {
    if (program_.steps.size() >= kMostSteps)
      throw LabError("the expression holds more than " + std::to_string(kMostSteps) + " functions");
    program_.steps.push_back({symbol.letter, arguments});
    return static_cast<WordArgument>(kFirstResult + program_.steps.size() - 1);
  }

  WordArgument Prefix(const Form& form) {
    std::array<WordArgument, 3> args{kZeroArgument, kZeroArgument, kZeroArgument};
    for (const std::string& token : form.tokens) {
      if (IsPlaceholder(token)) args[static_cast<std::size_t>(token[0] - 'x')] = form.call ? Expression() : Operand();
      else Expect(token);
    }
    return Step(*form.symbol, args);
  }

  WordArgument Operand() {
    // No winner nests deeper than its head; a bound keeps the stack bounded.
    if (++depth_ > kMostNesting) Fail("fewer than " + std::to_string(kMostNesting) + " levels of nesting");
    const WordArgument operand = NestedOperand();
    --depth_;
    return operand;
  }

  WordArgument NestedOperand() {
    if (const Form* form = PrefixForm()) return Prefix(*form);
    const std::string* token = Peek();
    if (token && *token == "(") {
      ++next_;
      const WordArgument inner = Expression();
      Expect(")");
      return inner;
    }
    if (token && *token == "0") {
      ++next_;
      return kZeroArgument;
    }
    if (token && token->size() == 1)
      for (int k = 0; k < kCellCount; ++k)
        if ((*token)[0] == kCellLetters[static_cast<std::size_t>(k)]) {
          ++next_;
          return static_cast<WordArgument>(k);
        }
    Fail("a cell (c, b, a, u, 1, 2, 3), 0, NOT, IF, MAJ or a bracket");
  }

  // Operands joined by one operator; a chain of it only when it is associative.
  WordArgument Expression() {
    WordArgument left = Operand();
    const Form* first = InfixForm();
    if (!first) return left;
    const char op = first->symbol->letter;
    const bool associative = op == 'A' || op == 'O' || op == 'X';
    for (int joined = 0; const Form* form = InfixForm(); ++joined) {
      if (form != first) Fail("brackets, as " + first->tokens[1] + " and " + form->tokens[1] + " meet");
      if (joined > 0 && !associative) Fail("brackets, as " + form->tokens[1] + " is not associative");
      ++next_;
      const WordArgument right = Operand();
      left = Step(*form->symbol, {left, right, kZeroArgument});
    }
    return left;
  }

  static constexpr int kMostNesting = 1000;
  // A step's result is named by a 16-bit argument.
  static constexpr std::size_t kMostSteps = 0xFFFF - kFirstResult + 1;
  std::vector<Token> tokens_;
  WordProgram program_;
  std::size_t next_ = 0;
  int depth_ = 0;
};

}  // namespace

WordProgram ProgramOfExpressionText(std::string_view text) { return Reader(text).Whole(); }

Rule RuleOfExpression(std::string_view text) { return RuleOfProgram(ProgramOfExpressionText(text)); }

}  // namespace gep::lab
