/* The floor for a launch: the least a program can do and still count as one.
 * It copies the configuration file unchanged into the temporary directory as
 * AxaptaStart.<name> and starts the client with the copy, without waiting.
 * No placeholder, no line endings, no registry: only what every launcher must
 * do, so that a launch's time can be read against it.
 *   launch_floor CLIENT FILE */
#include "floor.h"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  return CopyAndStart(argv[1], argv[2]);
}
