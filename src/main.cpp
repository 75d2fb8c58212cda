#include <cstdio>
int main() { std::puts("formulon"); return 0; }  // placeholder until built
