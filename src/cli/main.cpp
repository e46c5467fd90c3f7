/*
 * Hands the process's arguments to CliMain and returns its result as the exit status.
 */
#include "cli/climain.h"

int main(int argc, char* argv[]) {
    return tallowin::CliMain(argc, argv);
}
