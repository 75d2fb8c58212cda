#pragma once

namespace formulon::bignum {

// Counts the memory of every GMP integer in the text pool, so that the intermediate results the
// big-number functions keep as integers weigh as their texts would. GMP cannot be refused memory
// where it asks for it, so a pool it fills refuses the next text instead. Idempotent.
void countGmpMemoryInTextPool();

}  // namespace formulon::bignum
