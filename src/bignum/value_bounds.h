#pragma once

namespace formulon {

// The value of a register that has not been set, and the stored form of a zero result: stored
// values stay between EmptyValue and ValueCeiling in magnitude, so a register set to 0 reads as
// empty. The big-number functions bound their lengths by the same ceiling, so it sits here, below
// every layer that stores or reads a value.
inline constexpr double EmptyValue = 1e-99;
inline constexpr double ValueCeiling = 1e200 - 1e184;  // 9.999999999999998e199, just below 1e200

}  // namespace formulon
