// Built without the hardening, for the hardening check to reject: a stack buffer and a
// copy into it whose size the compiler sees, so that a hardened build of the same code
// would be protected and checked.
#include <cstdio>

int main(int argc, char** argv) {
  char name[16];
  std::snprintf(name, sizeof name, "%s", argc > 0 ? argv[0] : "");
  std::puts(name);
  return 0;
}
