#pragma once

#include <array>
#include <string_view>

namespace formulon {

// The long names of the name extension: the editor writes the name when the operator's letter
// is typed, and the evaluator reads the name as that operator.
struct FunctionName {
  char op;
  std::string_view name;
};

inline constexpr auto FunctionNames = std::to_array<FunctionName>({
    {'s', "sin"},
    {'c', "cos"},
    {'t', "tan"},
    {'|', "abs"},
    {'q', "sqr"},
    {'i', "int"},
    {'e', "exp"},
    {'l', "log"},
    {'a', "arc"},
    {'n', "ln"},
    {'p', "pi"},
});

}  // namespace formulon
