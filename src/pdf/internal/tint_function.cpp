// Checking the bodies of PostScript calculator (type 4) tint functions.
#include "pdf/document.h"

#include <charconv>
#include <cmath>
#include <memory>
#include <set>
#include <variant>

namespace pdf {

namespace {

// Declared ahead so that Item can hold a pointer to it: a procedure contains items and an item may
// be a whole procedure, so the nested one has to sit behind a unique_ptr. The body becomes a tree
// this way, with numbers, operator names and inner procedures in source order.
struct Procedure;
using Item = std::variant<double, std::string, std::unique_ptr<Procedure>>;
struct Procedure {
    std::vector<Item> items;
};

// One operand of the stack. A boolean keeps its truth in `number` as 1 or 0, and the flag tells it
// from a plain number, so that `if` refuses a 1 that no comparison or boolean operator made.
struct Value {
    double number = 0;
    bool boolean = false;
};

// The names parse() lets through. Each needs a case in Machine::apply, except `if` and `ifelse`,
// which Machine::run handles itself; a name added here alone parses but makes the run fail. The
// transparent comparator lets a string_view be looked up without building a string.
const std::set<std::string, std::less<>>& operators() {
    static const std::set<std::string, std::less<>> names = {
        "abs",      "add", "atan",   "ceiling", "cos", "cvi",   "cvr",   "div",  "exp", "floor",    "idiv",
        "ln",       "log", "mod",    "mul",     "neg", "round", "sin",   "sqrt", "sub", "truncate", "and",
        "bitshift", "eq",  "false",  "ge",      "gt",  "le",    "lt",    "ne",   "not", "or",       "true",
        "xor",      "if",  "ifelse", "copy",    "dup", "exch",  "index", "pop",  "roll"};
    return names;
}

// Checks the spelling by hand before converting: an optional sign, then digits with at most one
// dot. "-.5" and "3." pass, while "." has no digit and "1.2.3" has a second dot. `value` is
// written only when the spelling passes.
bool is_number(std::string_view token, double& value) {
    if (token.empty() || token.find_first_of("eE") != std::string_view::npos) {
        return false;
    }
    std::size_t i = (token[0] == '+' || token[0] == '-') ? 1 : 0;
    bool digits = false;
    bool dot = false;
    for (; i < token.size(); ++i) {
        if (token[i] == '.' && !dot) {
            dot = true;
        } else if (token[i] >= '0' && token[i] <= '9') {
            digits = true;
        } else {
            return false;
        }
    }
    if (!digits) {
        return false;
    }
    // from_chars reads the same numbers as strtod in the C locale, whatever the user's locale is.
    if (token[0] == '+') {
        // from_chars takes a leading minus but not a leading plus.
        token.remove_prefix(1);
    }
    value = 0;
    std::from_chars(token.data(), token.data() + token.size(), value);
    return true;
}

// Parses "{ ... }" starting at `at` (just after the brace).
bool parse(std::string_view text, std::size_t& at, Procedure& out, int depth) {
    // Bounds the recursion here and, since Machine::run descends the same tree, there as well. The
    // outermost procedure has depth 0.
    if (depth > 100) {
        return false;
    }
    while (at < text.size()) {
        const char ch = text[at];
        if (ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n' || ch == '\f' || ch == '\0') {
            ++at;
        } else if (ch == '{') {
            ++at;
            auto inner = std::make_unique<Procedure>();
            if (!parse(text, at, *inner, depth + 1)) {
                return false;
            }
            out.items.emplace_back(std::move(inner));
        } else if (ch == '}') {
            ++at;
            return true;
        } else {
            // A brace ends a token as a blank does, so "dup{pop}if" reads as dup, a procedure and
            // if. The brace itself stays unread for the next turn of the loop.
            const std::size_t end = text.find_first_of(" \t\r\n\f{}", at);
            const std::string_view token =
                text.substr(at, end == std::string_view::npos ? text.size() - at : end - at);
            at += token.size();
            double value;
            if (is_number(token, value)) {
                out.items.emplace_back(value);
            } else if (operators().count(token)) {
                out.items.emplace_back(std::string(token));
            } else {
                return false;
            }
        }
    }
    return false; // no closing brace
}

// Executes a parsed body on a stack of values. The caller fills `stack` with the inputs, calls
// run() and reads the results from the same stack; after a failed run its contents mean nothing.
class Machine {
public:
    // Works through the items in order and calls itself for the branch of a conditional, which
    // shares the stack. False ends the whole run, since each level hands it straight up.
    bool run(const Procedure& proc) {
        for (std::size_t i = 0; i < proc.items.size(); ++i) {
            const Item& item = proc.items[i];
            if (const double* n = std::get_if<double>(&item)) {
                stack.push_back({*n, false});
            } else if (const auto* op = std::get_if<std::string>(&item)) {
                if (*op == "if" || *op == "ifelse") {
                    return false; // a conditional must follow its procedures
                }
                if (!apply(*op)) {
                    return false;
                }
            } else {
                // Procedures appear only as operands of if / ifelse.
                const auto& first = std::get<std::unique_ptr<Procedure>>(item);
                // The operator comes after its procedure, so a procedure has to look ahead for it.
                // In "true { 1 } if" the boolean is already on the stack when the procedure is
                // met; the step past `if` keeps the loop from meeting that word on its own, which
                // would fail.
                if (i + 1 < proc.items.size() && is_op(proc.items[i + 1], "if")) {
                    if (!pop_bool()) {
                        return false;
                    }
                    if (last_bool && !run(*first)) {
                        return false;
                    }
                    ++i;
                } else if (i + 2 < proc.items.size() &&
                           std::holds_alternative<std::unique_ptr<Procedure>>(proc.items[i + 1]) &&
                           is_op(proc.items[i + 2], "ifelse")) {
                    if (!pop_bool()) {
                        return false;
                    }
                    const auto& second = std::get<std::unique_ptr<Procedure>>(proc.items[i + 1]);
                    // `last_bool` is read before the branch starts, because a conditional inside
                    // the branch overwrites it. The branch not chosen is parsed but not executed.
                    if (!run(last_bool ? *first : *second)) {
                        return false;
                    }
                    i += 2;
                } else {
                    return false;
                }
            }
            // Looked at after each item, so a single `copy` may pass the limit for a moment before
            // the run is refused.
            if (stack.size() > 100) {
                return false;
            }
        }
        return true;
    }

    // The top is at the back.
    std::vector<Value> stack;

private:
    // What the latest pop_bool() took; valid only until the next one.
    bool last_bool = false;

    static bool is_op(const Item& item, std::string_view name) {
        const auto* op = std::get_if<std::string>(&item);
        return op && *op == name;
    }

    // Leaves the stack as it is when the top is missing or a plain number; pop_number() is its
    // counterpart and refuses booleans.
    bool pop_bool() {
        if (stack.empty() || !stack.back().boolean) {
            return false;
        }
        last_bool = stack.back().number != 0;
        stack.pop_back();
        return true;
    }

    bool pop_number(double& v) {
        if (stack.empty() || stack.back().boolean) {
            return false;
        }
        v = stack.back().number;
        stack.pop_back();
        return true;
    }

    // Carries out one operator, false when operands are missing or of a kind it does not take.
    // Operands popped before a failure are not put back, as the run ends there.
    bool apply(const std::string& op) {
        double a = 0, b = 0;
        auto unary = [&](auto f) {
            if (!pop_number(a)) {
                return false;
            }
            stack.push_back({f(a), false});
            return true;
        };
        // The right operand is on top and comes off first: "8 2 sub" pops b = 2, then a = 8, and
        // pushes 6.
        auto binary = [&](auto f) {
            if (!pop_number(b) || !pop_number(a)) {
                return false;
            }
            stack.push_back({f(a, b), false});
            return true;
        };
        // Reads numbers and booleans alike through `number`, and pushes a boolean that `if` can
        // take.
        auto compare = [&](auto f) {
            if (stack.size() < 2) {
                return false;
            }
            b = stack.back().number;
            stack.pop_back();
            a = stack.back().number;
            stack.pop_back();
            stack.push_back({f(a, b) ? 1.0 : 0.0, true});
            return true;
        };
        if (op == "add")
            return binary([](double x, double y) { return x + y; });
        if (op == "sub")
            return binary([](double x, double y) { return x - y; });
        if (op == "mul")
            return binary([](double x, double y) { return x * y; });
        if (op == "div")
            return binary([](double x, double y) { return y == 0 ? 0.0 : x / y; });
        if (op == "idiv" || op == "mod") {
            // Both operands are cut to whole numbers before the division, so a divisor of 0.5
            // counts as zero and is refused. The remainder takes the sign of the dividend: "-7 2
            // mod" gives -1.
            if (!pop_number(b) || !pop_number(a) || static_cast<long>(b) == 0) {
                return false;
            }
            const long q = op == "idiv" ? static_cast<long>(a) / static_cast<long>(b)
                                        : static_cast<long>(a) % static_cast<long>(b);
            stack.push_back({static_cast<double>(q), false});
            return true;
        }
        if (op == "atan")
            return binary([](double x, double y) { return std::atan2(x, y) * 180 / M_PI; });
        if (op == "exp")
            return binary([](double x, double y) { return std::pow(x, y); });
        if (op == "bitshift")
            return binary([](double x, double y) {
                const long v = static_cast<long>(x);
                const long s = static_cast<long>(y);
                return static_cast<double>(s >= 0 ? (v << (s & 31)) : (v >> ((-s) & 31)));
            });
        if (op == "abs")
            return unary([](double x) { return std::abs(x); });
        if (op == "neg")
            return unary([](double x) { return -x; });
        if (op == "ceiling")
            return unary([](double x) { return std::ceil(x); });
        if (op == "floor")
            return unary([](double x) { return std::floor(x); });
        // Halves go up, unlike std::round, which takes them away from zero: 6.5 gives 7 and -6.5
        // gives -6.
        if (op == "round")
            return unary([](double x) { return std::floor(x + 0.5); });
        if (op == "truncate" || op == "cvi")
            return unary([](double x) { return std::trunc(x); });
        if (op == "cvr")
            return unary([](double x) { return x; });
        if (op == "sqrt")
            return unary([](double x) { return std::sqrt(std::abs(x)); });
        if (op == "sin")
            return unary([](double x) { return std::sin(x * M_PI / 180); });
        if (op == "cos")
            return unary([](double x) { return std::cos(x * M_PI / 180); });
        if (op == "ln")
            return unary([](double x) { return x > 0 ? std::log(x) : 0.0; });
        if (op == "log")
            return unary([](double x) { return x > 0 ? std::log10(x) : 0.0; });
        if (op == "eq")
            return compare([](double x, double y) { return x == y; });
        if (op == "ne")
            return compare([](double x, double y) { return x != y; });
        if (op == "gt")
            return compare([](double x, double y) { return x > y; });
        if (op == "ge")
            return compare([](double x, double y) { return x >= y; });
        if (op == "lt")
            return compare([](double x, double y) { return x < y; });
        if (op == "le")
            return compare([](double x, double y) { return x <= y; });
        if (op == "true" || op == "false") {
            stack.push_back({op == "true" ? 1.0 : 0.0, true});
            return true;
        }
        if (op == "and" || op == "or" || op == "xor") {
            if (stack.size() < 2) {
                return false;
            }
            const Value y = stack.back();
            stack.pop_back();
            const Value x = stack.back();
            stack.pop_back();
            // One bitwise path serves both kinds, as booleans are 1 and 0: "6 3 and" gives the
            // number 2, "true false or" the boolean 1.
            const long l = static_cast<long>(x.number), r = static_cast<long>(y.number);
            const long v = op == "and" ? (l & r) : op == "or" ? (l | r) : (l ^ r);
            stack.push_back({static_cast<double>(v), x.boolean && y.boolean});
            return true;
        }
        if (op == "not") {
            if (stack.empty()) {
                return false;
            }
            Value& v = stack.back();
            // A boolean is flipped and stays a boolean; a number gets its bits inverted, so 52
            // becomes -53.
            v.number =
                v.boolean ? (v.number != 0 ? 0 : 1) : static_cast<double>(~static_cast<long>(v.number));
            return true;
        }
        if (op == "pop") {
            if (stack.empty()) {
                return false;
            }
            stack.pop_back();
            return true;
        }
        if (op == "dup") {
            if (stack.empty()) {
                return false;
            }
            stack.push_back(stack.back());
            return true;
        }
        if (op == "exch") {
            if (stack.size() < 2) {
                return false;
            }
            std::swap(stack[stack.size() - 1], stack[stack.size() - 2]);
            return true;
        }
        if (op == "index") {
            double n;
            // The count is popped first, so it is measured against what lies beneath it; 0 repeats
            // the top value.
            if (!pop_number(n) || n < 0 || n >= static_cast<double>(stack.size())) {
                return false;
            }
            stack.push_back(stack[stack.size() - 1 - static_cast<std::size_t>(n)]);
            return true;
        }
        if (op == "copy") {
            double n;
            if (!pop_number(n) || n < 0 || n > static_cast<double>(stack.size())) {
                return false;
            }
            const std::size_t count = static_cast<std::size_t>(n);
            for (std::size_t i = 0; i < count; ++i) {
                // The stack grows with each push, so this fixed distance from the end moves on by
                // one value a turn: with a b and a count of 2 it pushes a, then b.
                stack.push_back(stack[stack.size() - count]);
            }
            return true;
        }
        if (op == "roll") {
            double jn, nn;
            // The shift lies on top of the count, so it is popped first.
            if (!pop_number(jn) || !pop_number(nn) || nn < 0 || nn > static_cast<double>(stack.size())) {
                return false;
            }
            const long n = static_cast<long>(nn);
            if (n == 0) {
                return true;
            }
            // Brings the shift into 0 to n - 1; a negative one turns the other way, so -1 with n =
            // 3 becomes 2.
            long j = static_cast<long>(jn) % n;
            if (j < 0) {
                j += n;
            }
            // A copy, because the loop overwrites places it has yet to read. With a b c, n = 3 and
            // j = 1, a moves to the second place, b to the third and c round to the first: c a b.
            std::vector<Value> part(stack.end() - n, stack.end());
            for (long i = 0; i < n; ++i) {
                stack[stack.size() - n + ((i + j) % n)] = part[i];
            }
            return true;
        }
        return false;
    }
};

} // namespace

// Parses the body, then tries it out. With one colorant "{ 0 0 0 4 -1 roll }" passes, as a tint of
// 1 ends as 0 0 0 1, while "{ dup }" leaves two values and is refused.
Status check_tint_function(std::string_view body, int colorants) {
    const Status refused(Code::invalid_argument, "tint function \"" + std::string(body) + "\"");
    if (colorants < 1) {
        return refused;
    }
    std::size_t at = body.find_first_not_of(" \t\r\n");
    if (at == std::string_view::npos || body[at] != '{') {
        return refused;
    }
    ++at;
    Procedure proc;
    // Only blanks may follow the brace that closes the outermost procedure.
    if (!parse(body, at, proc, 0) || body.find_first_not_of(" \t\r\n", at) != std::string_view::npos) {
        return refused;
    }
    // Each trial gets a fresh machine with all colorants at the same tint, and has to leave
    // exactly four finite numbers.
    for (const double tint : {0.0, 1.0}) {
        Machine machine;
        machine.stack.assign(static_cast<std::size_t>(colorants), Value{tint, false});
        if (!machine.run(proc) || machine.stack.size() != 4) {
            return refused;
        }
        for (const Value& v : machine.stack) {
            if (v.boolean || !std::isfinite(v.number)) {
                return refused;
            }
        }
    }
    return {};
}

} // namespace pdf
