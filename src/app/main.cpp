/*
 * Leaves the whole run and its exit code to run_program.
 */
#include "app/startup.h"

int main(int argc, char** argv) { return velmora::run_program(argc, argv); }
