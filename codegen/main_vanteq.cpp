// vanteq: the model code generator.
#include "codegen/startup.h"

int main(int argc, char** argv) { return vq::vanteqMain(argc, argv); }
