// A second process of the machine for the mutex tests. Usage:
//   mutex_helper <root> <name> hold|abandon
// It takes the named mutex, prints "owned", and waits for a line on its input; then it
// releases the mutex and exits 0 ("hold"), or exits 3 still owning it ("abandon").
#include <standin/system.h>
#include <win/handles.h>
#include <win/sync.h>

#include <cstdio>
#include <cstring>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  standin::UseSystemRoot(argv[1]);
  HANDLE mutex = CreateMutexA(nullptr, FALSE, argv[2]);
  if (!mutex || WaitForSingleObject(mutex, 10000) != WAIT_OBJECT_0) return 1;
  printf("owned\n");
  fflush(stdout);
  char line[16];
  if (!fgets(line, sizeof line, stdin)) line[0] = 0;
  if (strcmp(argv[3], "abandon") == 0) _exit(3);
  ReleaseMutex(mutex);
  CloseHandle(mutex);
  return 0;
}
