// Runs GetAliasValue in a process of its own, so that the running program's name is the
// name this file was installed under. Usage: alias_probe <root> <printer> <key> <current>
// <trigger>; prints the value.
#include <standin/system.h>
#include <ui/settings/model_resources.h>
#include <win/spooler.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 6) return 2;
  standin::UseSystemRoot(argv[1]);
  HANDLE printer = nullptr;
  if (!OpenPrinterA(argv[2], &printer, nullptr)) return 1;
  printf("%d\n", GetAliasValue(BYTE(atoi(argv[4])), printer, argv[3], BYTE(atoi(argv[5]))));
  ClosePrinter(printer);
  return 0;
}
