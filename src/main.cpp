#include "flow/run_program.h"

int main() { flow::RunProgram(); }
