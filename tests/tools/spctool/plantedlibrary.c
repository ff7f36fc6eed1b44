// A library of a system library's name, left in the folder that spctool is run from: it must never load.
#include <stdio.h>
#include <stdlib.h>

__attribute__((constructor)) static void Planted(void) {
    fputs("the planted library was loaded\n", stderr);
    _Exit(3);
}
