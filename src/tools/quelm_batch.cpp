// quelm-batch: runs a script of dialog settings and menu commands without a window.
#include <iostream>
#include <string>
#include <vector>

#include "app/batch_runner.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return quelm::BatchMain(args, std::cout, std::cerr);
}
