/* Loads the installed module from a process that links nothing of the SDK: the module must find its
   own libraries. */
#include <dlfcn.h>
#include <stdio.h>

int main(int argc, char** argv) {
    if (argc != 2) {
        return 2;
    }
    void* module = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (module == NULL) {
        fprintf(stderr, "bareloader: %s\n", dlerror());
        return 1;
    }
    if (dlsym(module, "RegisterTavrinPlugIns") == NULL) {
        fprintf(stderr, "bareloader: no RegisterTavrinPlugIns\n");
        return 1;
    }
    return 0;
}
