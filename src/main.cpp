/*
 * Hands the command line to runApp and returns its result as the exit code.
 */
#include "app/app.h"

int main(int argc, char** argv) {
  return rumble::runApp(argc, argv);
}
