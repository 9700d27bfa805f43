// Conturon: finds phrase and accent commands in an f0_ascii contour.
#include "extract/driver.h"

int main(int argc, char** argv) { return extract::RunConturon(argc, argv, extract::RunIo{}); }
