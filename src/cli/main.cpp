#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::puts("usage: lentevisor-cli convert INPUT OUTPUT [options]");
        return 0;
    }
    std::fputs("usage: lentevisor-cli convert INPUT OUTPUT [options]\n", stderr);
    return 2;
}
