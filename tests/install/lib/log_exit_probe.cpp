// A program that sets the debug log to the file named by its argument, writes one whole
// line and one without its line feed, and ends by returning from main.
#include "install/lib/debug_log.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  GetDebugLog().SetLogFile(argv[1]);
  GetDebugLog() << "whole line" << std::endl;
  GetDebugLog() << "last words " << 42;
  return 0;
}
