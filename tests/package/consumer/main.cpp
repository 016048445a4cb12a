#include "pool/DIzizuzIvaz.h"
#include <cstdio>
int main() { DIzizuzIvaz::TDIzizuzIvaz pool(2, 8); pool.Push(pool.Pop()); std::puts("ok"); return pool.Count() == 1 ? 0 : 1; }
